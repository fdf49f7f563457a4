/*
 * Holds a fixed list of searchable settings and answers queries against it by plain substring
 * search. One table is written out by hand and a second is generated from the shortcut actions;
 * candidates() joins the two and folds their texts, and results() scans the outcome from front to
 * back. Each of these lists is a function-local static, built on first use and then kept, so
 * nothing that changes later in the process reaches the search. Matching uses the folded copies,
 * while callers get the entry with its text as written.
 */
#include "Marbletab/Views/Settings/SettingsSearchIndex.h"

#include "Marbletab/Models/TovanShortcutAction.h"
#include "Marbletab/Services/DemoMode/DemoScenario.h"
#include "Marbletab/Themes/Theme.h"
#include "Marbletab/Utilities/FoldedText.h"

#include <algorithm>

namespace {

using Tab = SettingsTab;

// Reads the literals as UTF-8, which titles with characters such as → and ⏎ depend on. Keywords
// keep the order they are written in, though matching doesn't depend on it.
SettingsIndexEntry entry(const char* id, const char* title, std::initializer_list<const char*> keywords, Tab tab)
{
    SettingsIndexEntry e{QString::fromUtf8(id), QString::fromUtf8(title), {}, tab};
    for (const char* keyword : keywords)
        e.keywords.push_back(QString::fromUtf8(keyword));
    return e;
}

// An entry whose control holds named choices of its own: the names find it too.
SettingsIndexEntry withNames(SettingsIndexEntry e, const QStringList& names)
{
    // The entry was taken by value, so the names are added to this copy after its own keywords,
    // and the result can go straight into the table's initializer.
    e.keywords += names;
    return e;
}

// Reads the titles from the list of scenarios, so one added to allDemoScenarios can be searched
// for without a change to the table.
QStringList demoScenarioTitles()
{
    QStringList titles;
    for (DemoScenario scenario : allDemoScenarios)
        titles << title(scenario);
    return titles;
}

// Runs once, while staticEntries() builds its table; a theme that joined Theme::all() after that
// would not be found by its name.
QStringList themeNames()
{
    QStringList names;
    for (const Theme& theme : Theme::all())
        names << theme.name;
    return names;
}

// An entry with its title and keywords folded once: the index never changes.
struct Candidate {
    // What a hit returns to the caller. The two folded fields below serve only the comparison and
    // are not meant for display.
    SettingsIndexEntry entry;
    QString title;
    QStringList keywords;
};

// Joins both tables into one list and folds their texts up front, so that a search folds just the
// query and not every title and keyword on each keystroke.
QList<Candidate> candidates()
{
    QList<Candidate> all;
    const auto add = [&](const QList<SettingsIndexEntry>& entries) {
        for (const SettingsIndexEntry& e : entries) {
            QStringList keywords;
            // Titles and keywords must go through the same folding as the query in results(), or
            // the substring test would miss texts that differ from it in case or accents.
            for (const QString& keyword : e.keywords)
                keywords.push_back(FoldedText::fold(keyword));
            all.push_back({e, FoldedText::fold(e.title), keywords});
        }
    };
    // This order is the order of the hits, as there is no ranking: a query that matches both a
    // control and an overlay action lists the control first. It matters beyond looks, because
    // Return in the search field opens the first hit that can be reached.
    add(SettingsSearchIndex::staticEntries());
    add(SettingsSearchIndex::keyboardEntries());
    return all;
}

} // namespace

