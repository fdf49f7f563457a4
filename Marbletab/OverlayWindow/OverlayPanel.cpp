/*
 * Puts eight narrow grip widgets over the root view and turns presses into signals. A left press
 * on a grip emits resizeRequested with that grip's edges; a left press that reaches the panel
 * itself is remembered and emits moveRequested only after enough travel. Geometry flows from the
 * panel down: each resize stretches the root view over the full rect and lays the grips out again.
 * Stacking matters as much as geometry, since a grip under the content would get no presses.
 */
#include "Marbletab/OverlayWindow/OverlayPanel.h"
#include "Marbletab/Utilities/WindowIdentifiers.h"

#include <QApplication>
#include <QChildEvent>
#include <QDialog>
#include <QMouseEvent>

// An invisible strip along an edge or a corner, above the content, that starts a resize.
class OverlayPanel::EdgeGrip : public QWidget {
public:
    EdgeGrip(OverlayPanel* panel, Qt::Edges edges)
        : QWidget(panel), panel_(panel), edges_(edges)
    {
        // Nothing is painted here, so the content below stays visible through the grip.
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setCursor(cursorFor(edges));
    }
    Qt::Edges edges() const { return edges_; }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        event->accept();
        Q_EMIT panel_->resizeRequested(edges_);
    }

private:
    static Qt::CursorShape cursorFor(Qt::Edges edges)
    {
        const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
        const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
        if (horizontal && vertical) {
            // Top-left and bottom-right share the falling diagonal; top-right, for example,
            // matches neither pair and gets the rising cursor.
            const bool falling = edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
            return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
        }
        return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
    }

    OverlayPanel* panel_;
    Qt::Edges edges_;
};

OverlayPanel::OverlayPanel(QWidget* parent)
    : FloatingPanel(kCornerRadius, parent)
{
    setObjectName(WindowIdentifiers::overlay());
    setWindowTitle(QStringLiteral("Tovan"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    for (Qt::Edges edges : {Qt::Edges(Qt::LeftEdge), Qt::Edges(Qt::RightEdge), Qt::Edges(Qt::TopEdge),
                            Qt::Edges(Qt::BottomEdge), Qt::TopEdge | Qt::LeftEdge, Qt::TopEdge | Qt::RightEdge,
                            Qt::BottomEdge | Qt::LeftEdge, Qt::BottomEdge | Qt::RightEdge})
        grips_.append(new EdgeGrip(this, edges));
    // Gives the grips a geometry at once, so gripEdges() does not depend on a resize event having
    // come first.
    layoutGrips();
}

void OverlayPanel::setRootView(QWidget* rootView)
{
    if (rootView_ == rootView)
        return;
    // The check above keeps this from deleting the very view being installed. Deleting null is
    // harmless, and the QPointer is also null if the view was destroyed elsewhere.
    delete rootView_;
    rootView_ = rootView;
    if (rootView_) {
        rootView_->setParent(this);
        rootView_->setGeometry(rect());
        rootView_->show();
    }
    raiseChrome();
    // Last, because a newly parented view is stacked on top of its siblings and would cover the
    // grips.
    for (EdgeGrip* grip : grips_)
        grip->raise();
}

QDialog* OverlayPanel::attachedSheet() const
{
    // Direct children only: a dialog parented to a widget inside the root view does not count as a
    // sheet.
    for (QDialog* dialog : findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
        if (dialog->isVisible() && dialog->windowModality() == Qt::WindowModal)
            return dialog;
    }
    return nullptr;
}

Qt::Edges OverlayPanel::gripEdges(const QPoint& position) const
{
    for (const EdgeGrip* grip : grips_) {
        if (grip->geometry().contains(position))
            return grip->edges();
    }
    return {};
}

void OverlayPanel::resizeEvent(QResizeEvent* event)
{
    FloatingPanel::resizeEvent(event);
    if (rootView_)
        rootView_->setGeometry(rect());
    layoutGrips();
}

void OverlayPanel::mousePressEvent(QMouseEvent* event)
{
    // Presses the content did not take land on the background, which moves the window once the
    // pointer travels: a plain click stays a click.
    if (event->button() == Qt::LeftButton) {
        event->accept();
        // Positions, not the event: Qt reuses an event's points for later events.
        backgroundPress_ = BackgroundPress{event->position(), event->globalPosition(), event->modifiers()};
        return;
    }
    FloatingPanel::mousePressEvent(event);
}

void OverlayPanel::mouseMoveEvent(QMouseEvent* event)
{
    // The distance is the sum of both axes: with a drag distance of 10, moving 6 across and 4 down
    // is enough.
    if (backgroundPress_ && (event->buttons() & Qt::LeftButton) &&
        (event->globalPosition() - backgroundPress_->global).manhattanLength() >= QApplication::startDragDistance()) {
        // Rebuilt from the stored values and living on the stack, so a receiver may use the
        // pointer only during the signal.
        QMouseEvent press(QEvent::MouseButtonPress, backgroundPress_->local, backgroundPress_->global, Qt::LeftButton,
                          Qt::LeftButton, backgroundPress_->modifiers);
        // Cleared before the signal, so one press yields at most one move request even if the
        // receiver causes more mouse events.
        backgroundPress_.reset();
        Q_EMIT moveRequested(&press);
        return;
    }
    FloatingPanel::mouseMoveEvent(event);
}

void OverlayPanel::mouseReleaseEvent(QMouseEvent* event)
{
    backgroundPress_.reset();
    FloatingPanel::mouseReleaseEvent(event);
}

void OverlayPanel::childEvent(QChildEvent* event)
{
    FloatingPanel::childEvent(event);
    // Polished, not added: a child is added while it is still being constructed.
    if (event->type() != QEvent::ChildPolished)
        return;
    // The unique connection keeps sheetEnded from firing twice for a dialog that is reported
    // again.
    if (auto* dialog = qobject_cast<QDialog*>(event->child()))
        connect(dialog, &QDialog::finished, this, &OverlayPanel::sheetEnded, Qt::UniqueConnection);
}

void OverlayPanel::layoutGrips()
{
    const int w = width();
    const int h = height();
    const int g = kGripWidth;
    // Corners are squares of twice the grip width and the edge strips fill the gaps between them.
    // At 320 × 120 with a grip of 5, the left strip is 5 × 100 at (0, 10), the top one 300 × 5 at
    // (10, 0), and the bottom-right corner 10 × 10 at (310, 110).
    const int corner = 2 * kGripWidth;
    for (EdgeGrip* grip : grips_) {
        const Qt::Edges e = grip->edges();
        const bool side = e & (Qt::LeftEdge | Qt::RightEdge);
        const bool end = e & (Qt::TopEdge | Qt::BottomEdge);
        const int gw = side && end ? corner : side ? g : w - 2 * corner;
        const int gh = side && end ? corner : end ? g : h - 2 * corner;
        const int x = e & Qt::LeftEdge ? 0 : e & Qt::RightEdge ? w - gw : corner;
        const int y = e & Qt::TopEdge ? 0 : e & Qt::BottomEdge ? h - gh : corner;
        // A panel under two corners long would give a strip a negative length; it becomes empty
        // instead.
        grip->setGeometry(x, y, std::max(gw, 0), std::max(gh, 0));
    }
}
