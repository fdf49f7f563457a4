#include "Marbletab/Persistence/HistorySearchIndex.h"

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Platform/Logging.h"
#include "Platform/ObjectStore/ModelContainer.h"
#include "Platform/ObjectStore/StoreEngine.h"
#include "Platform/ObjectStore/StoreError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>

TOVAN_LOGGING_CATEGORY(lcHistorySearchIndex, "HistorySearchIndex")

namespace {
constexpr int rowsPerSlice = 500;
// Between two slices the store is left alone at least as long as the slice held it, so that
// another process's writes (waiting in SQLite's busy handler, which sleeps between tries) and
// the user's own edits are not starved while a large history is being indexed.
constexpr qint64 minimumPauseMs = 50;
// While another program holds the store.
constexpr int lockedRetryMs = 500;

// Everything searched after the content, each part on a line of its own: line breaks keep the
// texts apart, as a needle never holds one (the index refuses it).
QString searchableTail(const ClipboardItem& item)
{
    QString tail = item.typeLabel();
    for (const QString& tag : item.tags()) {
        tail += u'\n';
        tail += tag;
    }
    tail += u'\n';
    tail += item.sourceApp().value_or(QString());
    tail += u'\n';
    tail += item.notes().value_or(QString());
    return tail;
}
} // namespace

HistorySearchIndex& HistorySearchIndex::shared()
{
    static HistorySearchIndex* instance = new HistorySearchIndex(ModelContainerProvider::shared());
    return *instance;
}

void HistorySearchIndex::addTo(platform::ModelContainer& container, qsizetype maxIndexedText)
{
    using F = ClipboardItem::Fields;
    platform::SubstringIndex::Definition definition;
    definition.entity = &ClipboardItem::entity();
    for (int field : {F::content.index, F::contentTypeRaw.index, F::tags.index, F::sourceApp.index, F::notes.index})
        definition.sourceFields |= quint64(1) << field;
    definition.text = [](const platform::PersistentModel& model) {
        return searchableText(static_cast<const ClipboardItem&>(model));
    };
    definition.textLength = [](const platform::PersistentModel& model) {
        return searchableTextLength(static_cast<const ClipboardItem&>(model));
    };
    definition.maxIndexedText = maxIndexedText;
    try {
        container.addSubstringIndex(std::move(definition));
    } catch (const platform::StoreError& error) {
        qCWarning(lcHistorySearchIndex) << "The history goes without a search index:" << error.message();
    }
}

HistorySearchIndex::HistorySearchIndex(platform::ModelContainer& container, QObject* parent)
    : QObject(parent), container_(container), index_(container.substringIndex(ClipboardItem::entity()))
{
}

QString HistorySearchIndex::searchableText(const ClipboardItem& item)
{
    return item.content() + u'\n' + searchableTail(item);
}

qsizetype HistorySearchIndex::searchableTextLength(const ClipboardItem& item)
{
    return item.contentLength() + 1 + searchableTail(item).size();
}

std::optional<platform::RowSet> HistorySearchIndex::rowsContaining(const QString& needle, std::span<const qint64> among,
                                                                   std::vector<qint64>* unsearched) const
{
    if (!index_)
        return std::nullopt;
    try {
        return index_->rowsContaining(needle, among, unsearched);
    } catch (const platform::StoreError& error) {
        qCWarning(lcHistorySearchIndex) << "Search index lookup failed:" << error.message();
        return std::nullopt;
    }
}

HistorySearchIndex::Provider HistorySearchIndex::provider()
{
    return [self = QPointer<HistorySearchIndex>(this)](const QString& needle, std::span<const qint64> among,
                                                       std::vector<qint64>* unsearched) -> std::optional<platform::RowSet> {
        return self ? self->rowsContaining(needle, among, unsearched) : std::nullopt;
    };
}

std::function<void()> HistorySearchIndex::searchLongTexts(const QString& needle, std::vector<qint64> rows,
                                                          std::function<void(std::optional<platform::RowSet>)> done)
{
    using F = ClipboardItem::Fields;
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    auto answer = [self = QPointer<HistorySearchIndex>(this), cancelled, done = std::move(done)](std::optional<platform::RowSet> found) {
            if (cancelled->load())
                return;
            // Cancelling happens on the main thread too, so it is seen there before `done` runs.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, cancelled, done, found = std::move(found)] {
                    if (self && !cancelled->load())
                        done(found);
                },
                Qt::QueuedConnection);
    };
    // The index keeps the folded texts of all but the longest items; the long content of those
    // is read from the store.
    if (index_)
        index_->findInTextsInBackground(needle, std::move(rows), {F::content.index}, cancelled, std::move(answer));
    else
        container_.engine().findInTextsInBackground(ClipboardItem::entity(), {F::content.index}, std::move(rows), needle,
                                                    cancelled, std::move(answer));
    return [cancelled] { cancelled->store(true); };
}

HistorySearchIndex::LongTextSearch HistorySearchIndex::longTextSearch()
{
    return [self = QPointer<HistorySearchIndex>(this)](const QString& needle, std::vector<qint64> rows,
                                                       std::function<void(std::optional<platform::RowSet>)> done)
               -> std::function<void()> {
        if (!self)
            return [] {};
        return self->searchLongTexts(needle, std::move(rows), std::move(done));
    };
}

bool HistorySearchIndex::isReady() const
{
    return index_ && index_->isComplete();
}

void HistorySearchIndex::buildInBackground()
{
    if (!index_ || isReady())
        return;
    QMetaObject::invokeMethod(this, &HistorySearchIndex::buildSlice, Qt::QueuedConnection);
}

void HistorySearchIndex::buildSlice()
{
    QElapsedTimer slice;
    slice.start();
    try {
        if (index_->buildStep(rowsPerSlice)) {
            Q_EMIT ready();
            return;
        }
    } catch (const platform::StoreError& error) {
        // Another program holds the store: go on once it has let go. Any other failure is tried
        // again at the next launch; until then the search reads every item.
        if (error.isBusy()) {
            QTimer::singleShot(lockedRetryMs, this, &HistorySearchIndex::buildSlice);
        } else {
            qCWarning(lcHistorySearchIndex) << "Could not index the history:" << error.message();
        }
        return;
    }
    QTimer::singleShot(std::max(slice.elapsed(), minimumPauseMs), this, &HistorySearchIndex::buildSlice);
}
