#pragma once

#include <QString>

// A seeded history for the scale benchmarks, written into a store file through the app's own
// store code (search index included):
//   standard: 95 % text with lengths log-normal around 120 B (90th percentile ≈ 2 KB, 99th
//             ≈ 60 KB, at most 2 MB), 5 % images of 50 KB–2 MB;
//   heavy:    95 % text of 50 B–100 KB spread evenly on a log scale, 5 % images;
// both with 200 tags, 20 groups (2 % of the items each) and 10 smart lists. Texts are words of
// several scripts drawn with a Zipf law; they hold no password keyword or card number. The search
// index is merged, as the app's merging leaves it after a while in use.
struct HistoryCorpus {
    enum class Kind { standard, heavy };

    // Writes the store at `path` (replacing it) with `items` items.
    static void write(const QString& path, Kind kind, int items, unsigned seed = 13);
    // `path` of a store made earlier with the same arguments, else made now. Kept under
    // `folder`, named after the arguments.
    static QString cached(const QString& folder, Kind kind, int items, unsigned seed = 13);
    // A word of the corpus vocabulary, by rank (0 is the most frequent).
    static QString word(int rank);
    static int vocabularySize();
};
