#pragma once

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/ViewModels/HistoryFacts.h"
#include "Marbletab/ViewModels/ItemHold.h"
#include "Marbletab/ViewModels/LaterRelease.h"
#include "Marbletab/ViewModels/ListEdit.h"
#include "Marbletab/ViewModels/RowFilter.h"
#include "Marbletab/ViewModels/SearchSection.h"

#include <QObject>

#include <memory>
#include <optional>
#include <span>
#include <vector>

// The lists the overlay shows, made from rows of the mirrored list: the listed items with their
// copy times, `isSearchActive` and `didWidenSearch`, and a search's sections as stretches of the
// item list. A publication never changes what was published before, with one exception: when a
// list without sections follows one without sections and only a few items came, went or moved,
// the item list is edited in place and listEdit() says how.
class ListPublisher : public QObject {
    Q_OBJECT

public:
    using ItemList = std::vector<std::shared_ptr<ClipboardItem>>;
    using SharedItemList = std::shared_ptr<const ItemList>;

    // What a run listed, by the revision of the facts its rows point into.
    struct Listing {
        quint64 factsRevision = 0;
        bool sectioned = false;
        std::vector<RowSection> sections;
        friend bool operator==(const Listing&, const Listing&) = default;
    };

    using QObject::QObject;

    // Publishes the lists of `listing` over `items` and their `entries`, or keeps the published
    // ones when they hold the same rows.
    void publish(Listing listing, const ItemList& items, std::span<const HistoryFacts::Entry> entries);
    // The next publish() makes new lists even for the same rows: items changed in place.
    void forgetListing() { published_.reset(); }

    const SharedItemList& items() const { return items_; }
    const SharedSearchSections& sections() const { return sections_; }
    const std::vector<qint64>& copiedAt() const { return copiedAt_; }
    quint64 publication() const { return publication_; }
    const ListEdit* listEdit() const { return listEdit_ ? &*listEdit_ : nullptr; }
    bool isSearchActive() const { return isSearchActive_; }
    bool didWidenSearch() const { return didWidenSearch_; }

    // The items of `sections` in one list, with their copy times into `copiedAt` when given; a
    // list of a good part of the history counts its items on `hold` when given.
    static std::shared_ptr<ItemList> listItems(const ItemList& items, std::span<const HistoryFacts::Entry> entries,
                                               const std::vector<RowSection>& sections, std::vector<qint64>* copiedAt,
                                               ItemHold* hold = nullptr);
    // The sections as stretches of `listed`, which lists their items in order.
    static std::vector<SearchSection> sectionsOver(const SharedItemList& listed, const std::vector<RowSection>& sections);

Q_SIGNALS:
    // Before any published field is assigned (also when the value stays the same).
    void willChange();
    // After a publish() assigned all its outputs.
    void published();

private:
    // Edits the published item list into the one of `listing` when that is a small change of a
    // list no section shares; whether it did.
    bool editInPlace(const Listing& listing, const ItemList& items, std::span<const HistoryFacts::Entry> entries);

    quint64 publication_ = 0;
    std::optional<Listing> published_;
    SharedItemList items_ = std::make_shared<const ItemList>();
    // The same list while no published section shares it: the one list editInPlace() may change.
    std::shared_ptr<ItemList> editableItems_;
    std::optional<ListEdit> listEdit_;
    SharedSearchSections sections_ = noSearchSections();
    // What long lists count their items on.
    ItemHold hold_;
    // The lists a publication replaced, dropped once the rows that replace them are painted.
    LaterRelease replaced_;
    std::vector<qint64> copiedAt_;
    bool isSearchActive_ = false;
    bool didWidenSearch_ = false;
};
