// What a user reads names things of this desktop, not of the platform the program first grew up
// on: the themes, the shortcut and key names, the settings' search titles and the demo data.
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Models/TovanShortcutAction.h"
#include "Marbletab/Services/DemoMode/DemoDataFactory.h"
#include "Marbletab/Themes/Theme.h"
#include "Marbletab/Views/Settings/KeyboardFixedKeys.h"
#include "Marbletab/Views/Settings/SettingsSearchIndex.h"

#include <QDateTime>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// An item without a source app or file adds an empty string, which contains none of the words
// looked for.
QStringList demoTexts(const std::vector<DemoDataFactory::ItemPtr>& items)
{
    QStringList texts;
    for (const auto& item : items)
        texts << item->content() << item->sourceApp().value_or(QString()) << item->fileURL().value_or(QString());
    return texts;
}

} // namespace

// All texts are gathered into one list first, so each word is tried against each text, and a
// failure names both. A new source of visible text has to be added to this list to be covered.
TEST(LinuxWords, NoTextAUserReadsNamesAMacOnlyThing)
{
    QStringList texts;
    for (const Theme& theme : Theme::all())
        texts << theme.name << theme.tagline;
    using Traits = chordwell::ShortcutActionTraits<TovanShortcutAction>;
    for (const TovanShortcutAction action : Traits::allCases())
        texts << Traits::displayName(action) << Traits::defaultShortcut(action).resolvedDisplayName();
    for (const KeyboardFixedKey& key : keyboardFixedKeys())
        texts << key.label << key.keys;
    // Keywords count too, although they serve the search rather than a label.
    for (const SettingsIndexEntry& entry : SettingsSearchIndex::staticEntries())
        texts << entry.title << entry.keywords;
    const DemoDataFactory demo([] { return QDateTime::currentDateTimeUtc(); });
    texts << demoTexts(demo.showcase()) << demoTexts(demo.minimalSet()) << demoTexts(demo.heavyHistory());

    // Matching is case-sensitive and works inside words: the spaces in "Mac " and "func " let
    // "Machine" and "function" pass, while "Dock" would also reject "Docker".
    const char* const macOnly[] = {"⌘", "⌥", "⌃", "Quick Look", "Finder", "Safari", "Xcode", "App Store", "Sequoia",
                                   "macOS", "Mac ", "/Users/", "AppKit", "menu bar", "Dock", "System Settings",
                                   "System Preferences", "func ", "Command+"};
    // as_const keeps the range-for from detaching the shared list.
    for (const QString& text : std::as_const(texts)) {
        for (const char* word : macOnly)
            EXPECT_FALSE(text.contains(QString::fromUtf8(word))) << text.toStdString() << " names " << word;
    }
}
