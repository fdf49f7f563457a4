// The Privacy & Rules tab: automatic blocking, the excluded applications (typed and picked from
// the running ones), the capture rules with their add sheet, and the format presets with their
// editor, against a temporary library store.
#include "SettingsTestSupport.h"

#include "Marbletab/Models/ExcludedApps.h"
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Marbletab/Views/Common/DestructiveMenu.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Settings/AddRuleSheet.h"
#include "Marbletab/Views/Settings/AutoBlockSection.h"
#include "Marbletab/Views/Settings/ClipboardRulesSection.h"
#include "Marbletab/Views/Settings/ExcludedAppsSection.h"
#include "Marbletab/Views/Settings/FormatPresetsSection.h"
#include "Marbletab/Views/Settings/PresetEditSheet.h"
#include "Marbletab/Views/Settings/PrivacyRulesSettingsView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace settingstest;
using Action = ClipboardRule::RuleAction;

namespace {

// The privacy pane is tested at two levels: ExcludedApps, RuleDraft and PresetDraft are called
// directly with tables of cases, while sections, sheets and menus are driven by clicks, keys and
// triggered actions. Results are read from the fixture's defaults or its library, then compared
// with what the widgets show. Library state is checked right after an action, but closing sheets
// and refilled lists are awaited with waitUntil, since the widgets may catch up later. The helpers
// seed presets and flatten menus and preset lists into strings, so one comparison covers order,
// wording and state. A Fixture is declared before its Tab and so outlives it.
struct Tab {
    PrivacyRulesSettingsView* view;
    ThemedContainer container;

