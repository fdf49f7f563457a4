#pragma once

#include "Marbletab/ViewModels/OverlayFilter.h"

#include <QObject>

class ClipboardViewModel;
class FooterView;
class OverlayHeader;
class OverlaySearch;
class OverlaySettings;
class PanelFloatingLayer;
class QWidget;
struct ContentViewDependencies;

// Which of the overlay's regions show, and their drawing: the tabs, the search field, the filter
// bar and the footer as the settings have them, the filter bar revealed for the rest of a showing
// by choosing a filter where the settings hide it (the search field's reveal is OverlaySearch's),
// and the pickers the tabs open.
class OverlayRegions : public QObject {
    Q_OBJECT
public:
    // Draws `header`, the two dividers and whether `footer` shows, in the theme of `host`.
    OverlayRegions(OverlaySearch& search, ClipboardViewModel& viewModel, OverlaySettings& settings,
                   const ContentViewDependencies& dependencies, QWidget& host, OverlayHeader& header,
                   QWidget& headerDivider, QWidget& footerDivider, FooterView& footer, PanelFloatingLayer& floating);

    bool filterBarIsVisible() const;
    bool isToolbarVisible() const;

    // Draws the regions as they are now.
    void refresh();
    // Filters the list by type, with the filter bar shown for the rest of the showing.
    void selectFilter(OverlayFilter filter);
    // Hides every region while any shows, else shows them all, for the rest of the showing or
    // longer (as the settings keep it); the reveals give way. The caller redraws.
    void toggleAll();
    // A showing begins: no reveal.
    void resetForShowing() { filterRevealed_ = false; }

Q_SIGNALS:
    // The search field was hidden: typing would go on unseen, so its query goes.
    void searchHidden();
    // Drawn again: the header's or the footer's height may have changed.
    void refreshed();

private:
    OverlaySearch& search_;
    ClipboardViewModel& viewModel_;
    OverlaySettings& settings_;
    const ContentViewDependencies& d_;
    QWidget& host_;
    OverlayHeader& header_;
    QWidget& headerDivider_;
    QWidget& footerDivider_;
    FooterView& footer_;
    PanelFloatingLayer& floating_;

    bool filterRevealed_ = false;
    // Whether the search field was shown at the last refresh: hiding it clears the query.
    bool searchWasVisible_ = false;
};
