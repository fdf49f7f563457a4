/*
 * Lays out a window-modal question whose text and confirming button are replaced through
 * setContent(), so one sheet can go from counting to a result or a failure. Cancelling closes the
 * dialog through reject(), while confirming just emits confirmed() and leaves storing and closing
 * to the receiver. Colours are not set during construction; they arrive with the first Show event
 * and again at each theme change.
 */
#include "Marbletab/Views/Settings/RetentionNarrowingSheet.h"

#include "Marbletab/Views/Common/DestructiveButton.h"
#include "Marbletab/Views/Common/TextStyle.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Common/WindowTitle.h"
#include "Marbletab/Views/Sheets/SheetWidgets.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

RetentionNarrowingSheet::RetentionNarrowingSheet(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , message_(new QLabel(this))
{
    setWindowTitle(productWindowTitle(QStringLiteral("Narrow the cleanup window?")));
    // Drawn in the settings window's theme and light or dark look.
    setAttribute(Qt::WA_WindowPropagation);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(320);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);
    // The dialog takes the layout's size hint and cannot be resized by the user, so its height
    // follows the length of the message.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(SheetWidgets::title(QStringLiteral("Narrow the cleanup window?"), this));
    message_->setFont(textStyleFont(TextStyle::callout));
    // Plain text keeps characters such as "<" from being read as markup.
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    // 280 is the sheet's width of 320 less the two side margins of 20; a fixed width lets the
    // wrapped text settle its height.
    message_->setFixedWidth(280);
    layout->addWidget(message_);
    divider_ = SheetWidgets::divider(this);
    layout->addWidget(divider_);
    const SheetWidgets::ButtonRow buttons = SheetWidgets::buttonRow(QStringLiteral("Continue"), this, true);
    cancel_ = buttons.cancel;
    confirm_ = buttons.action;
    layout->addLayout(buttons.layout);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Does not call accept(): the sheet stays open until the receiver closes it.
    connect(confirm_, &QPushButton::clicked, this, [this] { Q_EMIT confirmed(); });
}

void RetentionNarrowingSheet::setContent(const QString& message, const std::optional<QString>& confirmTitle)
{
    message_->setText(message);
    confirm_->setVisible(confirmTitle.has_value());
    // The default flag goes with the visibility, so Return has no confirming button to press while
    // the title is absent.
    confirm_->setDefault(confirmTitle.has_value());
    if (confirmTitle)
        confirm_->setText(*confirmTitle);
    // A new message may wrap to a different number of lines, and the button may have come or gone.
    adjustSize();
}

bool RetentionNarrowingSheet::event(QEvent* event)
{
    if (event->type() == ThemedContainer::themeChangeEvent() || event->type() == QEvent::Show)
        refreshColors();
    return QDialog::event(event);
}

void RetentionNarrowingSheet::paintEvent(QPaintEvent*)
{
    ThemedContainer::paintSurface(this);
}

void RetentionNarrowingSheet::refreshColors()
{
    const Theme& theme = ThemedContainer::theme(this);
    SheetWidgets::setDividerColor(divider_, theme.hairline.resolved());
    DestructiveButton::tint(confirm_, theme.danger.resolved());
    update();
}
