/*
 * Runs the paste queue as a chain of callbacks. emitNext() writes the first pending entry to the
 * pasteboard and pastes once the write reports back; pasteWritten() then marks the entry handled
 * and schedules an optional Return and a settling delay, after which an emptied queue closes
 * itself. Two flags, writing and emitting, keep a second paste from starting meanwhile. The queue
 * may be stopped or replaced between callbacks, so they compare the generation they captured with
 * the current one before they paste, press Return or close the queue. Edits to pending entries go
 * through mutatePending().
 */
#include "Marbletab/Services/PasteQueueManager.h"

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/Services/QueueSplitter.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

PasteQueueManager::Dependencies PasteQueueManager::Dependencies::live()
{
    Dependencies d;
    // Looked up at each call, so the clipboard manager is made only when the queue needs it.
    d.item = [](const QUuid& id) { return ClipboardManager::shared().item(id); };
    d.recordUse = [](const QList<std::shared_ptr<ClipboardItem>>& items) {
        ClipboardManager::shared().recordUse(std::vector<std::shared_ptr<ClipboardItem>>(items.begin(), items.end()));
    };
    d.write = [](const std::shared_ptr<ClipboardItem>& item, std::function<void(ClipboardManager::WriteResult)> done) {
        ClipboardManager::shared().write(item, std::move(done));
    };
    d.writeOutgoingText = [](const QString& text) { ClipboardManager::shared().writeOutgoingText(text); };
    d.schedule = [](double seconds, std::function<void()> block) {
        // The timer is tied to the application object, not to the queue, so a block passed in has
        // to check for itself that the queue still exists.
        QTimer::singleShot(static_cast<int>(std::lround(seconds * 1000)), QCoreApplication::instance(),
                           std::move(block));
    };
    d.showPanel = [] {};
    d.hidePanel = [] {};
    return d;
}

PasteQueueManager& PasteQueueManager::shared()
{
    static auto* manager = new PasteQueueManager(Dependencies::live(), platform::UserDefaults::standard());
    return *manager;
}

