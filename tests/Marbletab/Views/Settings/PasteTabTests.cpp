// The Paste tab: the click caption, the separator picker with its custom field and preview, and
// the paste queue's defaults.
#include "SettingsTestSupport.h"

#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Settings/PasteSettingsView.h"
#include "Marbletab/Views/Settings/SettingsChoice.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace settingstest;

namespace {

// Each test builds a real settings view over its own Fixture, drives the widgets as a user would,
// and reads the result from the fixture's defaults or from other widgets. Tab puts the view in a
// themed container and shows it, because isVisible is false for a child whose window is not shown.
// State is checked both ways: a value written before Tab is built tests what the view loads, and
// one picked or typed afterwards tests what it stores. The Fixture has to be declared before the
// Tab, so that it outlives the view that uses it.
struct Tab {
    // Members are initialised in declaration order, and container is built from this pointer, so
    // view has to stay first.
    PasteSettingsView* view;
    ThemedContainer container;

    explicit Tab(Fixture& f)
        : view(new PasteSettingsView(f.defaults, f.router))
        , container(ThemeManager::shared(), view)
    {
        container.resize(560, 900);
        container.show();
        spin();
    }
};

} // namespace

TEST(PasteTab, TheSeparatorPickerShowsTheStoredChoiceAndThePreviewJoinsTheSamples)
{
    struct Case {
        std::optional<QString> stored;
        QString custom;
        QString shown;
        QString preview;
        bool customField;
    };
    // An absent, empty or unknown value falls back to the newline. "custom" with no text joins the
    // samples directly, as "none" does, but still shows its field.
    const Case cases[]{
        {std::nullopt, "", "Newline", "Apple\nBanana\nCherry", false},
        {"", "", "Newline", "Apple\nBanana\nCherry", false},
        {"sideways", "", "Newline", "Apple\nBanana\nCherry", false},
        {"blankLine", "", "Blank line", "Apple\n\nBanana\n\nCherry", false},
        {"commaSpace", "", "Comma + space", "Apple, Banana, Cherry", false},
        {"tab", "", "Tab", "Apple\tBanana\tCherry", false},
        {"none", "", "None (join directly)", "AppleBananaCherry", false},
        {"custom", "", "Custom…", "AppleBananaCherry", true},
        // Typed as a backslash and an n: no escape is read.
        {"custom", "\\n", "Custom…", "Apple\\nBanana\\nCherry", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("absent").toStdString() + " / " + c.custom.toStdString());
        Fixture f;
        // nullopt leaves the key unwritten, which is a different case from storing an empty
        // string.
        if (c.stored)
            SettingsKeys::mergedTextSeparator.write(f.defaults, *c.stored);
        SettingsKeys::mergedTextSeparatorCustom.write(f.defaults, c.custom);
        Tab tab(f);
        EXPECT_EQ(tab.view->separatorPicker()->currentText(), c.shown);
        EXPECT_EQ(tab.view->previewLabel()->text(), QStringLiteral("Preview:  ") + c.preview);
        EXPECT_EQ(tab.view->customSeparatorField()->isVisible(), c.customField);
    }
}

TEST(PasteTab, CustomFieldsComeAndGoWithTheirChoiceAndKeepTheirText)
{
    Fixture fixture;
    Tab tab(fixture);
    // The same pointer is used through all the picks below, so the field has to be hidden and
    // shown, not rebuilt.
    QLineEdit* field = tab.view->customSeparatorField();
    tab.view->separatorPicker()->pick(QStringLiteral("custom"));
    EXPECT_EQ(SettingsKeys::mergedTextSeparator.read(fixture.defaults), QStringLiteral("custom"));
    ASSERT_TRUE(field->isVisible());
    // Sent as single key events, so the edit path runs for each character. The outer blanks belong
    // to the separator and must not be trimmed.
    QTest::keyClicks(field, QStringLiteral(" | "));
    EXPECT_EQ(SettingsKeys::mergedTextSeparatorCustom.read(fixture.defaults), QStringLiteral(" | "));
    EXPECT_EQ(tab.view->previewLabel()->text(), QStringLiteral("Preview:  Apple | Banana | Cherry"));
    // Leaving "custom" hides the field only; coming back finds " | " still in it.
    tab.view->separatorPicker()->pick(QStringLiteral("space"));
    EXPECT_FALSE(field->isVisible());
    tab.view->separatorPicker()->pick(QStringLiteral("custom"));
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(field->text(), QStringLiteral(" | "));

    // The delimiter's field shows for exactly "custom"; an unknown delimiter selects nothing.
    EXPECT_EQ(tab.view->delimiterPicker()->currentText(), QStringLiteral("Newline"));
    EXPECT_FALSE(tab.view->customDelimiterField()->isVisible());
    // The capital C matches no choice, so the index is -1 and the field stays hidden. The key is
    // written behind an open view with no wait, so the picker has to follow the defaults at once.
    SettingsKeys::pasteQueueDefaultDelimiter.write(fixture.defaults, QStringLiteral("Custom"));
    EXPECT_EQ(tab.view->delimiterPicker()->currentIndex(), -1);
    EXPECT_FALSE(tab.view->customDelimiterField()->isVisible());
    tab.view->delimiterPicker()->pick(QStringLiteral("custom"));
    EXPECT_TRUE(tab.view->customDelimiterField()->isVisible());
    EXPECT_EQ(SettingsKeys::pasteQueueDefaultDelimiter.read(fixture.defaults), QStringLiteral("custom"));
}

TEST(PasteTab, ClickingCaptionQueueSwitchesAndThePanelPosition)
{
    Fixture fixture;
    // Written before the view is built. Unlike an unknown delimiter, an unknown position shows a
    // fallback, "Near active window".
    fixture.defaults.set(QStringLiteral("pasteQueueHUDPosition"), QStringLiteral("nowhere"));
    Tab tab(fixture);
    EXPECT_EQ(tab.view->clickingCaption()->text(), QStringLiteral("A single click selects; double-click or Return pastes."));
    tab.view->singleClickToggle()->click();
    EXPECT_TRUE(SettingsKeys::singleClickToPaste.read(fixture.defaults));
    EXPECT_EQ(tab.view->clickingCaption()->text(),
              QStringLiteral("A single click pastes. Use Ctrl-click / Shift-click to select multiple items."));

    EXPECT_EQ(tab.view->hudPositionPicker()->currentText(), QStringLiteral("Near active window"));
    tab.view->hudPositionPicker()->pick(QStringLiteral("topRight"));
    EXPECT_EQ(SettingsKeys::pasteQueueHUDPosition.read(fixture.defaults), QStringLiteral("topRight"));

    // These toggles are found by their wording: if a label changes, nothing is clicked here and
    // the reads below fail.
    for (auto* toggle : tab.view->findChildren<QCheckBox*>()) {
        if (toggle->text().startsWith(QLatin1String("Send after each")))
            toggle->click();
        if (toggle->text() == QLatin1String("Reverse order by default"))
            toggle->click();
    }
    EXPECT_TRUE(SettingsKeys::pasteQueueSendAfterEachDefault.read(fixture.defaults));
    EXPECT_TRUE(SettingsKeys::pasteQueueReverseDefault.read(fixture.defaults));
}
