#include "Marbletab/ViewModels/ListPublisher.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>
#include <numeric>
#include <utility>

namespace {

size_t rowCount(const std::vector<RowSection>& sections)
{
    return std::accumulate(sections.begin(), sections.end(), size_t(0),
                           [](size_t sum, const RowSection& section) { return sum + section.rows.size(); });
}

// Whether two lists of sections list the same rows in the same order, however sectioned.
bool listSameRows(const std::vector<RowSection>& a, const std::vector<RowSection>& b)
{
    if (rowCount(a) != rowCount(b))
        return false;
    size_t sectionB = 0;
    size_t rowB = 0;
    for (const RowSection& section : a) {
        for (const quint32 row : section.rows) {
            while (rowB == b[sectionB].rows.size()) {
                ++sectionB;
                rowB = 0;
            }
            if (b[sectionB].rows[rowB++] != row)
                return false;
        }
    }
    return true;
}

// The memory of the last list released, for the next one: a list of most of a long history is
// over a megabyte, which the allocator would map afresh for each list and the kernel fault in page
// by page. Lists are made and dropped on the main thread; one dropped elsewhere is freed.
std::unique_ptr<ListPublisher::ItemList>& spareList()
{
    static std::unique_ptr<ListPublisher::ItemList> spare;
    return spare;
}

ListPublisher::ItemList* takeList()
{
    return spareList() ? spareList().release() : new ListPublisher::ItemList;
}

// A published list's deleter: drops its items, their counts asked for ahead unless they are
// counted on a hold, and keeps the list's memory for the next one.
struct ReleaseListed {
    bool held = false;

    void operator()(ListPublisher::ItemList* listed) const
    {
        for (size_t i = 0; i < listed->size(); ++i) {
            if (!held && i + ItemHold::lookAhead < listed->size())
                ItemHold::prefetchCount((*listed)[i + ItemHold::lookAhead].get());
            (*listed)[i].reset();
        }
        listed->clear();
        if (!spareList() && QCoreApplication::instance()
            && QThread::currentThread() == QCoreApplication::instance()->thread())
            spareList().reset(listed);
        else
            delete listed;
    }
};

} // namespace

std::shared_ptr<ListPublisher::ItemList> ListPublisher::listItems(const ItemList& items,
                                                                  std::span<const HistoryFacts::Entry> entries,
                                                                  const std::vector<RowSection>& sections,
                                                                  std::vector<qint64>* copiedAt, ItemHold* hold)
{
    const size_t count = rowCount(sections);
    const bool held = hold && ItemHold::pays(count, items.size());
    std::shared_ptr<ItemList> listed(takeList(), ReleaseListed{held});
    // Room for a tenth more, for the captures a list edited in place takes in.
    listed->reserve(count + count / 10);
    if (copiedAt) {
        copiedAt->clear();
        copiedAt->reserve(listed->capacity());
    }
    std::vector<quint32> rows;
    rows.reserve(count);
    for (const RowSection& section : sections)
        rows.insert(rows.end(), section.rows.begin(), section.rows.end());
    if (held) {
        const std::shared_ptr<const ItemList>& holding = hold->of(items, rows);
        for (const quint32 row : rows)
            listed->push_back(ItemHold::held(holding, items, row));
    } else {
        for (size_t i = 0; i < rows.size(); ++i) {
            if (i + ItemHold::lookAhead < rows.size())
                ItemHold::prefetchCount(items[rows[i + ItemHold::lookAhead]].get());
            listed->push_back(items[rows[i]]);
        }
    }
    if (copiedAt)
        for (const quint32 row : rows)
            copiedAt->push_back(entries[row].timestamp);
    return listed;
}

std::vector<SearchSection> ListPublisher::sectionsOver(const SharedItemList& listed,
                                                       const std::vector<RowSection>& sections)
{
    std::vector<SearchSection> published;
    published.reserve(sections.size());
    size_t offset = 0;
    for (const RowSection& section : sections) {
        published.emplace_back(section.id, section.title, section.icon, listed, offset, section.rows.size());
        offset += section.rows.size();
    }
    return published;
}

void ListPublisher::publish(Listing listing, const ItemList& items, std::span<const HistoryFacts::Entry> entries)
{
    const bool searching = listing.sectioned;
    Q_EMIT willChange();
    isSearchActive_ = searching;
    Q_EMIT willChange();
    didWidenSearch_ = searching;
    // The same rows keep the lists published for them, and whoever shows them keeps its own.
    if (published_ != listing) {
        ++publication_;
        listEdit_.reset();
        replaced_.keep(items_);
        replaced_.keep(sections_);
        // Listing each item costs a reference count of its own: the same items in the same order
        // keep their list, sectioned anew (the History listed by a search every item matches),
        // and a list changed by a few items is edited.
        if (!published_ || published_->factsRevision != listing.factsRevision
            || !listSameRows(published_->sections, listing.sections)) {
            Q_EMIT willChange();
            if (!editInPlace(listing, items, entries)) {
                editableItems_ = listItems(items, entries, listing.sections, &copiedAt_, &hold_);
                items_ = editableItems_;
            }
        }
        // Sections are stretches of the list: once they share it, it is never edited.
        if (searching)
            editableItems_.reset();
        Q_EMIT willChange();
        sections_ = searching
                        ? std::make_shared<const std::vector<SearchSection>>(sectionsOver(items_, listing.sections))
                        : noSearchSections();
        published_ = std::move(listing);
    }
    Q_EMIT published();
}

bool ListPublisher::editInPlace(const Listing& listing, const ItemList& items,
                                std::span<const HistoryFacts::Entry> entries)
{
    // Past a few hundred steps, listing afresh costs about as much.
    constexpr size_t stepLimit = 256;
    if (listing.sectioned || !published_ || published_->sectioned || !editableItems_ || editableItems_ != items_
        || listing.sections.size() != 1)
        return false;
    const std::vector<quint32>& listed = listing.sections.front().rows;
    std::optional<ListEdit> edit = ListEdit::between(*editableItems_, listed, items, stepLimit);
    if (!edit)
        return false;
    // An item dropped from a list counted on a hold would live on in the hold: such a list is
    // listed afresh, on a hold taken again without it.
    if (const auto* release = std::get_deleter<ReleaseListed>(editableItems_);
        release && release->held && edit->dropsItems(*editableItems_, listed, items))
        return false;
    edit->apply(*editableItems_, [&](size_t position) { return items[listed[position]]; });
    edit->apply(copiedAt_, [&](size_t position) { return entries[listed[position]].timestamp; });
    listEdit_ = std::move(edit);
    return true;
}