namespace SettingsSearchIndex {

const QList<SettingsIndexEntry>& staticEntries()
{
    // An id is more than a label: the settings view passes it through SettingsPanes::landing() and
    // compares the outcome with the anchors of the widgets in the pane. An id that leads to no
    // anchor still shows up as a hit, but there is nothing to scroll to. The tab has to be the one
    // whose pane holds the control.
    static const QList<SettingsIndexEntry> entries{
        entry("general.historyCleanupEnabled", "Automatically clean up old history",
              {"cleanup", "clean", "automatic", "enable", "turn on", "turn off", "toggle", "age"}, Tab::general),
        entry("general.historyRetention", "Keep unsaved items for",
              {"cleanup", "retention", "age", "delete", "old", "history", "limit", "cap"}, Tab::general),
        entry("general.showNotifications", "Show notifications", {"alerts"}, Tab::general),
        entry("general.launchAtLogin", "Launch at login", {"startup", "login item"}, Tab::general),
        entry("general.allowQuit", "Allow quit", {"command-q", "cmd q", "ctrl+q", "ctrl q"}, Tab::general),
        entry("advanced.importHistory", "Import History", {"restore", "backup"}, Tab::general),
        entry("advanced.exportHistory", "Export History", {"backup", "save", "json"}, Tab::general),
        entry("advanced.clearLinkCache", "Clear Link Preview Cache", {"cache", "links"}, Tab::general),
        entry("advanced.resetStatistics", "Reset Statistics", {"analytics", "stats"}, Tab::general),
        withNames(entry("demo.scenario", "Demo Mode", {"screenshot", "marketing", "sample data", "preview"}, Tab::general),
                  demoScenarioTitles()),
        entry("demo.disable", "Stop Demo Mode", {"disable", "exit demo", "real data", "restore"}, Tab::general),
        entry("demo.appearance", "Capture Appearance", {"light", "dark", "system", "screenshot"}, Tab::general),
        entry("appearance.mode", "Appearance", {"system", "dark", "light", "mode"}, Tab::overlay),
        withNames(entry("appearance.theme", "Theme", {"color", "palette", "skin"}, Tab::overlay), themeNames()),
        entry("general.panelDensity", "Panel layout",
              {"density", "rows", "compact", "list", "minimal", "glyph", "single line", "full"}, Tab::overlay),
        entry("general.position", "Position", {"placement", "overlay"}, Tab::overlay),
        entry("general.overlayHeight", "Height",
              {"size", "tall", "short", "rows visible", "resize", "panel height"}, Tab::overlay),
        entry("general.minimalPanel", "Minimal panel", {"compact", "chrome", "window"}, Tab::overlay),
        entry("general.showTabs", "Show tabs", {"surface", "navigation"}, Tab::overlay),
        entry("general.showFilterBar", "Show filter bar", {"filters", "type", "lens"}, Tab::overlay),
        entry("general.showToolbar", "Show toolbar", {"actions"}, Tab::overlay),
        entry("general.showSearch", "Show search field", {"find"}, Tab::overlay),
        entry("general.resetChromeOnReopen", "Restore these controls on reopen",
              {"Reset chrome on reopen", "chrome", "window", "sticky"}, Tab::overlay),
        entry("general.rememberLastFilter", "Remember last filter", {"sticky"}, Tab::overlay),
        entry("general.stickySurface", "Remember last surface", {"sticky", "history", "saved", "lists"}, Tab::overlay),
        entry("general.savedLastGroup", "Saved → last-used group", {"Saved opens last group", "sticky", "group"},
              Tab::overlay),
        entry("general.listsLastList", "Lists → last-used list", {"Lists opens last list", "sticky", "smart list"},
              Tab::overlay),
        entry("paste.keepOpen", "Keep the overlay open", {"Keep overlay open", "pin", "stay open"}, Tab::overlay),
        entry("paste.alwaysShowRowNumbers", "Always show row numbers",
              {"badges", "digits", "quick paste", "quick-paste", "paste row", "number"}, Tab::overlay),
        entry("paste.badgeStyle", "Badge style",
              {"row numbers", "chip", "digit", "quick paste", "quick-paste", "paste row", "number"}, Tab::overlay),
        entry("paste.singleClick", "Single-click a row to paste", {"Single-click to paste", "click", "mouse"},
              Tab::paste),
        entry("paste.separator", "Separator between items", {"delimiter", "batch"}, Tab::paste),
        entry("paste.customSeparator", "Custom separator", {"delimiter"}, Tab::paste),
        entry("paste.queueDelimiter", "Queue default delimiter", {"paste queue", "separator"}, Tab::paste),
        entry("paste.queueCustomDelimiter", "Queue custom delimiter", {"paste queue", "delimiter"}, Tab::paste),
        entry("paste.sendAfterEach", "Send after each (⏎) by default", {"queue", "auto"}, Tab::paste),
        entry("paste.reverseOrder", "Reverse order by default", {"queue", "order"}, Tab::paste),
        entry("paste.hudPosition", "HUD position", {"paste queue", "placement", "location", "cursor", "mouse"},
              Tab::paste),
        entry("kbd.globalHotkey", "Show clipboard history",
              {"global hot key", "global hotkey", "global shortcut", "summon", "open tovan", "toggle overlay",
               "keyboard"},
              Tab::keyboard),
        entry("kbd.autoPasteOnEnter", "Auto-paste on Enter",
              {"autopaste", "auto paste", "paste automatically", "automatic paste", "return", "keyboard"},
              Tab::keyboard),
        entry("kbd.resetAllShortcuts", "Reset all shortcuts to defaults", {"default keys", "restore", "keyboard"},
              Tab::keyboard),
        entry("privacy.blockPasswords", "Auto-block password fields", {"secure", "passwords"}, Tab::rulesPrivacy),
        entry("privacy.blockBanking", "Auto-block banking information", {"secure", "bank"}, Tab::rulesPrivacy),
        entry("privacy.excludedApps", "Excluded apps", {"ignore", "blocklist"}, Tab::rulesPrivacy),
        entry("privacy.addRunningApp", "Add Running App", {"excluded apps", "ignore", "blocklist"},
              Tab::rulesPrivacy),
        entry("advanced.clipboardRules", "Clipboard Rules",
              {"block passwords", "trim whitespace", "filter", "format", "rule", "transform"}, Tab::rulesPrivacy),
        entry("advanced.addRule", "Add Rule", {"clipboard rules", "transform"}, Tab::rulesPrivacy),
        entry("presets.section", "Format Presets", {"smart paste", "transforms"}, Tab::rulesPrivacy),
        entry("presets.addPreset", "Add Preset", {"format presets", "smart paste", "transforms"}, Tab::rulesPrivacy),
        entry("about.openHelp", "Open Help", {"documentation", "manual"}, Tab::about),
        entry("about.showWelcome", "Show Welcome", {"welcome", "onboarding", "introduction", "tour"}, Tab::about),
        entry("about.support", "Support", {"contact", "feedback", "help", "website"}, Tab::about),
        entry("about.privacy", "Privacy Policy", {"privacy", "policy", "data", "website"}, Tab::about),
        entry("about.checkForUpdates", "Check for Updates", {"update", "updates", "upgrade", "version", "new version"},
              Tab::about),
    };
    return entries;
}

const QList<SettingsIndexEntry>& keyboardEntries()
{
    using Traits = chordwell::ShortcutActionTraits<TovanShortcutAction>;
    // The lambda runs on the first call only, so the display names and categories are read once
    // and stay as they were then.
    static const QList<SettingsIndexEntry> entries = [] {
        QList<SettingsIndexEntry> list;
        for (TovanShortcutAction action : Traits::allCases()) {
            // Compares by position in the enumeration: pasteRow1 and everything declared after it
            // is skipped. A new action that should be searchable therefore has to be declared
            // before pasteRow1.
            if (action >= TovanShortcutAction::pasteRow1)
                continue; // the quick-paste actions are not indexed
            // The category is a keyword, so typing a category's name brings up its actions
            // together. The two fixed words do the same for the whole list: "shortcut" matches
            // every entry made here.
            list.push_back({QStringLiteral("kbd.") + toString(action), Traits::displayName(action),
                            {Traits::category(action), QStringLiteral("shortcut"), QStringLiteral("keyboard")},
                            Tab::keyboard});
        }
        return list;
    }();
    return entries;
}

QList<SettingsIndexEntry> results(const QString& query)
{
    // The trimmed query is one needle and is not split into words: "launch at" finds "Launch at
    // login", but "login launch" does not, as no title or keyword holds that run of characters.
    const QString needle = FoldedText::fold(query.trimmed());
    // Every string contains the empty string, so without this return a blank query would match the
    // whole index.
    if (needle.isEmpty())
        return {};
    // Built by the first query that isn't blank; later searches reuse it.
    static const QList<Candidate> all = candidates();
    QList<SettingsIndexEntry> hits;
    for (const Candidate& candidate : all) {
        // The keyword has to contain the needle, not the other way round: "cmd" finds the keyword
        // "cmd q", while a longer query such as "cmd q now" does not.
        const bool keywordMatch = std::any_of(candidate.keywords.begin(), candidate.keywords.end(),
                                              [&](const QString& keyword) { return keyword.contains(needle); });
        // One test for title and keywords together, so an entry is added once however many of its
        // texts match: "bank" is in both the title and a keyword of "Auto-block banking
        // information".
        if (candidate.title.contains(needle) || keywordMatch)
            hits.push_back(candidate.entry);
    }
    return hits;
}

} // namespace SettingsSearchIndex
