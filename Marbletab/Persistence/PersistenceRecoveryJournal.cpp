/*
 * Builds a journal row: the default constructor runs first, then the three fields are overwritten.
 */
#include "Marbletab/Persistence/PersistenceRecoveryJournal.h"

PersistenceRecoveryJournal::PersistenceRecoveryJournal(QUuid episode, qint64 revision, QByteArray entries)
    : PersistenceRecoveryJournal()
{
    setEpisode(episode);
    setRevision(revision);
    setEntries(std::move(entries));
}
