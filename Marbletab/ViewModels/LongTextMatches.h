#pragma once

#include "Platform/ObjectStore/RowSet.h"

#include <QString>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

// What the history search knows of the texts too long to read on a keystroke, for one needle:
// the answers found off the main thread so far, and the search under way for the others.
//
// A pass of the search (one keystroke) begins with the needle, asks answer() of each long text it
// meets, tells need() of those without one, and ends by starting the search of those, unless the
// search under way covers them. A new needle cancels the search under way. An answer speaks for
// the item's revision it was asked for. Main thread only.
class LongTextMatches {
public:
    // Starts a search of the long texts of `rows` for `needle`: `done` gets, on the main thread,
    // the rows whose texts hold it. Returns the search's cancel function, after which `done` is
    // not called.
    using Search = std::function<std::function<void()>(const QString& needle, std::vector<qint64> rows,
                                                       std::function<void(platform::RowSet)> done)>;

    LongTextMatches() = default;
    ~LongTextMatches();
    LongTextMatches(const LongTextMatches&) = delete;
    LongTextMatches& operator=(const LongTextMatches&) = delete;

    // Forgets the answers and the search of another needle (an empty one: of every needle).
    void beginPass(const QString& needle);
    // Whether the long texts of store row `row`, at the item's `revision`, hold the needle;
    // nullopt while not known.
    std::optional<bool> answer(qint64 row, quint32 revision) const;
    // A row this pass found no answer for.
    void need(qint64 row, quint32 revision);
    // Searches what the pass needed unless the search under way covers it; `arrived` runs once the
    // answers are in.
    void endPass(const Search& search, std::function<void()> arrived);
    // Whether answers are still to come.
    bool isSearching() const { return static_cast<bool>(cancel_); }

private:
    void cancel();

    QString needle_;
    struct Answer {
        quint32 revision;
        bool holds;
    };
    std::unordered_map<qint64, Answer> answers_;
    // What this pass needs, and what the search under way was asked for, by row.
    std::unordered_map<qint64, quint32> needed_;
    std::unordered_map<qint64, quint32> searching_;
    std::function<void()> cancel_;
};
