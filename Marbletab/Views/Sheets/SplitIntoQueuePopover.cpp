/*
 * Builds the card that lets the user pick a delimiter, see how many entries it would give, and
 * split. Each change to the picker, the custom field or the trim box leads to refresh(), which
 * recounts the fragments and sets the label, the Split button and the card's height from the
 * result. split() then hands the item, the separator and the trim flag to the injected
 * dependencies and ends with dismissed(). The count stored by refresh() is what split() checks, so
 * a new input must be wired to refresh() as well.
 */
#include "Marbletab/Views/Sheets/SplitIntoQueuePopover.h"

#include "Marbletab/Services/PasteQueueManager.h"
#include "Marbletab/Services/QueueSplitter.h"
#include "Marbletab/Themes/Theme.h"
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Sheets/SheetWidgets.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Platform/UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString delimiterTitle(SplitDelimiter delimiter)
{
    switch (delimiter) {
    case SplitDelimiter::newline: return QStringLiteral("Newline");
    case SplitDelimiter::comma: return QStringLiteral("Comma");
    case SplitDelimiter::tab: return QStringLiteral("Tab");
    case SplitDelimiter::custom: return QStringLiteral("Custom…");
    }
    return {};
}

} // namespace

SplitIntoQueuePopover::Dependencies SplitIntoQueuePopover::Dependencies::live()
{
    Dependencies d;
    d.startingChoice = [] { return SplitIntoQueuePopover::startingChoice(platform::UserDefaults::standard()); };
    d.splitAndEnqueue = [](const std::shared_ptr<ClipboardItem>& item, const QString& separator, bool trim) {
        PasteQueueManager::shared().splitAndEnqueue(item, separator, trim);
    };
    d.keepOverlayOpen = [] { return SettingsKeys::keepOverlayOpen.read(platform::UserDefaults::standard()); };
    d.closeOverlay = [] {};
    return d;
}

SplitIntoQueuePopover::SplitIntoQueuePopover(std::shared_ptr<ClipboardItem> item, Dependencies dependencies,
                                             QWidget* parent)
    : QWidget(parent)
    , item_(std::move(item))
    , d_(std::move(dependencies))
{
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(SheetWidgets::title(QStringLiteral("Split into Queue"), this));

    auto* delimiterLine = new QHBoxLayout;
    auto* delimiterLabel = new QLabel(QStringLiteral("Delimiter:"), this);
    delimiterPicker_ = new QComboBox(this);
    // Items are added in the order of allSplitDelimiters(), because the code below turns a picker
    // index back into a delimiter by its position in that list.
    for (SplitDelimiter delimiter : allSplitDelimiters())
        delimiterPicker_->addItem(delimiterTitle(delimiter), toString(delimiter));
    delimiterLabel->setBuddy(delimiterPicker_);
    delimiterLine->addWidget(delimiterLabel);
    delimiterLine->addWidget(delimiterPicker_, 1);
    column->addLayout(delimiterLine);
    const StartingChoice start = d_.startingChoice ? d_.startingChoice() : StartingChoice{};
    delimiter_ = start.delimiter;
    // The index is set before the signal is connected. Otherwise the change could call refresh()
    // while the custom field, trim box and label do not exist yet.
    delimiterPicker_->setCurrentIndex(int(allSplitDelimiters().indexOf(delimiter_)));
    connect(delimiterPicker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index outside the list, such as -1 for no selection, falls back to Newline.
        delimiter_ = allSplitDelimiters().value(index, SplitDelimiter::newline);
        refresh();
    });

    // The starting text goes in through the constructor, so it is in place before textChanged is
    // connected.
    customField_ = new QLineEdit(start.customDelimiter, this);
    customField_->setPlaceholderText(QStringLiteral("Custom delimiter"));
    column->addWidget(customField_);
    connect(customField_, &QLineEdit::textChanged, this, &SplitIntoQueuePopover::refresh);

    trimToggle_ = new QCheckBox(QStringLiteral("Trim whitespace"), this);
    trimToggle_->setChecked(true);
    column->addWidget(trimToggle_);
    connect(trimToggle_, &QCheckBox::toggled, this, &SplitIntoQueuePopover::refresh);

    countLabel_ = SheetWidgets::caption(QString(), this);
    column->addWidget(countLabel_);

    const SheetWidgets::ButtonRow buttons = SheetWidgets::buttonRow(QStringLiteral("Split"), this, false);
    cancelButton_ = buttons.cancel;
    splitButton_ = buttons.action;
    column->addLayout(buttons.layout);
    connect(cancelButton_, &QPushButton::clicked, this, &SplitIntoQueuePopover::dismissed);
    connect(splitButton_, &QPushButton::clicked, this, &SplitIntoQueuePopover::split);

    connect(&ThemeManager::shared(), &ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
    // The first count has to wait until here, since refresh() touches the field, the trim box, the
    // label and the Split button.
    refresh();
}

