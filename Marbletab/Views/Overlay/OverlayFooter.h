#pragma once

#include <QObject>

class ActionBarView;
class ClipboardViewModel;
class FooterView;
class OverlayCommands;
class OverlayMenus;
class OverlaySettings;
class PanelFloatingLayer;
class QWidget;
struct ContentViewDependencies;

// The overlay's footer at work: its counters and the action bar's buttons as the view model and
// the settings have them, what each button does, the count card while the pointer rests on the
// count, and the More menu from the footer and the action bar.
class OverlayFooter : public QObject {
    Q_OBJECT
public:
    // `view` is the footer in `host`, which shows it; the action bar is made here.
    OverlayFooter(FooterView& view, QWidget& host, ClipboardViewModel& viewModel, const OverlaySettings& settings,
                  const ContentViewDependencies& dependencies, OverlayCommands& commands, OverlayMenus& menus,
                  PanelFloatingLayer& floating);

    // Re-reads the counters and the buttons (not while the footer is hidden in a shown overlay).
    void refresh();

private:
    void setCountCardShown(bool shown);

    FooterView& view_;
    QWidget& host_;
    ClipboardViewModel& viewModel_;
    const OverlaySettings& settings_;
    const ContentViewDependencies& d_;
    PanelFloatingLayer& floating_;
    ActionBarView* actionBar_;
};
