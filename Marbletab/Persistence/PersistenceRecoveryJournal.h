#pragma once

#include "Platform/ObjectStore/ObjectStore.h"

#include <QByteArray>
#include <QUuid>

// One retry attempt of a failing context, stored in the same save as the models it retries, so
// that a retry interrupted before its clean-up can be reconciled at the next start. No id of its
// own: its identity is its persistent identifier.
//   episode:  one per failing context, from its first retry until a save of it succeeds
//   revision: 1 for the episode's first attempt, one more for each further attempt
//   entries:  RecoveryJournalEntry::encode of the attempt's retried insertions
#define PERSISTENCE_RECOVERY_JOURNAL_FIELDS(FIELD)       \
    FIELD(episode, setEpisode, QUuid, QUuid::createUuid()) \
    FIELD(revision, setRevision, qint64, 0)                \
    FIELD(entries, setEntries, QByteArray, QByteArray())

class PersistenceRecoveryJournal : public platform::PersistentModel {
    TOVAN_PERSISTENT_MODEL(PersistenceRecoveryJournal, PERSISTENCE_RECOVERY_JOURNAL_FIELDS)
public:
    // An unsaved row; the caller inserts it into the context it describes.
    PersistenceRecoveryJournal(QUuid episode, qint64 revision, QByteArray entries);
};