    explicit Tab(Fixture& f)
        : view(new PrivacyRulesSettingsView(f.panes().rulesPrivacy, f.router))
        , container(ThemeManager::shared(), view)
    {
        container.resize(560, 1300);
        container.show();
        spin();
    }
};

// Inserts straight into the store's context, so a test can choose any sortIndex, gaps included.
// The flush and the refresh come after the insert so that library.presets() takes in the new row.
// The returned pointer lets a test watch the same object being edited in place.
std::shared_ptr<FormatPreset> preset(SnippetManager& library, const QString& name, qint64 sortIndex,
                                     QList<TransformStep> steps = {})
{
    auto p = std::make_shared<FormatPreset>(QUuid::createUuid(), name, steps, sortIndex);
    library.context().insert(p);
    library.flush();
    library.refreshPresets();
    return p;
}

// Gives "name:sortIndex" in the library's own order, so one comparison checks both the sequence
// and the numbering.
QStringList presetNames(const SnippetManager& library)
{
    QStringList names;
    for (const auto& p : library.presets())
        names << p->name() + QLatin1Char(':') + QString::number(p->sortIndex());
    return names;
}

// Leaves separators out and marks disabled actions, so "Move Up (off)" means the entry is there
// but cannot be used.
QStringList menuItems(QMenu* menu)
{
    QStringList items;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            items << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
    return items;
}

// Matches the whole text and returns null when nothing fits. Callers use the result at once, so
// the text they pass has to be exactly the menu's wording.
QAction* menuAction(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

TEST(PrivacyTab, AutomaticBlockingDefaultsOnAndSaysWhatThePasswordCheckDoes)
{
    Fixture fixture;
    Tab tab(fixture);
    AutoBlockSection& block = *tab.view->autoBlock();
    EXPECT_TRUE(block.passwordsToggle()->isChecked());
    EXPECT_TRUE(block.bankingToggle()->isChecked());
    // The tooltip has to own up to matching inside words, with "Secretary" as its example.
    const QString help = block.passwordsToggle()->toolTip();
    EXPECT_TRUE(help.contains(QStringLiteral("\"secret\" blocks \"Secretary\""))) << help.toStdString();
    EXPECT_TRUE(help.contains(QStringLiteral("password"))) << help.toStdString();
    // Both toggles start on, so a single click each has to store false.
    block.passwordsToggle()->click();
    block.bankingToggle()->click();
    EXPECT_FALSE(SettingsKeys::blockPasswords.read(fixture.defaults));
    EXPECT_FALSE(SettingsKeys::blockBankingInfo.read(fixture.defaults));
}

TEST(PrivacyTab, TheExcludedAppsListIsReadAsCaptureReadsIt)
{
    struct Case {
        QString setting;
        QString app;
        bool listed;
    };
    // Commas and line breaks part the names, spaces do not: "Terminal Notes" is one name and does
    // not list Notes. Names are trimmed and compared whole without regard to case, so "  terminal
    // " lists Terminal but "Term" does not.
    const Case cases[]{
        {"", "Terminal", false},
        {"1Password,  terminal  ,Notes", "Terminal", true},
        {"Term", "Terminal", false},
        {"Terminal\nNotes", "Notes", true},
        {"Terminal Notes", "Notes", false},
        {",,Terminal,", "Terminal", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExcludedApps::lists(c.setting, c.app), c.listed) << c.setting.toStdString();
    // Blank entries are dropped and the names come back in lower case, ready for comparing.
    EXPECT_EQ(ExcludedApps::names(QStringLiteral(" , ,A")), QStringList{QStringLiteral("a")});

    // A separator left at the end is absorbed, so "Terminal, " gains one name and no second comma.
    // A name already listed in another case leaves the text as it was.
    const std::pair<QString, QString> additions[]{
        {"", "Firefox"}, {"Terminal", "Terminal, Firefox"}, {"Terminal, ", "Terminal, Firefox"},
        {"Terminal,\n", "Terminal, Firefox"}, {"firefox", "firefox"}};
    for (const auto& [before, after] : additions)
        EXPECT_EQ(ExcludedApps::adding(before, QStringLiteral("Firefox")), after) << before.toStdString();
}

TEST(PrivacyTab, ExcludedAppsAreTypedOrPickedFromTheRunningApplications)
{
    Fixture fixture;
    fixture.runningApps = {{101, 1, QStringLiteral("firefox"), QStringLiteral("Firefox")},
                           {102, 2, QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal")}};
    Tab tab(fixture);
    ExcludedAppsSection& apps = *tab.view->excludedApps();
    QTest::keyClicks(apps.editor(), QStringLiteral("Terminal"));
    // Stored as typed, keystroke by keystroke.
    EXPECT_EQ(SettingsKeys::excludedApps.read(fixture.defaults), QStringLiteral("Terminal"));

    apps.addRunningAppButton()->click();
    // The menu is awaited until both applications are in it, before its entries are read.
    ASSERT_TRUE(waitUntil([&] { return apps.runningAppsMenu()->actions().size() == 2; }));
    // Terminal is off because the typed list already holds it.
    EXPECT_EQ(menuItems(apps.runningAppsMenu()), (QStringList{"Firefox", "Terminal (off)"}));
    // The menu is closed first; its action can still be triggered directly, without a mouse click
    // on an open menu.
    apps.runningAppsMenu()->hide();
    menuAction(apps.runningAppsMenu(), QStringLiteral("Firefox"))->trigger();
    // The picked name is appended to the typed text, and the editor has to show the same string as
    // the setting.
    EXPECT_EQ(SettingsKeys::excludedApps.read(fixture.defaults), QStringLiteral("Terminal, Firefox"));
    EXPECT_EQ(apps.editor()->toPlainText(), QStringLiteral("Terminal, Firefox"));
}

TEST(PrivacyTab, RuleFormOffersActionsThatNeedNoTextAndRejectsBlankOrBrokenPatterns)
{
    QStringList titles;
    for (Action action : RuleDraft::offeredActions())
        titles << RuleDraft::actionTitle(action);
    // The order matters to other tests: the sheet opens on the first entry, and the cancel test
    // picks the last one.
    EXPECT_EQ(titles, (QStringList{"UPPERCASE", "lowercase", "Title Case", "Remove Spaces", "Remove Line Breaks",
                                   "Trim Whitespace", "Block (don't save)"}));

    struct Case {
        QString name;
        QString pattern;
        bool addable;
        bool error;
    };
    // A blank name or pattern turns adding off without an error; only an expression that does not
    // compile, such as "[", reports one. "(a+)+$" does compile and is accepted. The no-break space
    // counts as a blank at the ends of a name.
    const Case cases[]{
        {"Shout", "shout", true, false}, {"   ", "shout", false, false}, {"Shout", " \t ", false, false},
        {"Shout", "[", false, true},     {"Shout", "(a+)+$", true, false}, {"\u00a0Shout ", " a b ", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " / " + c.pattern.toStdString());
        RuleDraft draft{c.name, c.pattern};
        EXPECT_EQ(draft.canAdd(), c.addable);
        EXPECT_EQ(!draft.patternError().isEmpty(), c.error);
    }
    // Outer blanks are cut from both fields, but the one inside "a b" is part of the pattern and
    // stays. The enabled flag is carried over, and a new rule gets priority 0.
    RuleDraft padded{QStringLiteral("\u00a0Shout "), QStringLiteral(" a b\t"), Action::block, false};
    const auto rule = padded.makeRule();
    EXPECT_EQ(rule->name(), QStringLiteral("Shout"));
    EXPECT_EQ(rule->pattern(), QStringLiteral("a b"));
    EXPECT_EQ(rule->actionRaw(), QStringLiteral("block"));
    EXPECT_FALSE(rule->isEnabled());
    EXPECT_EQ(rule->priority(), 0);
    // An action value that is not known is shown as "trim".
    EXPECT_EQ(RuleDraft::shownAction(QStringLiteral("shout")), QStringLiteral("trim"));
}

TEST(PrivacyTab, ARuleAddedInTheSheetIsStoredListedAfterHigherPrioritiesAndAppliedToCaptures)
{
    Fixture fixture;
    // Priority 5 keeps this rule ahead of the added one, which gets 0, so the new rule is expected
    // at index 1 below. Its pattern "x" does not occur in "please shout", so it plays no part in
    // the results.
    auto builtIn = std::make_shared<ClipboardRule>(QUuid::createUuid(), QStringLiteral("Built in"), QStringLiteral("x"),
                                                   Action::trim, true, 5);
    fixture.library.addRule(builtIn);
    Tab tab(fixture);
    ClipboardRulesSection& rules = *tab.view->rules();
    ASSERT_EQ(rules.list()->count(), 1);

    rules.addButton()->click();
    AddRuleSheet* sheet = rules.sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->actionPicker()->currentText(), QStringLiteral("UPPERCASE"));
    EXPECT_TRUE(sheet->enabledToggle()->isChecked());
    EXPECT_FALSE(sheet->confirmButton()->isEnabled());
    QTest::keyClicks(sheet->nameField(), QStringLiteral("Shout"));
    // The open bracket makes the expression invalid, so the name alone is not enough to turn the
    // button on.
    QTest::keyClicks(sheet->patternField(), QStringLiteral("[shout"));
    EXPECT_FALSE(sheet->confirmButton()->isEnabled());
    EXPECT_TRUE(sheet->patternErrorLabel()->isVisible());
    // Return does nothing while "Add" is off.
    QTest::keyClick(sheet->patternField(), Qt::Key_Return);
    EXPECT_EQ(fixture.library.rules().size(), 1u);
    // Replaces the whole broken pattern. The error has to go at once, with no wait, before Return
    // is tried again.
    sheet->patternField()->setText(QStringLiteral("shout"));
    EXPECT_FALSE(sheet->patternErrorLabel()->isVisible());
    QTest::keyClick(sheet->patternField(), Qt::Key_Return);
    // Once the sheet has closed, the sheet pointer above must not be used again.
    ASSERT_TRUE(waitUntil([&] { return !rules.sheet(); }));

    ASSERT_EQ(fixture.library.rules().size(), 2u);
    EXPECT_EQ(fixture.library.rules()[1]->name(), QStringLiteral("Shout"));
    // The pattern finds only "shout", yet the action changes the whole capture.
    EXPECT_EQ(fixture.library.applyRules(QStringLiteral("please shout")), QStringLiteral("PLEASE SHOUT"));
    // The library already has the rule; the list widget may fill later, and its row must exist
    // before it is looked up.
    ASSERT_TRUE(waitUntil([&] { return rules.list()->count() == 2; }));
    QWidget* row = rules.list()->itemWidget(rules.list()->item(1));
    EXPECT_TRUE(row->findChild<QCheckBox*>()->isChecked());
    QStringList texts;
    for (QLabel* label : row->findChildren<QLabel*>())
        texts << label->text();
    // The row shows the action as "uppercase", not by the picker's title "UPPERCASE".
    EXPECT_EQ(texts, (QStringList{"Shout", "uppercase"}));

    // Switched off in its row: saved, so a fresh look at the store sees it off.
    row->findChild<QCheckBox*>()->click();
    EXPECT_FALSE(fixture.container->mainContext().hasChanges());
    EXPECT_EQ(fixture.library.applyRules(QStringLiteral("please shout")), QStringLiteral("please shout"));
    // This manager shares the context with the first, so it is the hasChanges check above that
    // shows nothing was left unsaved; the new manager shows that a freshly loaded list has the
    // rule off.
    SnippetManager reopened(&fixture.container->mainContext(), &fixture.recovery);
    EXPECT_FALSE(reopened.rules()[1]->isEnabled());
}

TEST(PrivacyTab, CancellingTheRuleSheetAddsNothingAndTheNextOneStartsEmpty)
{
    Fixture fixture;
    Tab tab(fixture);
    ClipboardRulesSection& rules = *tab.view->rules();
    rules.addButton()->click();
    QTest::keyClicks(rules.sheet()->nameField(), QStringLiteral("Drop"));
    // Moves the picker off its first entry, so that "UPPERCASE" in the next sheet proves a fresh
    // start.
    rules.sheet()->actionPicker()->setCurrentIndex(rules.sheet()->actionPicker()->count() - 1);
    QTest::keyClick(rules.sheet(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !rules.sheet(); }));
    EXPECT_TRUE(fixture.library.rules().empty());
    rules.addButton()->click();
    EXPECT_TRUE(rules.sheet()->nameField()->text().isEmpty());
    EXPECT_EQ(rules.sheet()->actionPicker()->currentText(), QStringLiteral("UPPERCASE"));
}

TEST(PrivacyTab, ThePresetPreviewRunsTheStepsInOrderOnTheSample)
{
    using S = TransformStep;
    // The sample has blanks at both ends, a run of three inside and a line break, so each step's
    // handling of blanks can be seen.
    EXPECT_EQ(PresetDraft::sample(), QStringLiteral("  Hello   World Example \n"));
    // Changing case alone keeps the spacing, while the camel, kebab and snake steps drop outer
    // blanks and join the words. Removing line breaks also closes up runs of blanks here. The last
    // two cases show that order counts: camelCase after uppercase gives "helloWorldExample", the
    // reverse gives "HELLOWORLDEXAMPLE".
    const std::vector<std::pair<QList<S>, QString>> cases{
        {{}, "  Hello   World Example \n"},
        {{S::uppercase}, "  HELLO   WORLD EXAMPLE \n"},
        {{S::uppercase, S::uppercase}, "  HELLO   WORLD EXAMPLE \n"},
        {{S::titleCase}, "  Hello   World Example \n"},
        {{S::camelCase}, "helloWorldExample"},
        {{S::kebabCase}, "hello-world-example"},
        {{S::trim, S::snakeCase}, "hello_world_example"},
        {{S::removeLineBreaks, S::uppercase}, "HELLO WORLD EXAMPLE"},
        {{S::uppercase, S::camelCase}, "helloWorldExample"},
        {{S::camelCase, S::uppercase}, "HELLOWORLDEXAMPLE"},
    };
    for (const auto& [steps, expected] : cases) {
        PresetDraft draft;
        for (S step : steps)
            draft.append(step);
        EXPECT_EQ(draft.preview(), expected) << expected.toStdString();
    }
}

TEST(PrivacyTab, PresetDraftRowsMoveAsAListDoesAndTheNameNeedsMoreThanBlanks)
{
    using S = TransformStep;
    PresetDraft draft;
    // Uppercase is added twice on purpose: rows need their own ids, as the step alone cannot tell
    // them apart.
    for (S step : {S::uppercase, S::trim, S::lowercase, S::uppercase})
        draft.append(step);
    EXPECT_NE(draft.rows()[0].id, draft.rows()[3].id);
    // The target is a position in the list before the move, so 4 means after the last of four
    // rows. Taking out uppercase and trim leaves lowercase, uppercase; the two are then put back
    // at the end in their old order.
    draft.move({0, 1}, 4);
    EXPECT_EQ(draft.steps(), (QList<S>{S::lowercase, S::uppercase, S::uppercase, S::trim}));
    // Moving the first row up or the last row down changes nothing.
    draft.moveUp(0);
    draft.moveDown(3);
    EXPECT_EQ(draft.steps(), (QList<S>{S::lowercase, S::uppercase, S::uppercase, S::trim}));
    // The first call swaps rows 0 and 1 and gives uppercase, lowercase, uppercase, trim; the
    // second swaps rows 2 and 3.
    draft.moveDown(0);
    draft.moveUp(3);
    EXPECT_EQ(draft.steps(), (QList<S>{S::uppercase, S::lowercase, S::trim, S::uppercase}));
    // Removing by id takes only the first uppercase row; its twin at the end stays.
    draft.remove(draft.rows()[0].id);
    EXPECT_EQ(draft.steps(), (QList<S>{S::lowercase, S::trim, S::uppercase}));

    // The last case adds a tab and an em space, so blanks beyond the plain space have to be
    // recognised too.
    for (const char* blank : {"", "   ", "\t \u2003"}) {
        draft.setName(QString::fromUtf8(blank));
        EXPECT_FALSE(draft.canSave()) << blank;
    }
    draft.setName(QStringLiteral("  x"));
    EXPECT_TRUE(draft.canSave());
}

TEST(PrivacyTab, TheEditorAddsAPresetAtTheEndAndEditsOneInPlaceOrLeavesItOnCancel)
{
    Fixture fixture;
    // Kept so that the edits further down can be checked on this very object.
    auto a = preset(fixture.library, QStringLiteral("A"), 0, {TransformStep::trim});
    preset(fixture.library, QStringLiteral("B"), 1);
    preset(fixture.library, QStringLiteral("C"), 2);
    Tab tab(fixture);
    FormatPresetsSection& presets = *tab.view->presets();
    EXPECT_FALSE(presets.emptyCaption()->isVisible());

    presets.addButton()->click();
    PresetEditSheet* editor = presets.editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Add Format Preset — Tovan"));
    EXPECT_TRUE(editor->emptyCaption()->isVisible());
    EXPECT_EQ(editor->previewLabel()->text(), PresetDraft::sample());
    EXPECT_FALSE(editor->confirmButton()->isEnabled());
    // The name is saved as "Shout", without the blanks around it.
    QTest::keyClicks(editor->nameField(), QStringLiteral("  Shout\t"));
    editor->addStep(TransformStep::trim);
    editor->addStep(TransformStep::uppercase);
    EXPECT_EQ(editor->stepList()->count(), 2);
    // Trim takes the outer blanks and the line break; the three blanks between the words remain.
    EXPECT_EQ(editor->previewLabel()->text(), QStringLiteral("HELLO   WORLD EXAMPLE"));
    QMenu* first = editor->rowMenu(0);
    EXPECT_EQ(menuItems(first), (QStringList{"Move Up (off)", "Move Down", "Remove"}));
    EXPECT_TRUE(DestructiveMenu::isDestructive(menuAction(first, QStringLiteral("Remove"))));
    // Swaps the two steps, so the saved summary has to read uppercase first.
    menuAction(first, QStringLiteral("Move Down"))->trigger();
    EXPECT_EQ(editor->draft().steps(), (QList<TransformStep>{TransformStep::uppercase, TransformStep::trim}));
    QTest::keyClick(editor->nameField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !presets.editor(); }));
    // The new preset takes the number of presets already there, 3, as its index and so comes last.
    EXPECT_EQ(presetNames(fixture.library), (QStringList{"A:0", "B:1", "C:2", "Shout:3"}));
    EXPECT_EQ(fixture.library.presets()[3]->summary(), QStringLiteral("UPPERCASE → Trim"));
    ASSERT_TRUE(waitUntil([&] { return presets.list()->count() == 4; }));

    // Edited and cancelled: nothing changes.
    presets.openEditor(a);
    EXPECT_EQ(presets.editor()->windowTitle(), QStringLiteral("Edit Format Preset — Tovan"));
    EXPECT_EQ(presets.editor()->nameField()->text(), QStringLiteral("A"));
    presets.editor()->nameField()->setText(QStringLiteral("Changed"));
    presets.editor()->addStep(TransformStep::lowercase);
    presets.editor()->cancelButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !presets.editor(); }));
    // The editor works on a draft, so neither the new name nor the added step has reached the
    // preset.
    EXPECT_EQ(a->name(), QStringLiteral("A"));
    EXPECT_EQ(a->steps(), QList<TransformStep>{TransformStep::trim});

    // Edited and saved with every step removed: it pastes unchanged.
    presets.openEditor(a);
    presets.editor()->nameField()->setText(QStringLiteral("Plain"));
    menuAction(presets.editor()->rowMenu(0), QStringLiteral("Remove"))->trigger();
    // Saving writes into the existing preset: it keeps its place at index 0, and no change is left
    // pending in the context.
    presets.editor()->save();
    EXPECT_EQ(a->name(), QStringLiteral("Plain"));
    EXPECT_EQ(a->summary(), QStringLiteral("As-is"));
    EXPECT_EQ(a->sortIndex(), 0);
    EXPECT_FALSE(fixture.container->mainContext().hasChanges());
}

