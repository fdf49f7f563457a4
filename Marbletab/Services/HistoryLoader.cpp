#include "Marbletab/Services/HistoryLoader.h"

#include "Marbletab/Persistence/StorageManager.h"
#include "Marbletab/Services/HistoryList.h"
#include "Platform/Logging.h"

TOVAN_LOGGING_CATEGORY(lcHistoryLoader, "ClipboardManager")

namespace {
// The first slice is what a launch waits for; later slices are sized for a short turn each.
constexpr size_t firstSliceRows = 2000;
constexpr size_t sliceRows = 10000;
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
    const size_t count = std::min(nextPendingRow_ == 0 ? firstSliceRows : sliceRows, pendingRows_.size() - nextPendingRow_);
    const auto first = pendingRows_.begin() + qsizetype(nextPendingRow_);
    const std::vector<qint64> slice(first, first + qsizetype(count));
    nextPendingRow_ += count;
    auto rows = storage_.itemsOfRows(slice);
    if (!rows) {
        // The list stays partial and is not taken for the whole history.
        qCWarning(lcHistoryLoader) << "Loading the history stopped: a slice could not be read";
        pendingRows_.clear();
        return;
    }
    const bool done = nextPendingRow_ >= pendingRows_.size();
    if (done) {
        pendingRows_.clear();
        loaded_ = true;
    }
    list_.append(std::move(*rows));
    if (done)
        Q_EMIT loaded();
    else
        QMetaObject::invokeMethod(this, &HistoryLoader::loadNextSlice, Qt::QueuedConnection);
}