PasteQueueManager::PasteQueueManager(Dependencies dependencies, platform::UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , deps_(std::move(dependencies))
    , defaults_(defaults)
    , isExpanded_(SettingsKeys::pasteQueueExpanded.read(defaults))
{
}

void PasteQueueManager::setReversed(bool value)
{
    isReversed_ = value;
    publish();
}

void PasteQueueManager::setSendAfterEach(bool value)
{
    sendAfterEach_ = value;
    publish();
}

void PasteQueueManager::setKeyboardModeActive(bool value)
{
    keyboardModeActive_ = value;
    publish();
}

void PasteQueueManager::setExpanded(bool value)
{
    isExpanded_ = value;
    SettingsKeys::pasteQueueExpanded.write(defaults_, value);
    publish();
}

void PasteQueueManager::setLastRefusal(std::optional<AutoPasteService::Refusal> refusal)
{
    lastRefusal_ = refusal;
    publish();
}

void PasteQueueManager::setEmitting(bool value)
{
    isEmitting_ = value;
    publish();
}

void PasteQueueManager::setWriting(bool value)
{
    isWriting_ = value;
    publish();
}

// The flag changes only how entries_ is read, not how it is stored, so toggling it twice gives the
// same order back.
QList<QueueEntry> PasteQueueManager::ordered() const
{
    // Built backwards rather than reversed in place: swapping entries moves their variants, which
    // GCC 12 at -O2 takes for reads of uninitialised memory.
    return isReversed_ ? QList<QueueEntry>(entries_.crbegin(), entries_.crend()) : entries_;
}

// Filters by id after ordering: of A, B, C with A handled this gives B, C, and C, B once reversed.
QList<QueueEntry> PasteQueueManager::pending() const
{
    QList<QueueEntry> result;
    for (const QueueEntry& entry : ordered())
        if (!handled_.contains(entry.id))
            result.append(entry);
    return result;
}

std::optional<QString> PasteQueueManager::nextPreview() const
{
    const QList<QueueEntry> rest = pending();
    if (rest.isEmpty())
        return std::nullopt;
    return rest.first().preview;
}

void PasteQueueManager::append(QList<QueueEntry> newEntries)
{
    if (!isActive_) {
        // A new queue: earlier follow-ups must not touch it.
        ++generation_;
        entries_.clear();
        handled_.clear();
        cursor_ = 0;
    }
    entries_.append(std::move(newEntries));
    publish();
    if (!isActive_) {
        // The defaults are read only when a queue starts; adding to an open queue leaves the
        // options as the user set them.
        setSendAfterEach(SettingsKeys::pasteQueueSendAfterEachDefault.read(defaults_));
        setReversed(SettingsKeys::pasteQueueReverseDefault.read(defaults_));
        isActive_ = true;
        publish();
    }
    // Called for additions to an open queue as well, so the panel can fit the new entries.
    deps_.showPanel();
}

void PasteQueueManager::enqueue(const QList<std::shared_ptr<ClipboardItem>>& items)
{
    QList<QueueEntry> newEntries;
    for (const auto& item : items)
        if (item)
            newEntries.append(QueueEntry{QUuid::createUuid(), QueueEntry::Item{item->id()}, QueueEntry::previewFor(*item)});
    // Keeps an empty list, or one of null items only, from opening a queue with nothing in it.
    if (newEntries.isEmpty())
        return;
    append(std::move(newEntries));
}

void PasteQueueManager::splitAndEnqueue(const std::shared_ptr<ClipboardItem>& item, const QString& separator, bool trim)
{
    if (!item)
        return;
    const QStringList fragments = QueueSplitter::fragments(item->content(), separator, trim);
    if (fragments.isEmpty())
        return;
    QList<QueueEntry> newEntries;
    for (const QString& fragment : fragments)
        newEntries.append(QueueEntry{QUuid::createUuid(), fragment, QueueEntry::previewFor(fragment)});
    // One use per split, whatever the number of fragments; pasting them records nothing.
    deps_.recordUse({item});
    append(std::move(newEntries));
}

void PasteQueueManager::markHandled(const QUuid& entryID)
{
    handled_.insert(entryID);
    // Taken from the set's size rather than counted up, so marking the same entry twice does not
    // move it.
    cursor_ = static_cast<int>(handled_.size());
    publish();
}

bool PasteQueueManager::emitNext(PasteFunction paste, ReturnFunction pressReturn)
{
    const QList<QueueEntry> rest = pending();
    if (rest.isEmpty() || isEmitting_ || isWriting_)
        return false;
    const QueueEntry entry = rest.first();

    if (!paste)
        paste = [] { return AutoPasteService::pasteTargeted(AutoPasteService::Dependencies::live()); };
    if (!pressReturn)
        pressReturn = [](const AutoPasteService::Target& target) {
            return AutoPasteService::pressReturn(target, AutoPasteService::Dependencies::live());
        };

    // Set before the write starts, because a text entry calls back before writeToPasteboard()
    // returns, and the callback clears the flag.
    setWriting(true);
    const quint64 generation = generation_;
    // Shared because the callback may run during the call below or long after this function has
    // returned. In the first case its result is there to return; in the second this function has
    // already answered false, and the callback sets a flag nobody reads any more.
    const auto posted = std::make_shared<bool>(false);
    QPointer<PasteQueueManager> self(this);
    writeToPasteboard(entry, [self, generation, entry, paste, pressReturn, posted](ClipboardManager::WriteResult written) {
        if (!self)
            return;
        // Comes before the checks, so a paste that is dropped still frees the queue for the next
        // step.
        self->setWriting(false);
        // A queue stopped or replaced, or an entry skipped or removed, while the item was
        // prepared pastes nothing.
        const QList<QueueEntry> rest = self->pending();
        // Reversing the order during the write also drops the paste if another entry now comes
        // first; the written entry stays pending.
        const bool stillNext = !rest.isEmpty() && rest.first().id == entry.id;
        if (self->generation_ == generation && stillNext)
            *posted = self->pasteWritten(entry, written, paste, pressReturn);
    });
    return *posted;
}

bool PasteQueueManager::pasteWritten(const QueueEntry& entry, ClipboardManager::WriteResult written,
                                     const PasteFunction& paste, const ReturnFunction& pressReturn)
{
    // The entry is not marked and no refusal is set, so the next step tries it again.
    if (written == ClipboardManager::WriteResult::superseded)
        return false;
    // A refused write counts as handled, so the queue moves past an entry whose source cannot be
    // used. The queue is not stopped here even after its last entry, as stop() would clear the
    // refusal.
    if (ClipboardWriter::isRefusal(written)) {
        // The writer found out why on its worker; the entry's file is not looked at here.
        setLastRefusal(written == ClipboardManager::WriteResult::volumeOffline
                           ? AutoPasteService::Refusal::sourceVolumeOffline
                           : AutoPasteService::Refusal::staleSource);
        markHandled(entry.id);
        return false;
    }

    const AutoPasteService::TargetedPasteOutcome outcome = paste();
    // Unlike a refused write, a refused paste leaves the entry pending, so the same entry is tried
    // again next time.
    if (const auto* refusal = outcome.refusal()) {
        setLastRefusal(*refusal);
        return false;
    }
    const AutoPasteService::Target target = *outcome.postedTarget();
    setLastRefusal(std::nullopt);
    // Stays set until the settling step below; until then emitNext() returns false and
    // mutatePending() ignores edits.
    setEmitting(true);
    if (const QUuid* itemID = entry.itemID())
        if (auto item = deps_.item(*itemID))
            deps_.recordUse({item});
    markHandled(entry.id);

    // Fixed at the time of the paste: changing the option during the delay affects only later
    // pastes.
    const bool withReturn = sendAfterEach_;
    const quint64 generation = generation_;
    QPointer<PasteQueueManager> self(this);
    // With Return, the emitting flag clears about 0.15 + 0.12 = 0.27 s after the paste; without
    // it, after about 0.12 s.
    deps_.schedule(withReturn ? kReturnDelay : 0.0, [self, withReturn, generation, target, pressReturn] {
        if (!self)
            return;
        bool returnRefused = false;
        // A queue stopped or replaced since the paste gets no Return.
        if (withReturn && self->generation_ == generation) {
            if (auto refusal = pressReturn(target)) {
                self->setLastRefusal(*refusal);
                // Keeps an emptied queue open, since closing it would clear the refusal just set.
                returnRefused = true;
            }
        }
        self->deps_.schedule(kSettleDelay, [self, generation, returnRefused] {
            if (!self)
                return;
            // Done whatever the generation is: stop() leaves this flag set, so skipping it for a
            // replaced queue would block the new one for good.
            self->setEmitting(false);
            // Decided now, not at paste time: entries enqueued meanwhile keep the queue open,
            // and a queue that replaced this run is not ours to close.
            if (!returnRefused && self->generation_ == generation && self->isActive_ && self->pending().isEmpty())
                self->stop();
        });
    });
    return true;
}

void PasteQueueManager::writeToPasteboard(const QueueEntry& entry, std::function<void(ClipboardManager::WriteResult)> done)
{
    // Text is written and reported within the call, so for such an entry emitNext() can return the
    // real outcome.
    if (const QString* text = entry.text()) {
        deps_.writeOutgoingText(*text);
        done(ClipboardManager::WriteResult::written);
        return;
    }
    auto item = deps_.item(*entry.itemID());
    // An item that can no longer be found is answered as a refused write, and the pasteboard is
    // left as it was.
    if (!item) {
        done(ClipboardManager::WriteResult::refused);
        return;
    }
    deps_.write(item, std::move(done));
}

void PasteQueueManager::stop()
{
    // Makes the callbacks still outstanding see another generation. The writing and emitting flags
    // are not reset here, because those callbacks clear them.
    ++generation_;
    entries_.clear();
    handled_.clear();
    cursor_ = 0;
    publish();
    setReversed(false);
    isActive_ = false;
    publish();
    setLastRefusal(std::nullopt);
    deps_.hidePanel();
}

void PasteQueueManager::mutatePending(const std::function<void(QList<QueueEntry>&)>& change)
{
    if (isEmitting_)
        return;
    // Pending entries keep the slots they hold in the paste order; handled ones stay put.
    const QList<QueueEntry> order = ordered();
    // The change sees only the pending entries, in paste order. With A, B, C, D and B handled,
    // jumping to D turns A, C, D into D, A, C, and the loop below rebuilds D, B, A, C. Removing A
    // instead gives C, B, D, the last slot falling away.
    QList<QueueEntry> tail = pending();
    change(tail);
    QList<QueueEntry> rebuilt;
    qsizetype next = 0;
    for (const QueueEntry& entry : order) {
        if (handled_.contains(entry.id))
            rebuilt.append(entry);
        else if (next < tail.size())
            rebuilt.append(tail[next++]);
    }
    // Takes up entries beyond the slots there were; the callers here only remove or reorder, so
    // for them nothing is left over.
    while (next < tail.size())
        rebuilt.append(tail[next++]);
    // The rebuilt list is in paste order, so it is turned back into storage order when the queue
    // is reversed.
    entries_ = isReversed_ ? QList<QueueEntry>(rebuilt.crbegin(), rebuilt.crend()) : rebuilt;
    publish();
    // Skipping or removing the last pending entry closes the queue, even if handled entries remain
    // in it.
    if (pending().isEmpty())
        stop();
}

void PasteQueueManager::skipCurrent()
{
    mutatePending([](QList<QueueEntry>& tail) {
        if (!tail.isEmpty())
            tail.removeFirst();
    });
}

void PasteQueueManager::remove(const QUuid& entryID)
{
    mutatePending([&](QList<QueueEntry>& tail) {
        // Handled entries are not in the tail, so the id of one matches nothing and the entry
        // stays.
        tail.removeIf([&](const QueueEntry& entry) { return entry.id == entryID; });
    });
}

void PasteQueueManager::jump(const QUuid& entryID)
{
    mutatePending([&](QList<QueueEntry>& tail) {
        const auto it = std::find_if(tail.begin(), tail.end(), [&](const QueueEntry& e) { return e.id == entryID; });
        // An id that is unknown, already handled or already next leaves the order as it is.
        if (it == tail.end() || it == tail.begin())
            return;
        // Copied first, because erasing invalidates the iterator.
        QueueEntry entry = *it;
        tail.erase(it);
        tail.prepend(entry);
    });
}
