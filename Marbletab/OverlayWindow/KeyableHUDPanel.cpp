#include "Marbletab/OverlayWindow/KeyableHUDPanel.h"
#include "Marbletab/Utilities/WindowIdentifiers.h"
#include "Marbletab/Views/Common/WindowTitle.h"

#include <QEvent>
#include <QVBoxLayout>
#include <QWindow>

KeyableHUDPanel::KeyableHUDPanel(QWidget* parent)
    : FloatingPanel(kCornerRadius, parent)
{
    setObjectName(WindowIdentifiers::pasteQueue());
    setWindowTitle(productWindowTitle(QStringLiteral("Paste Queue")));
    // The queue card paints its whole rectangle.
    setClipsContent(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    setKeyboardModeEngaged(false);
}

void KeyableHUDPanel::setKeyboardModeEngaged(bool engaged)
{
    keyboardModeEngaged_ = engaged;
    // Changing a created window's widget flags would re-create it; the window's own flag is
    // changed in place.
    if (QWindow* window = windowHandle())
        window->setFlag(Qt::WindowDoesNotAcceptFocus, !engaged);
    else
        setWindowFlag(Qt::WindowDoesNotAcceptFocus, !engaged);
}

void KeyableHUDPanel::setContent(QWidget* content)
{
    delete content_;
    content_ = content;
    if (content_)
        layout()->addWidget(content_);
    raiseChrome();
}

bool KeyableHUDPanel::event(QEvent* event)
{
    const bool handled = FloatingPanel::event(event);
    // Every change of the content's size hint reaches the panel's layout as a request.
    if (event->type() == QEvent::LayoutRequest && isVisible() && fittingSize() != size())
        Q_EMIT fittingSizeChanged();
    return handled;
}

QSize KeyableHUDPanel::fittingSize() const
{
    return content_ ? content_->sizeHint() : QSize();
}
