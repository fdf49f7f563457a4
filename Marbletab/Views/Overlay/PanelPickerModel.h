#pragma once

#include "Marbletab/Models/ClipboardCollection.h"
#include "Marbletab/Models/SmartList.h"

#include <QMargins>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The contents of the in-panel group picker and smart-list picker: a body of rows, one per
// group or list the overlay can switch to, and a footer of rows that open the library windows.
// No row marks the surface shown, and none shows a count.
struct PanelPickerModel {
    struct Row {
        enum class Kind { row, divider, note };
        enum class Action { none, showGroup, showSmartList, manageGroups, manageSmartLists };
        Kind kind = Kind::divider;
        Action action = Action::none;
        // Shown as written (never looked up for translation), except the note.
        QString title;
        QString symbol;
        std::shared_ptr<ClipboardCollection> group;
        std::shared_ptr<SmartList> list;
        // False for a footer row whose window is not there to open.
        bool enabled = true;
    };

    std::vector<Row> body;
    std::vector<Row> footer;
    QMargins bodyInsets;
    QMargins footerInsets;
    int minimumWidth = 0;

    static PanelPickerModel groups(const std::shared_ptr<ClipboardCollection>& savedGroup,
                                   const std::vector<std::shared_ptr<ClipboardCollection>>& namedGroups);
    static PanelPickerModel lists(const std::vector<std::shared_ptr<SmartList>>& smartLists,
                                  const std::optional<QString>& frontmostAppContext);

    // The footer's rows enabled or not, as their window can be opened or not.
    PanelPickerModel withFooterEnabled(bool enabled) const;
};
