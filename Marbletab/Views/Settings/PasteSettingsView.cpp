/*
 * Builds the tab as three sections, for clicking, multi-item paste and the paste queue, and keeps
 * it in step with the settings store. The constructor gives each control a settings key and the
 * store, and registers an anchor for it with the router so that a search hit can find it. A change
 * of a stored value comes back through valueChanged to refresh(), which brings the captions, the
 * preview and the two custom fields up to date. The static functions work from ids and the store
 * alone, so they need no open tab.
 */
#include "Marbletab/Views/Settings/PasteSettingsView.h"

#include "Marbletab/Models/PasteQueueHUDPosition.h"
#include "Marbletab/Models/TextSeparator.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Marbletab/Views/Settings/SettingsChoice.h"
#include "Marbletab/Views/Settings/SettingsHighlight.h"
#include "Marbletab/Views/Settings/SettingsSection.h"
#include "Marbletab/Views/Settings/SettingsToggle.h"
#include "Marbletab/Views/Sheets/SheetWidgets.h"
#include "Platform/UserDefaults.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// A labelled control in one row of a section.
QWidget* labelled(const QString& label, QWidget* control, QWidget* parent)
{
    // The string form of addRow() makes the label itself and ties it to the control as its buddy.
    // Callers add the returned row, not the control, to the section.
    auto* row = new QWidget(parent);
    auto* form = new QFormLayout(row);
    form->setContentsMargins(0, 0, 0, 0);
    // Callers create the control under the section's card, so it moves into the row here and is
    // deleted with it.
    control->setParent(row);
    form->addRow(label, control);
    return row;
}

// A text field bound to a text key, written on every keystroke.
QLineEdit* textField(const QString& placeholder, const SettingsKey<QString>& key, platform::UserDefaults& settings,
                     QWidget* parent)
{
    auto* field = new QLineEdit(key.read(settings), parent);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    // textEdited reports only what the user types, not setText(), so refresh() can load a stored
    // text without writing it back. The key is copied into the lambda but the store is held by
    // reference, so the store must outlive the field.
    QObject::connect(field, &QLineEdit::textEdited, field,
                     [key, &settings](const QString& text) { key.write(settings, text); });
    return field;
}

} // namespace

