#pragma once

#include "Marbletab/Models/TovanShortcutAction.h"
#include "Marbletab/Persistence/ExportFormat.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The entries of the overlay's More menu, in order, worked out from the settings and the paste
// queue each time the menu opens. The same entries serve the toolbar's More button and the
// right-click menu of the header's and footer's background.
struct MoreMenuModel {
    enum class Command {
        none, toggleSingleClick, pasteQueue, help, settings, welcome, checkForUpdates, exportHistory, analytics,
        clearHistory, restart, quit
    };

    struct Entry {
        bool isSeparator = false;
        Command command = Command::none;
        QString title;
        // As shown beside the title; empty for none.
        QString shortcut;
        bool enabled = true;
        // Set for the toggle: whether it is on.
        std::optional<bool> checked;
        bool destructive = false;
        QString toolTip;
        // Set for the entries of the Export submenu.
        std::optional<ExportFormat> format;
        std::vector<Entry> submenu;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    struct Inputs {
        bool singleClickToPaste = false;
        bool allowQuit = true;
        bool isPasteQueueActive = false;
        // An overlay action's shortcut as shown, empty when unbound: entries that do what a
        // shortcut does show it beside them, as the desktop's menus do.
        std::function<QString(TovanShortcutAction)> shortcutText;
        // The display of the application's help command (Ctrl+?), which the help entry also is.
        QString helpShortcut;
    };

    std::vector<Entry> entries;

    static MoreMenuModel make(const Inputs& inputs);
};
