#pragma once

#include "Chordwell/ShortcutStore.h"
#include "Marbletab/Models/TovanShortcutAction.h"
#include "Marbletab/ViewModels/SortMode.h"

#include <QString>

#include <array>

// The seven controls at the trailing end of the overlay's footer, leading to trailing: keep open,
// single-click to paste, sort, snippets, privacy mode, settings and the More menu. Each shows an
// icon only; its tooltip and accessible name carry its name, and the tooltips of the snippets
// button and of the two toggles while off name the shortcut that does the same.
struct ActionBarModel {
    enum class Control { keepOpen, singleClick, sort, snippets, privacy, settings, more };
    // The icon colours: the row's secondary colour, the theme's accent or danger, the desktop's
    // accent.
    enum class Tint { secondary, themeAccent, themeDanger, systemAccent };

    struct Button {
        Control control;
        QString symbol;
        Tint tint = Tint::secondary;
        QString toolTip;
        QString accessibleName;
        bool enabled = true;
        friend bool operator==(const Button&, const Button&) = default;
    };

    struct Inputs {
        bool keepOverlayOpen = false;
        bool singleClickToPaste = false;
        SortMode sortMode = SortMode::recency;
        bool isPrivacyMode = false;
        // The shortcuts of keep-open, single-click and snippets as shown.
        QString keepOpenShortcut;
        QString clickPasteShortcut;
        QString snippetsShortcut;
        // Whether the snippets sheet and the settings window can be opened.
        bool canShowSnippets = true;
        bool canOpenSettings = true;
    };

    std::array<Button, 7> buttons;
    friend bool operator==(const ActionBarModel&, const ActionBarModel&) = default;

    static ActionBarModel make(const Inputs& inputs);

    // An overlay action's shortcut as shown: the store's binding when there is a store, else the
    // action's default.
    static QString shortcutText(const chordwell::ShortcutStore<TovanShortcutAction>* store,
                                TovanShortcutAction action);
};
