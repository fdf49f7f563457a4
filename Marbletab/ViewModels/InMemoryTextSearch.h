#pragma once

#include <QString>

#include <functional>
#include <vector>

// Searches texts held in memory (items not saved yet) for a needle on a worker thread, by the
// rule of platform::containsIgnoringCase(), a piece at a time so that a cancelled search stops within a
// millisecond or so. The texts are shared, not copied.
class InMemoryTextSearch {
public:
    // `done` runs on the main thread with, for each text, whether it holds `needle`. Calling the
    // returned function (on the main thread) cancels the search: `done` is not called then.
    static std::function<void()> start(const QString& needle, std::vector<QString> texts,
                                       std::function<void(std::vector<bool>)> done);

    // Whether `text` holds `needle`, read in pieces; false as soon as `cancelled` returns true.
    static bool holds(QStringView text, QStringView needle, const std::function<bool()>& cancelled);
};
