#pragma once

#include <QString>

#include <optional>

// What a commit put on the clipboard: how many of the selected items were written, whether an
// automatic paste may follow (the caller also needs its own setting), and a remark for the toast.
struct PastePreparation {
    int preparedCount = 0;
    int selectedCount = 0;
    bool shouldPaste = false;
    std::optional<QString> detail;

    friend bool operator==(const PastePreparation&, const PastePreparation&) = default;
};
