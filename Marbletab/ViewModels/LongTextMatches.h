#pragma once

#include "Platform/ObjectStore/RowSet.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

// What the history search knows of the texts too long to read on a keystroke, for one needle:
// the answers found off the main thread so far, and the searches under way for the others. A
// saved text is read from the store on its reading thread; one only in memory (not saved yet) is
// read there on a worker thread.
//
// A pass of the search (one keystroke) begins with the needle, asks answer() of each long text it
// meets, tells need() of those without one, and ends by starting the search of those, unless the
// searches under way cover them. A new needle cancels the searches under way. An answer speaks
// for the item's revision it was asked for. A store search that fails is tried once more, then
// logged and left: the next pass asks again. Main thread only.
class LongTextMatches {
public:
    // Starts a search of the long texts of the saved `rows` for `needle`: `done` gets, on the main
    // thread, the rows whose texts hold it, or nullopt when the store could not be read. Returns
    // the search's cancel function, after which `done` is not called.
    using Search = std::function<std::function<void()>(const QString& needle, std::vector<qint64> rows,
                                                       std::function<void(std::optional<platform::RowSet>)> done)>;

    LongTextMatches() = default;
    ~LongTextMatches();
    LongTextMatches(const LongTextMatches&) = delete;
    LongTextMatches& operator=(const LongTextMatches&) = delete;

    // Forgets the answers and the searches of another needle (an empty one: of every needle).
    void beginPass(const QString& needle);
    // Whether the long texts of `item` at its `revision` hold the needle; nullopt while not known.
    std::optional<bool> answer(const QUuid& item, quint32 revision) const;
    // A text this pass found no answer for: kept in the store at `row`, or, when `inMemory` is
    // given, that text itself.
    void need(const QUuid& item, quint32 revision, qint64 row, const std::optional<QString>& inMemory = std::nullopt);
    // Searches what the pass needed unless the searches under way cover it; `arrived` runs each
    // time answers come in.
    void endPass(const Search& search, std::function<void()> arrived);
    // Whether answers are still to come.
    bool isSearching() const { return cancelStored_ || cancelInMemory_; }

private:
    struct Wanted {
        quint32 revision;
        qint64 row;
        std::optional<QString> inMemory;
        bool operator==(const Wanted& other) const
        {
            return revision == other.revision && row == other.row && inMemory.has_value() == other.inMemory.has_value();
        }
    };
    using Wants = QHash<QUuid, Wanted>;

    void searchStored(Wants wants, bool isRetry);
    void searchInMemory(Wants wants);
    // Records the answers for `asked`, whose holders are `held`; they are no longer searched.
    void settle(const Wants& asked, const std::function<bool(const QUuid&, const Wanted&)>& held);
    // `asked` goes unanswered: a later pass asks again.
    void forget(const Wants& asked);
    void cancel();

    QString needle_;
    struct Answer {
        quint32 revision;
        bool holds;
    };
    QHash<QUuid, Answer> answers_;
    // What this pass needs, and what the searches under way were asked for.
    Wants needed_;
    Wants searching_;
    Search search_;
    std::function<void()> arrived_;
    std::function<void()> cancelStored_;
    std::function<void()> cancelInMemory_;
};
