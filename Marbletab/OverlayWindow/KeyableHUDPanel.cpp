#include "Marbletab/OverlayWindow/KeyableHUDPanel.h"
#include "Marbletab/Utilities/WindowIdentifiers.h"

#include <QVBoxLayout>

KeyableHUDPanel::KeyableHUDPanel(QWidget* parent)
    : FloatingPanel(kCornerRadius, parent)
{
    setObjectName(WindowIdentifiers::pasteQueue());
    setWindowTitle(QStringLiteral("Paste Queue"));
    // The queue card paints its whole rectangle.
    setClipsContent(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
}

void KeyableHUDPanel::setContent(QWidget* content)
{
    delete content_;
    content_ = content;
    if (content_)
        layout()->addWidget(content_);
    raiseChrome();
}

QSize KeyableHUDPanel::fittingSize() const
{
    return content_ ? content_->sizeHint() : QSize();
}