SplitIntoQueuePopover::StartingChoice SplitIntoQueuePopover::startingChoice(const platform::UserDefaults& settings)
{
    return {splitDelimiterFromRawValue(SettingsKeys::pasteQueueDefaultDelimiter.read(settings))
                .value_or(SplitDelimiter::newline),
            SettingsKeys::pasteQueueDefaultDelimiterCustom.read(settings)};
}

QString SplitIntoQueuePopover::separator(SplitDelimiter delimiter, const QString& customDelimiter)
{
    switch (delimiter) {
    case SplitDelimiter::newline: return QStringLiteral("\n");
    case SplitDelimiter::comma: return QStringLiteral(",");
    case SplitDelimiter::tab: return QStringLiteral("\t");
    case SplitDelimiter::custom: return customDelimiter;
    }
    // Reached only by a value outside the four enumerators; it then splits by line, like the
    // default choice.
    return QStringLiteral("\n");
}

QString SplitIntoQueuePopover::countText(qsizetype count)
{
    return QStringLiteral("%1 entr%2").arg(count).arg(count == 1 ? QStringLiteral("y") : QStringLiteral("ies"));
}

void SplitIntoQueuePopover::refresh()
{
    // Hiding the field keeps its text, so going from Custom to Comma and back brings the typed
    // delimiter up again.
    customField_->setVisible(delimiter_ == SplitDelimiter::custom);
    // Counted once per change of the choices, not per repaint.
    count_ = QueueSplitter::fragments(item_ ? item_->content() : QString(),
                                      separator(delimiter_, customField_->text()), trimToggle_->isChecked())
                 .size();
    countLabel_->setText(countText(count_));
    // The Return key in keyPressEvent() looks at this enabled state too, so the button and the
    // keyboard follow one rule.
    splitButton_->setEnabled(count_ > 0);
    // Showing or hiding the custom field changes the height the layout needs; the width stays at
    // kWidth.
    adjustSize();
}

void SplitIntoQueuePopover::split()
{
    // split() is public and can be called without the button, so it checks the count itself. With
    // nothing to append it returns without closing the overlay or emitting dismissed().
    if (count_ == 0)
        return;
    if (d_.splitAndEnqueue)
        d_.splitAndEnqueue(item_, separator(delimiter_, customField_->text()), trimToggle_->isChecked());
    // A missing keepOverlayOpen function counts as "do not keep open", so the overlay is closed
    // whenever closeOverlay is set.
    if (!(d_.keepOverlayOpen && d_.keepOverlayOpen()) && d_.closeOverlay)
        d_.closeOverlay();
    // Emitted last: no member is used after it, here or in keyPressEvent(), so a receiver may
    // remove the card in response.
    Q_EMIT dismissed();
}

void SplitIntoQueuePopover::paintEvent(QPaintEvent*)
{
    const Theme& theme = ThemedContainer::theme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme.hairline.resolved(), 1));
    painter.setBrush(theme.isGlass ? theme.solidSurface.resolved() : theme.surface.resolved());
    // A one-pixel pen is centred on its path, so the half-pixel inset puts the line on whole
    // pixels. At a width of 280 the path runs from 0.5 to 279.5 and the stroke fills 0 to 280
    // without being cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void SplitIntoQueuePopover::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With Split disabled the key is still swallowed, so Return does not travel on to the
        // parent widget.
        if (splitButton_->isEnabled())
            split();
        return;
    case Qt::Key_Escape:
        Q_EMIT dismissed();
        return;
    default:
        // The base class ignores keys it has no use for, which lets the parent widget handle them.
        QWidget::keyPressEvent(event);
    }
}
