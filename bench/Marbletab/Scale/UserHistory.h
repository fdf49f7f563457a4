#pragma once

#include <QString>
#include <QStringList>

// A year of a user's copies, seeded, as the files a user brings to a new install: the legacy
// history file ("clipboard_items.json", which the app migrates at its first launch) or a JSON
// export (which the app imports). Newest first, timestamps spread over the last 365 days:
//   70 % prose of 20 B–5 KB (spread evenly on a log scale), 12 % links, 10 % code of
//   100 B–3 KB, 7.7 % short bits (numbers, mail addresses, colours), 0.3 % screenshots (PNG);
// tags on one item in 20, source applications, a few used again.
struct UserHistory {
    struct Facts {
        qint64 textBytes = 0;  // UTF-8 bytes of every item's content
        qint64 imageBytes = 0; // PNG bytes of the images
    };
    enum class Form { legacyHistory, exportFile };

    // `path` of the file made earlier with the same arguments, else made now; kept under `folder`.
    static QString cached(const QString& folder, Form form, int items, unsigned seed = 17);
    // What the file made with these arguments holds; read from a note kept beside it.
    static Facts facts(const QString& file);

    // Where the histories are kept: $TOVAN_BENCH_CORPUS, else "bench-corpus" in the working folder.
    static QString corpusFolder();
    // `count` words of five lower-case Latin letters a user would type to find something in such a
    // history: heads of the vocabulary's words, frequent to rare.
    static QStringList queryWords(int count);
};
