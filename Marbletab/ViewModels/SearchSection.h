#pragma once

#include "Marbletab/Models/ClipboardItem.h"

#include <QString>

#include <memory>
#include <span>
#include <vector>

// One section of an everywhere search: History, a group or a smart list, with its matching rows
// in display order. Identified by `id`: "history", "group-<UUID>" or "list-<UUID>" (upper case).
// The sections of one search share a single list of their rows, each a stretch of it, so the
// search publishes every listed item once.
struct SearchSection {
    using ItemPtr = std::shared_ptr<ClipboardItem>;
    using ItemList = std::vector<ItemPtr>;

    SearchSection(QString id, QString title, QString icon, ItemList items)
        : SearchSection(std::move(id), std::move(title), std::move(icon),
                        std::make_shared<const ItemList>(std::move(items)), 0, 0)
    {
        count_ = rows_->size();
    }
    SearchSection(QString id, QString title, QString icon, std::shared_ptr<const ItemList> rows, size_t offset,
                  size_t count)
        : id(std::move(id)), title(std::move(title)), icon(std::move(icon)), rows_(std::move(rows)),
          offset_(offset), count_(count)
    {
    }

    std::span<const ItemPtr> items() const { return std::span<const ItemPtr>(*rows_).subspan(offset_, count_); }
    // The list this section is a stretch of.
    const std::shared_ptr<const ItemList>& sharedRows() const { return rows_; }

    QString id;
    QString title;
    QString icon; // a stored symbol name

private:
    std::shared_ptr<const ItemList> rows_;
    size_t offset_;
    size_t count_;
};

// The published sections of a search, shared by whoever shows them.
using SharedSearchSections = std::shared_ptr<const std::vector<SearchSection>>;

// One shared empty list of sections, for every list that has none.
inline const SharedSearchSections& noSearchSections()
{
    static const SharedSearchSections none = std::make_shared<const std::vector<SearchSection>>();
    return none;
}
