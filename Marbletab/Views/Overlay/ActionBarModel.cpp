/*
 * Turns the overlay's current switches into the look of its footer buttons: symbol, tint, tooltip,
 * accessible name and enabled state. make() computes the whole set from its Inputs and keeps
 * nothing between calls, so a view can compare two models to tell whether anything must be
 * redrawn. The shortcut texts arrive in those inputs ready for display; shortcutText() resolves
 * such a text for one action.
 */
#include "Marbletab/Views/Overlay/ActionBarModel.h"

ActionBarModel ActionBarModel::make(const Inputs& in)
{
    using C = Control;
    // Any sort mode other than mru gives the sort button its plain symbol and secondary tint.
    const bool mru = in.sortMode == SortMode::mru;
    ActionBarModel model;
    // The entries must stand in the order of Control, because the lines below and ActionBarView
    // reach a button by using its enum value as an index: snippets is the fourth name, so its
    // entry is buttons[3]. A new control means changing the enum, this list and the array size of
    // 7 in both classes together.
    model.buttons = {{
        {C::keepOpen, in.keepOverlayOpen ? QStringLiteral("pin.fill") : QStringLiteral("pin"),
         in.keepOverlayOpen ? Tint::themeAccent : Tint::secondary,
         in.keepOverlayOpen ? QStringLiteral("Keep Open is on — the overlay stays until you press Escape or the hotkey")
                            : QStringLiteral("Keep Open — keep the overlay up through app-switches and pastes (") +
                                  in.keepOpenShortcut + u')',
         QStringLiteral("Keep overlay open")},
        {C::singleClick,
         in.singleClickToPaste ? QStringLiteral("cursorarrow.motionlines.click") : QStringLiteral("cursorarrow.click"),
         in.singleClickToPaste ? Tint::themeAccent : Tint::secondary,
         in.singleClickToPaste ? QStringLiteral("Single-click to paste is on — one click on a row pastes it")
                               : QStringLiteral("Single-click to paste — click a row to paste it immediately (") +
                                     in.clickPasteShortcut + u')',
         QStringLiteral("Single-click to paste")},
        {C::sort,
         mru ? QStringLiteral("arrowshape.turn.up.backward.badge.clock.fill")
             : QStringLiteral("arrowshape.turn.up.backward.badge.clock"),
         mru ? Tint::systemAccent : Tint::secondary,
         mru ? QStringLiteral("Sorting by recently used — click for newest first")
             : QStringLiteral("Sort by recently used (this session only)"),
         QStringLiteral("Sort by recently used")},
        {C::snippets, QStringLiteral("text.badge.star"), Tint::secondary,
         QStringLiteral("Snippets (") + in.snippetsShortcut + u')', QStringLiteral("Snippets")},
        {C::privacy, in.isPrivacyMode ? QStringLiteral("eye.slash.fill") : QStringLiteral("eye.fill"),
         in.isPrivacyMode ? Tint::themeDanger : Tint::secondary, QStringLiteral("Privacy Mode"),
         QStringLiteral("Privacy Mode")},
        {C::settings, QStringLiteral("gear"), Tint::secondary, QStringLiteral("Settings"), QStringLiteral("Settings")},
        {C::more, QStringLiteral("ellipsis.circle"), Tint::secondary, QStringLiteral("More"),
         QStringLiteral("More actions")},
    }};
    // These two are the only buttons that can come out disabled; the others keep Button's default
    // of true.
    model.buttons[size_t(C::snippets)].enabled = in.canShowSnippets;
    model.buttons[size_t(C::settings)].enabled = in.canOpenSettings;
    return model;
}

QString ActionBarModel::shortcutText(const chordwell::ShortcutStore<TovanShortcutAction>* store,
                                     TovanShortcutAction action)
{
    const chordwell::CustomKeyboardShortcut shortcut =
        store ? store->shortcut(action) : chordwell::ShortcutActionTraits<TovanShortcutAction>::defaultShortcut(action);
    return shortcut.resolvedDisplayName();
}
