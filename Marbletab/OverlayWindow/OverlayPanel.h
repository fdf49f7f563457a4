#pragma once

#include "Marbletab/OverlayWindow/FloatingPanel.h"

#include <QPointer>

#include <optional>

class QDialog;
class QMouseEvent;

// The overlay's window. It takes the keyboard when shown (X11 has no panel that gets keys
// without being activated), can be resized by its edges and moved by its background; both go
// through the window manager, so the panel only reports the press. A window-modal dialog on it
// is its sheet. Its content is the root view; the root view paints no window background: the
// panel's backdrop is that background.
class OverlayPanel : public FloatingPanel {
    Q_OBJECT
public:
    explicit OverlayPanel(QWidget* parent = nullptr);

    static constexpr int kMinimumWidth = 320;
    static constexpr int kMinimumHeight = 120;
    static constexpr qreal kCornerRadius = 6;
    // How far into the panel its edges can be grabbed for resizing.
    static constexpr int kGripWidth = 5;

    // Installs the content, filling the panel; the panel owns it and deletes the earlier one.
    void setRootView(QWidget* rootView);
    QWidget* rootView() const { return rootView_; }

    // The shown window-modal dialog on the panel, if any.
    QDialog* attachedSheet() const;

    // The edges under a point of the panel, where a press starts a resize.
    Qt::Edges gripEdges(const QPoint& position) const;

Q_SIGNALS:
    // The user pressed the primary button on an edge, to resize the panel from there.
    void resizeRequested(Qt::Edges edges);
    // The user dragged the background with the primary button: `press` is where it started.
    void moveRequested(QMouseEvent* press);
    // A sheet of the panel ended.
    void sheetEnded();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    class EdgeGrip;
    void layoutGrips();

    QPointer<QWidget> rootView_;
    QList<EdgeGrip*> grips_;
    // A press on the background that becomes a move once the pointer travels.
    struct BackgroundPress {
        QPointF local;
        QPointF global;
        Qt::KeyboardModifiers modifiers;
    };
    std::optional<BackgroundPress> backgroundPress_;
};
