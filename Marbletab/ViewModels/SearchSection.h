#pragma once

#include "Marbletab/Models/ClipboardItem.h"

#include <QString>

#include <memory>
#include <vector>

// One section of an everywhere search: History, a group or a smart list, with its matching rows
// in display order. Identified by `id`: "history", "group-<UUID>" or "list-<UUID>" (upper case).
struct SearchSection {
    QString id;
    QString title;
    QString icon; // a stored symbol name
    std::vector<std::shared_ptr<ClipboardItem>> items;
};
