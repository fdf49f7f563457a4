/*
 * Keeps the cleanup switch and retention window in the stored settings, and turns a shorter pick
 * into a question before storing it. propose() stores an equal or longer window at once; a shorter
 * one goes into pending_ while a count runs, and confirm() or cancel() ends it. All three raise
 * generation_ when they change something, so a count that comes back late finds a different number
 * and is dropped. Writes to the two keys from elsewhere reach the view through the same changed()
 * signal.
 */
#include "Marbletab/Views/Settings/CleanupSectionModel.h"

#include "Marbletab/Persistence/StorageManager.h"
#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Marbletab/Views/Settings/RetentionChange.h"
#include "Platform/UserDefaults.h"

#include <QPointer>

CleanupSectionModel::Dependencies CleanupSectionModel::Dependencies::live()
{
    Dependencies d;
    d.settings = &platform::UserDefaults::standard();
    d.now = [] { return QDateTime::currentDateTimeUtc(); };
    d.countSweepable = [](const QDateTime& cutoff, QObject* receiver, std::function<void(std::optional<qint64>)> done) {
        StorageManager::shared().countInBackground(RetentionSweep::descriptor(cutoff), receiver, std::move(done));
    };
    return d;
}

QString CleanupSectionModel::PendingNarrowing::message() const
{
    switch (state) {
    case Count::counting: return RetentionChange::countingMessage(oldDays, newDays);
    case Count::counted: return RetentionChange::narrowingMessage(oldDays, newDays, count);
    case Count::failed: return RetentionChange::countFailedMessage(oldDays, newDays);
    }
    return {};
}

std::optional<QString> CleanupSectionModel::PendingNarrowing::confirmTitle() const
{
    if (state != Count::counted)
        return std::nullopt;
    return RetentionChange::confirmTitle(count);
}

CleanupSectionModel::CleanupSectionModel(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , d_(std::move(dependencies))
{
    // The one-time retention migration and the overlay's cleanup prompt write the same keys.
    connect(d_.settings, &platform::UserDefaults::valueChanged, this, [this](const QString& key) {
        if (key == SettingsKeys::historyCleanupArmed.key() || key == SettingsKeys::historyRetentionDays.key())
            Q_EMIT changed();
    });
}

bool CleanupSectionModel::cleanupEnabled() const
{
    return SettingsKeys::historyCleanupArmed.read(*d_.settings);
}

void CleanupSectionModel::setCleanupEnabled(bool enabled)
{
    SettingsKeys::historyCleanupArmed.write(*d_.settings, enabled);
}

int CleanupSectionModel::storedDays() const
{
    return ClipboardManager::retentionDays(*d_.settings);
}

int CleanupSectionModel::shownDays() const
{
    return pending_ ? pending_->newDays : storedDays();
}

void CleanupSectionModel::propose(int days)
{
    // Compared with the stored window, not the pending one: with 30 stored and 7 pending, a pick
    // of 14 replaces the question, and a pick of 30 drops it.
    const int current = storedDays();
    ++generation_;
    if (days >= current) {
        pending_.reset();
        SettingsKeys::historyRetentionDays.write(*d_.settings, days);
        Q_EMIT changed();
        return;
    }
    pending_ = PendingNarrowing{current, days, PendingNarrowing::Count::counting, 0};
    Q_EMIT changed();
    // Widened to 64 bits before multiplying, as an int would overflow past 24,855 days; 30 days
    // give 2,592,000 seconds.
    const QDateTime cutoff = d_.now().addSecs(-qint64(days) * 86'400);
    // Copied after changed(): if a listener cancels during that signal the number still matches,
    // and the empty pending_ stops the callback.
    const quint64 generation = generation_;
    QPointer<CleanupSectionModel> self(this);
    d_.countSweepable(cutoff, this, [self, generation](std::optional<qint64> count) {
        if (!self || self->generation_ != generation || !self->pending_)
            return; // answered, replaced or cancelled meanwhile
        // No value means the count failed, while a count of 0 is a real answer that can be
        // confirmed.
        self->pending_->state = count ? PendingNarrowing::Count::counted : PendingNarrowing::Count::failed;
        self->pending_->count = count.value_or(0);
        Q_EMIT self->changed();
    });
}

void CleanupSectionModel::confirm()
{
    if (!pending_ || pending_->state != PendingNarrowing::Count::counted)
        return;
    const int days = pending_->newDays;
    // Cleared before the write, so a listener run by the write finds no open question; days is
    // copied first for that reason.
    pending_.reset();
    ++generation_;
    SettingsKeys::historyRetentionDays.write(*d_.settings, days);
    Q_EMIT changed();
}

void CleanupSectionModel::cancel()
{
    if (!pending_)
        return;
    pending_.reset();
    ++generation_;
    Q_EMIT changed();
}