TEST(PrivacyTab, PresetsMoveRenumberDeleteAndTieByCreation)
{
    Fixture fixture;
    // Built while the library is empty, so the caption shows first and the list then has to follow
    // presets added behind its back.
    Tab tab(fixture);
    FormatPresetsSection& presets = *tab.view->presets();
    EXPECT_TRUE(presets.emptyCaption()->isVisible());
    // The indexes 0, 3 and 7 leave gaps, so the first move can show that all the presets are
    // renumbered 0, 1, 2 and not merely swapped.
    preset(fixture.library, QStringLiteral("A"), 0);
    preset(fixture.library, QStringLiteral("B"), 3);
    preset(fixture.library, QStringLiteral("C"), 7);
    ASSERT_TRUE(waitUntil([&] { return presets.list()->count() == 3; }));
    EXPECT_FALSE(presets.emptyCaption()->isVisible());
    EXPECT_EQ(menuItems(presets.rowMenu(0)), (QStringList{"Edit…", "Move Up (off)", "Move Down", "Delete"}));
    EXPECT_EQ(menuItems(presets.rowMenu(2)), (QStringList{"Edit…", "Move Up", "Move Down (off)", "Delete"}));

    menuAction(presets.rowMenu(0), QStringLiteral("Move Down"))->trigger();
    EXPECT_EQ(presetNames(fixture.library), (QStringList{"B:0", "A:1", "C:2"}));
    menuAction(presets.rowMenu(2), QStringLiteral("Move Up"))->trigger();
    EXPECT_EQ(presetNames(fixture.library), (QStringList{"B:0", "C:1", "A:2"}));

    // A deletion leaves a gap; a new preset takes the count and sorts after its twin by creation.
    menuAction(presets.rowMenu(1), QStringLiteral("Delete"))->trigger();
    EXPECT_EQ(presetNames(fixture.library), (QStringList{"B:0", "A:2"}));
    PresetDraft draft;
    draft.setName(QStringLiteral("D"));
    // Two presets remain, so D gets index 2, the same as A, and the older A stays in front.
    ASSERT_TRUE(draft.save(fixture.library));
    EXPECT_EQ(presetNames(fixture.library), (QStringList{"B:0", "A:2", "D:2"}));

    // The numbers are rows as they stood before the call: 2 is D and 0 is B. A is left and keeps
    // its index 2.
    presets.deletePresets({2, 0});
    EXPECT_EQ(presetNames(fixture.library), (QStringList{"A:2"}));
    ASSERT_TRUE(waitUntil([&] { return presets.list()->count() == 1; }));
    // A sole row is first and last at once, so both moves are off.
    EXPECT_EQ(menuItems(presets.rowMenu(0)), (QStringList{"Edit…", "Move Up (off)", "Move Down (off)", "Delete"}));
}