PasteSettingsView::PasteSettingsView(platform::UserDefaults& settings, SettingsRouter& router, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto* clicking = new SettingsSection(QStringLiteral("Clicking"), this);
    singleClick_ = new SettingsToggle(QStringLiteral("Single-click a row to paste"), SettingsKeys::singleClickToPaste,
                                      settings_, clicking->card());
    singleClick_->setToolTip(QStringLiteral(
        "When on, a single click on a clipboard item pastes it straight into the frontmost app. When off (default), a "
        "single click selects and a double-click — or Return — pastes. Ctrl-click and Shift-click always build a "
        "multi-selection either way."));
    clicking->addRow(singleClick_);
    SettingsHighlight::attach(singleClick_, QStringLiteral("paste.singleClick"), router);
    // Empty until refresh(), at the end of the constructor, picks the wording.
    clickingCaption_ = clicking->addCaption(QString());
    layout->addWidget(clicking);

    auto* multi = new SettingsSection(QStringLiteral("Multi-item Paste"), this);
    QList<SettingsChoice::Entry> separators;
    // Titles are matched to allTextSeparators by position alone, so both must keep the same order
    // and there must be a title for each value. A separator added in the middle needs its title at
    // the same place.
    const QStringList separatorTitles{QStringLiteral("Newline"), QStringLiteral("Blank line"), QStringLiteral("Space"),
                                      QStringLiteral("Comma + space"), QStringLiteral("Tab"),
                                      QStringLiteral("None (join directly)"), QStringLiteral("Custom…")};
    for (size_t i = 0; i < allTextSeparators.size(); ++i)
        separators.push_back({separatorTitles[qsizetype(i)], toString(allTextSeparators[i])});
    separator_ = new SettingsChoice(separators, SettingsKeys::mergedTextSeparator, settings_,
                                    [](const QString& stored) {
                                        // A stored text that names no separator maps to newline,
                                        // because fromString() then yields no value. The lambda
                                        // only translates the text and writes nothing.
                                        return toString(fromString<TextSeparator>(stored).value_or(TextSeparator::newline));
                                    });
    separator_->setToolTip(QStringLiteral("Inserted between items only when you select 2+ text clips and paste them "
                                          "together. Single items, images, and files are unaffected."));
    multi->addRow(labelled(QStringLiteral("Separator between items:"), separator_, multi->card()));
    SettingsHighlight::attach(separator_, QStringLiteral("paste.separator"), router);
    // Built whatever the stored choice is. refresh() only shows or hides it, so its pointer and
    // anchor stay good when the choice changes.
    customSeparator_ = textField(QStringLiteral("Custom separator"), SettingsKeys::mergedTextSeparatorCustom, settings_,
                                 multi->card());
    multi->addRow(customSeparator_);
    SettingsHighlight::attach(customSeparator_, QStringLiteral("paste.customSeparator"), router);
    preview_ = multi->addCaption(QString());
    preview_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    multi->addCaption(QStringLiteral("Applies when you select 2+ text items and paste them together."));
    layout->addWidget(multi);

    auto* queue = new SettingsSection(QStringLiteral("Paste Queue"), this);
    // The second text of each pair is the stored form. "custom" is also compared literally in
    // refresh() and landing(), so it has to change in all of these places together. The lambda
    // passes the stored text through with no fallback, unlike the separator's.
    delimiter_ = new SettingsChoice({{QStringLiteral("Newline"), QStringLiteral("newline")},
                                     {QStringLiteral("Comma"), QStringLiteral("comma")},
                                     {QStringLiteral("Tab"), QStringLiteral("tab")},
                                     {QStringLiteral("Custom…"), QStringLiteral("custom")}},
                                    SettingsKeys::pasteQueueDefaultDelimiter, settings_,
                                    [](const QString& stored) { return stored; });
    delimiter_->setToolTip(QStringLiteral("The delimiter used when splitting a clip into a queue. Can be changed "
                                          "per-split in the context menu."));
    queue->addRow(labelled(QStringLiteral("Default delimiter:"), delimiter_, queue->card()));
    SettingsHighlight::attach(delimiter_, QStringLiteral("paste.queueDelimiter"), router);
    customDelimiter_ = textField(QStringLiteral("Custom delimiter"), SettingsKeys::pasteQueueDefaultDelimiterCustom,
                                 settings_, queue->card());
    queue->addRow(customDelimiter_);
    SettingsHighlight::attach(customDelimiter_, QStringLiteral("paste.queueCustomDelimiter"), router);
    auto* sendAfterEach = new SettingsToggle(QStringLiteral("Send after each (⏎) by default"),
                                             SettingsKeys::pasteQueueSendAfterEachDefault, settings_, queue->card());
    sendAfterEach->setToolTip(QStringLiteral("When enabled, a Return key is pressed after each paste — useful for chat "
                                             "apps. Can be toggled in the floating queue HUD."));
    queue->addRow(sendAfterEach);
    SettingsHighlight::attach(sendAfterEach, QStringLiteral("paste.sendAfterEach"), router);
    auto* reverse = new SettingsToggle(QStringLiteral("Reverse order by default"), SettingsKeys::pasteQueueReverseDefault,
                                       settings_, queue->card());
    reverse->setToolTip(QStringLiteral("Emit items last-added-first instead of first-added-first."));
    queue->addRow(reverse);
    SettingsHighlight::attach(reverse, QStringLiteral("paste.reverseOrder"), router);
    const QStringList hudTitles{QStringLiteral("Near active window"), QStringLiteral("Near text cursor"),
                                QStringLiteral("Near mouse pointer"), QStringLiteral("Top-right corner")};
    QList<SettingsChoice::Entry> positions;
    // Paired by position like the separators: the title at i labels the position at i, so the two
    // lists must keep the same order.
    for (size_t i = 0; i < allPasteQueueHUDPositions.size(); ++i)
        positions.push_back({hudTitles[qsizetype(i)], toString(allPasteQueueHUDPositions[i])});
    hudPosition_ = new SettingsChoice(positions, SettingsKeys::pasteQueueHUDPosition, settings_,
                                      [](const QString& stored) {
                                          // An unknown stored text maps to nearWindow.
                                          return toString(fromString<PasteQueueHUDPosition>(stored).value_or(
                                              PasteQueueHUDPosition::nearWindow));
                                      });
    hudPosition_->setToolTip(QStringLiteral("Where the floating Paste Queue HUD appears when it opens. You can always "
                                            "drag it afterward."));
    queue->addRow(labelled(QStringLiteral("HUD position:"), hudPosition_, queue->card()));
    SettingsHighlight::attach(hudPosition_, QStringLiteral("paste.hudPosition"), router);
    layout->addWidget(queue);
    layout->addStretch(1);

    // Connected after everything is built, as refresh() uses the captions and fields above. The
    // handler does not look at which key changed, so refresh() must be harmless to repeat.
    connect(&settings_, &platform::UserDefaults::valueChanged, this, &PasteSettingsView::refresh);
    // Sets the captions, the preview and the visibility of the custom fields for the first time,
    // without waiting for a change.
    refresh();
}

