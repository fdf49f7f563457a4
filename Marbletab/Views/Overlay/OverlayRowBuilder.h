#pragma once

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Views/Rows/RowAppearance.h"

#include <QMetaType>
#include <QSet>
#include <QString>
#include <QUuid>

// Everything a history row is drawn with besides its item and the theme.
struct OverlayRowInputs {
    bool isSelected = false;
    qreal maxImageHeight = 150;
    qreal imageWidth = 324;
    RowAppearance appearance;
    QSet<QString> activeTags;
    int rowNumber = 1;
    bool showRowNumber = false;

    friend bool operator==(const OverlayRowInputs&, const OverlayRowInputs&) = default;
};
Q_DECLARE_METATYPE(OverlayRowInputs)

// The overlay's state and settings that the rows depend on, as the root view holds them.
struct OverlayRowContext {
    QSet<QUuid> multiSelection;
    int selectedIndex = 0;
    RowAppearance appearance;
    // The lower-cased "#" tags of the search text.
    QSet<QString> activeTags;
    // Ctrl is held.
    bool badgesArmed = false;
    bool listReversed = false;

    friend bool operator==(const OverlayRowContext&, const OverlayRowContext&) = default;
};

// Works out a row's inputs from its global index (its position in the displayed items), its item,
// the overlay's state and the list's width (held still during a live resize).
struct OverlayRowBuilder {
    static OverlayRowInputs inputs(const OverlayRowContext& context, qreal listWidth, int index, int displayCount,
                                   const ClipboardItem& item);

    // The 1-based position in the view model's order, whichever way the list is drawn.
    static int rowNumber(int index, int displayCount, bool listReversed);
    static qreal imageWidth(qreal listWidth);
    // The search text's tag tokens, as the rows highlight them.
    static QSet<QString> activeTags(const QString& searchText);
};
