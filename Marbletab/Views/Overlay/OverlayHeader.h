#pragma once

#include "Marbletab/ViewModels/OverlayFilter.h"
#include "Marbletab/Views/Overlay/SurfaceSwitcherModel.h"

#include <QWidget>

#include <vector>

class FilterSegment;
class OverlayDragRegion;
class OverlayWindowPort;
class QLineEdit;
class QToolButton;
class SurfaceSwitchView;

// The overlay's header: the drag strip along its top, the surface switcher, the search row (or
// the button that reveals it) and the type filters. It draws what it is told and reports what
// the user asks for; what is shown is OverlayRegions' and the query OverlaySearch's.
class OverlayHeader : public QWidget {
    Q_OBJECT
public:
    // What the header shows.
    struct Chrome {
        bool tabsVisible = true;
        SurfaceSwitcherModel surfaces;
        bool searchVisible = false;
        bool hasQuery = false;
        bool filterBarVisible = false;
        OverlayFilter activeFilter = OverlayFilter::all;
    };

    // A left press on the strip asks `window` to move the overlay.
    OverlayHeader(OverlayWindowPort& window, QWidget* parent);

    void render(const Chrome& chrome);
    // The query as the content holds it; the clear button shows while there is one.
    void setQuery(const QString& query);

    // Gives the shown search field the keyboard, with the cursor at the end.
    void focusSearch();
    // Takes the keyboard from the search field; whether it had it.
    bool releaseSearchFocus();
    // Whether the shown field is the window's focus widget (also while the panel is not active).
    bool isSearchFocused() const;

    SurfaceSwitchView* surfaces() const { return surfaces_; }
    QLineEdit* searchField() const { return searchField_; }
    OverlayDragRegion* dragRegion() const { return dragRegion_; }

Q_SIGNALS:
    void queryEdited(const QString& query);
    void clearRequested();
    void searchRevealRequested();
    void filterRequested(OverlayFilter filter);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    OverlayDragRegion* dragRegion_;
    SurfaceSwitchView* surfaces_;
    QToolButton* searchButton_;
    QWidget* searchRow_;
    QLineEdit* searchField_;
    QToolButton* clearButton_;
    QWidget* filterBar_;
    std::vector<FilterSegment*> segments_;
    // The colours and pixel ratio the search row was last styled in.
    QString look_;
};
