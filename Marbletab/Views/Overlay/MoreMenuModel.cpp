/*
 * Builds the More menu as plain data, in display order. make appends entries one after another
 * using two small factories, and takes shortcut texts, the toggle's state and the permission to
 * quit from its inputs. Nothing is run here: an entry carries a command for whoever shows the
 * menu. Without an active paste queue the result has 14 top-level entries, separators included,
 * and with one it has 16.
 */
#include "Marbletab/Views/Overlay/MoreMenuModel.h"

namespace {

MoreMenuModel::Entry entry(MoreMenuModel::Command command, const QString& title)
{
    MoreMenuModel::Entry e;
    e.command = command;
    e.title = title;
    return e;
}

MoreMenuModel::Entry separator()
{
    MoreMenuModel::Entry e;
    e.isSeparator = true;
    return e;
}

} // namespace

MoreMenuModel MoreMenuModel::make(const Inputs& in)
{
    using C = Command;
    MoreMenuModel model;
    std::vector<Entry>& e = model.entries;
    // Works on its own copy of the entry. A missing lookup function is allowed and leaves the
    // shortcut empty, where calling it would throw.
    const auto withShortcut = [&in](Entry entry, TovanShortcutAction action) {
        if (in.shortcutText)
            entry.shortcut = in.shortcutText(action);
        return entry;
    };

    Entry toggle = withShortcut(entry(C::toggleSingleClick, QStringLiteral("Single-click to paste")),
                                TovanShortcutAction::toggleClickPaste);
    // Assigned even when the setting is off: an empty optional marks an entry that is no toggle,
    // while false marks one that is unticked.
    toggle.checked = in.singleClickToPaste;
    e.push_back(toggle);
    e.push_back(separator());
    // The separator is added together with the queue entry, so an inactive queue does not leave
    // two separators in a row.
    if (in.isPasteQueueActive) {
        e.push_back(withShortcut(entry(C::pasteQueue, QStringLiteral("Paste Queue…")), TovanShortcutAction::openPasteQueue));
        e.push_back(separator());
    }
    // The command's name: it opens the help window, asking nothing first.
    Entry help = entry(C::help, QStringLiteral("Tovan Help"));
    help.shortcut = in.helpShortcut;
    e.push_back(help);
    e.push_back(withShortcut(entry(C::settings, QStringLiteral("Settings…")), TovanShortcutAction::openSettings));
    e.push_back(separator());
    e.push_back(entry(C::welcome, QStringLiteral("Welcome to Tovan")));
    e.push_back(entry(C::checkForUpdates, QStringLiteral("Check for Updates…")));
    // The parent has no command of its own; its children share exportHistory and differ by their
    // format.
    Entry exports = entry(C::none, QStringLiteral("Export"));
    const std::pair<ExportFormat, const char*> formats[] = {{ExportFormat::json, "JSON"},
                                                            {ExportFormat::csv, "CSV"},
                                                            {ExportFormat::markdown, "Markdown"},
                                                            {ExportFormat::html, "HTML"},
                                                            {ExportFormat::txt, "TXT"}};
    for (const auto& [format, title] : formats) {
        Entry item = entry(C::exportHistory, QString::fromLatin1(title));
        item.format = format;
        exports.submenu.push_back(item);
    }
    e.push_back(exports);
    e.push_back(entry(C::analytics, QStringLiteral("Analytics")));
    e.push_back(separator());
    Entry clear = entry(C::clearHistory, QStringLiteral("Clear History…"));
    clear.destructive = true;
    e.push_back(clear);
    e.push_back(separator());
    e.push_back(entry(C::restart, QStringLiteral("Restart")));
    Entry quit = entry(C::quit, QStringLiteral("Quit"));
    quit.destructive = true;
    // Quit stays in the menu when it is not allowed, disabled and with a tooltip that gives the
    // reason.
    quit.enabled = in.allowQuit;
    quit.toolTip = in.allowQuit ? QStringLiteral("Quit Tovan") : QStringLiteral("Quitting is turned off in Settings → General");
    e.push_back(quit);
    return model;
}
