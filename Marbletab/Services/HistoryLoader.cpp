#include "Marbletab/Services/HistoryLoader.h"

#include "Marbletab/Persistence/StorageManager.h"
#include "Marbletab/Services/HistoryList.h"
#include "Platform/Logging.h"

#include <QElapsedTimer>

TOVAN_LOGGING_CATEGORY(lcHistoryLoader, "ClipboardManager")

namespace {
// The first slice is what a launch waits for. Later turns read batches of rows until their share
// of time is spent: a fixed slice of 10 000 rows took 30-50 ms on a busy machine.
constexpr size_t firstSliceRows = 2000;
constexpr size_t batchRows = 500;
constexpr qint64 turnMs = 8;
}

HistoryLoader::HistoryLoader(StorageManager& storage, HistoryList& list, std::function<bool()> isDemoActive,
                             QObject* parent)
    : QObject(parent), storage_(storage), list_(list), isDemoActive_(std::move(isDemoActive))
{
}

void HistoryLoader::load()
{
    if (isDemoActive_())
        return;
    const bool wasLoading = !loaded_;
    pendingRows_.clear();
    auto rows = storage_.loadItems();
    loaded_ = rows.has_value();
    if (!rows)
        return; // an unread history is not an empty one
    list_.replace(HistoryList::ItemList(std::make_move_iterator(rows->begin()), std::make_move_iterator(rows->end())));
    if (wasLoading)
        Q_EMIT loaded();
}

void HistoryLoader::loadInSlices()
{
    if (isDemoActive_())
        return;
    std::optional<std::vector<qint64>> rows = storage_.historyRowOrder();
    if (!rows) {
        loaded_ = false;
        return; // an unread history is not an empty one
    }
    if (rows->size() <= firstSliceRows) {
        load();
        return;
    }
    loaded_ = false;
    pendingRows_ = std::move(*rows);
    nextPendingRow_ = 0;
    list_.replace({});
    loadNextSlice();
}

void HistoryLoader::loadNextSlice()
{
    if (pendingRows_.empty())
        return;
    if (isDemoActive_()) {
        // Demo mode shows its own list; leaving it reloads the history whole.
        pendingRows_.clear();
        return;
    }
    const bool first = nextPendingRow_ == 0;
    std::vector<std::shared_ptr<ClipboardItem>> items;
    QElapsedTimer turn;
    turn.start();
    do {
        const size_t count = std::min(first ? firstSliceRows : batchRows, pendingRows_.size() - nextPendingRow_);
        const auto from = pendingRows_.begin() + qsizetype(nextPendingRow_);
        auto rows = storage_.itemsOfRows(std::vector<qint64>(from, from + qsizetype(count)));
        if (!rows) {
            // The list stays partial and is not taken for the whole history.
            qCWarning(lcHistoryLoader) << "Loading the history stopped: a slice could not be read";
            pendingRows_.clear();
            return;
        }
        nextPendingRow_ += count;
        if (items.empty())
            items = std::move(*rows);
        else
            items.insert(items.end(), std::make_move_iterator(rows->begin()), std::make_move_iterator(rows->end()));
    } while (!first && nextPendingRow_ < pendingRows_.size() && turn.elapsed() < turnMs);
    const bool done = nextPendingRow_ >= pendingRows_.size();
    if (done) {
        pendingRows_.clear();
        loaded_ = true;
    }
    list_.append(std::move(items));
    if (done)
        Q_EMIT loaded();
    else
        QMetaObject::invokeMethod(this, &HistoryLoader::loadNextSlice, Qt::QueuedConnection);
}
