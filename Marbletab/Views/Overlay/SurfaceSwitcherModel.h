#pragma once

#include "Marbletab/Models/ClipboardCollection.h"
#include "Marbletab/Models/SmartList.h"

#include <QIcon>
#include <QString>

#include <memory>
#include <optional>

class ClipboardViewModel;
namespace platform {
class UserDefaults;
}

// What the surface switcher's three pills (History, Saved, Lists) show and what a tap on them
// does, worked out from the view model and two settings. Holds no state: the switcher builds one
// on every change.
struct SurfaceSwitcherModel {
    using CollectionPtr = std::shared_ptr<ClipboardCollection>;
    using SmartListPtr = std::shared_ptr<SmartList>;

    struct Inputs {
        CollectionPtr selectedCollection;
        SmartListPtr selectedSmartList;
        CollectionPtr savedGroup;
        CollectionPtr lastUsedReservoir;
        SmartListPtr currentAppList;
        SmartListPtr lastOpenedSmartList;
        std::optional<QString> frontmostAppContext;
        std::optional<QIcon> frontmostAppIcon;
        // "groupsOpenLastGroup": the Saved pill opens the last used group instead of Saved.
        bool savedOpensLastGroup = false;
        // "listsOpenLastList": the Lists pill opens the last opened list instead of Current App.
        bool listsOpensLastList = false;

        static Inputs from(const ClipboardViewModel& viewModel, const platform::UserDefaults& settings);
    };

    struct Pill {
        bool isActive = false;
        QString title;
        QString symbol;
        // Shown alone in place of symbol and title (the frontmost application's icon).
        std::optional<QIcon> appIcon;
        QString accessibleName;
        // The title's tail-truncation width; none for a title that is never cut.
        std::optional<int> maxTitleWidth;
        // Who keeps its width first when the header is too narrow (higher first).
        int layoutPriority = 0;
    };

    // What a tap asks for.
    struct Action {
        enum class Kind { showHistory, showGroup, showSmartList, openGroupPicker, openListPicker };
        Kind kind = Kind::showHistory;
        CollectionPtr group;
        SmartListPtr list;
    };

    Pill history;
    Pill saved;
    Pill lists;
    // The group the Saved pill stands for and the list the Lists pill stands for, if any.
    CollectionPtr savedTarget;
    SmartListPtr listsTarget;

    static SurfaceSwitcherModel make(const Inputs& inputs);

    static Action historyTap() { return {Action::Kind::showHistory, {}, {}}; }
    Action savedLabelTap() const;
    Action listsLabelTap() const;
    static Action savedChevronTap() { return {Action::Kind::openGroupPicker, {}, {}}; }
    static Action listsChevronTap() { return {Action::Kind::openListPicker, {}, {}}; }

    // The targets of the surface shortcuts: as the pills choose them, regardless of what is
    // shown.
    static CollectionPtr savedShortcutTarget(const Inputs& inputs);
    static SmartListPtr listsShortcutTarget(const Inputs& inputs);

    static constexpr int kIdleTitleWidth = 90;
    static constexpr int kShownTitleWidth = 160;
};