QStringList PasteSettingsView::anchors()
{
    // These ids must equal those passed to SettingsHighlight::attach() in the constructor, letter
    // for letter. A control that gets a new anchor there needs its id here too.
    return {QStringLiteral("paste.singleClick"),      QStringLiteral("paste.separator"),
            QStringLiteral("paste.customSeparator"),  QStringLiteral("paste.queueDelimiter"),
            QStringLiteral("paste.queueCustomDelimiter"), QStringLiteral("paste.sendAfterEach"),
            QStringLiteral("paste.reverseOrder"),     QStringLiteral("paste.hudPosition")};
}

QString PasteSettingsView::landing(const QString& id, const platform::UserDefaults& settings)
{
    // Uses the same test as refresh() does for visibility, so a hit does not lead to a hidden
    // field. With "newline" stored, "paste.customSeparator" becomes "paste.separator"; with
    // "custom" stored it is returned unchanged.
    if (id == QLatin1String("paste.customSeparator") &&
        SettingsKeys::mergedTextSeparator.read(settings) != QLatin1String("custom"))
        return QStringLiteral("paste.separator");
    if (id == QLatin1String("paste.queueCustomDelimiter") &&
        SettingsKeys::pasteQueueDefaultDelimiter.read(settings) != QLatin1String("custom"))
        return QStringLiteral("paste.queueDelimiter");
    return id;
}

QString PasteSettingsView::separatorPreview(const platform::UserDefaults& settings)
{
    // current() picks the separator from the store and merge() joins the samples with it. With a
    // comma and a space in force the text would be "Preview:  Apple, Banana, Cherry".
    return QStringLiteral("Preview:  ")
           + TextSeparators::merge({QStringLiteral("Apple"), QStringLiteral("Banana"), QStringLiteral("Cherry")},
                                   TextSeparators::current(settings));
}

// Reads from the store and writes nothing to it, so it can answer a change without causing
// another.
void PasteSettingsView::refresh()
{
    clickingCaption_->setText(SettingsKeys::singleClickToPaste.read(settings_)
                                  ? QStringLiteral("A single click pastes. Use Ctrl-click / Shift-click to select "
                                                   "multiple items.")
                                  : QStringLiteral("A single click selects; double-click or Return pastes."));
    // The custom fields leave the form while their choice is not "custom"; their texts stay stored.
    customSeparator_->setVisible(SettingsKeys::mergedTextSeparator.read(settings_) == QLatin1String("custom"));
    customDelimiter_->setVisible(SettingsKeys::pasteQueueDefaultDelimiter.read(settings_) == QLatin1String("custom"));
    // A keystroke in the field is stored and leads back here while the user is still typing.
    // setText() would then move the cursor to the end and clear the undo history, so it is called
    // only when the texts really differ, as after a change made elsewhere.
    if (customSeparator_->text() != SettingsKeys::mergedTextSeparatorCustom.read(settings_))
        customSeparator_->setText(SettingsKeys::mergedTextSeparatorCustom.read(settings_));
    if (customDelimiter_->text() != SettingsKeys::pasteQueueDefaultDelimiterCustom.read(settings_))
        customDelimiter_->setText(SettingsKeys::pasteQueueDefaultDelimiterCustom.read(settings_));
    // Depends on both the choice and the custom text, so it is worked out again on each pass.
    preview_->setText(separatorPreview(settings_));
}
