#include "Marbletab/ViewModels/InMemoryTextSearch.h"

#include "Platform/CaseFolding.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <atomic>
#include <memory>

bool InMemoryTextSearch::holds(QStringView text, QStringView needle, const std::function<bool()>& cancelled)
{
    // About a millisecond of comparing per piece. The rule folds unit by unit, so a match lies
    // within one piece and the next `needle` units: pieces overlap by that much.
    constexpr qsizetype pieceUnits = 512 * 1024;
    const qsizetype overlap = needle.size();
    for (qsizetype from = 0; from < text.size(); from += pieceUnits) {
        if (cancelled())
            return false;
        if (platform::containsIgnoringCase(text.mid(from, pieceUnits + overlap), needle))
            return true;
    }
    return needle.isEmpty();
}

std::function<void()> InMemoryTextSearch::start(const QString& needle, std::vector<QString> texts,
                                                std::function<void(std::vector<bool>)> done)
{
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    QThreadPool::globalInstance()->start([needle, texts = std::move(texts), cancelled, done = std::move(done)] {
        const auto isCancelled = [&] { return cancelled->load(); };
        std::vector<bool> held;
        held.reserve(texts.size());
        for (const QString& text : texts)
            held.push_back(holds(text, needle, isCancelled));
        if (isCancelled())
            return;
        // Cancelling happens on the main thread too, so it is seen there before `done` runs.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [cancelled, done, held = std::move(held)] {
                if (!cancelled->load())
                    done(held);
            },
            Qt::QueuedConnection);
    });
    return [cancelled] { cancelled->store(true); };
}
