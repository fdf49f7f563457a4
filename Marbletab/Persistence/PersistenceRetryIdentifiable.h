#pragma once

#include "Marbletab/Persistence/RecoveryJournalError.h"
#include "Platform/ObjectStore/ObjectStore.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

// What the save path needs of a model type whose inserts it can retry: the record's `id`, its
// stored `recoveryToken`, and two clean-ups over the saved rows of one id. The six adopters are
// ClipboardItem, Snippet, ClipboardRule, ClipboardCollection, FormatPreset and SmartList; every
// one declares `recoveryToken` and `id` fields, and the clean-ups below are shared by all.
//
// Both clean-ups delete only rows that carry a token in `episodeTokens`: the tokens the retry
// episode itself stamped, in any of its attempts. A row without a token, or with another
// episode's token, was stored before the episode (an imported item may share an id with an item
// the user already had) and is never touched. Neither saves; deletions stay pending.
namespace PersistenceRetryIdentifiable {

using PersistentIDSet = std::unordered_set<platform::PersistentIdentifier>;
using KeepMap = QHash<QUuid, PersistentIDSet>;

// Keeps the saved rows of `id` that carry the journalled `tokens`, each token exactly once, and
// deletes the other saved rows of that id stamped by the episode. When the survivors do not match
// the tokens one to one, throws RecoveryJournalError::ambiguousSurvivor before deleting anything.
// Unsaved inserts of the context are neither counted nor deleted.
template <class M>
void reconcileDurable(platform::ModelContext& context, const QUuid& id, const QSet<QUuid>& tokens,
                      const QSet<QUuid>& episodeTokens)
{
    const std::vector<std::shared_ptr<M>> matches = context.fetch(platform::FetchDescriptor<M>{
        .predicate = M::Fields::id == id, .includePendingChanges = false});
    std::vector<std::shared_ptr<M>> survivors;
    QSet<QUuid> survivorTokens;
    for (const auto& row : matches) {
        const std::optional<QUuid> token = row->recoveryToken();
        if (token && tokens.contains(*token)) {
            survivors.push_back(row);
            survivorTokens.insert(*token);
        }
    }
    if (survivors.size() != static_cast<size_t>(tokens.size()) || survivorTokens != tokens)
        throw RecoveryJournalError::ambiguousSurvivor(QStringLiteral("%1 %2").arg(M::entity().name(), id.toString(QUuid::WithoutBraces).toUpper()));
    for (const auto& row : matches) {
        if (std::find(survivors.begin(), survivors.end(), row) != survivors.end())
            continue;
        const std::optional<QUuid> token = row->recoveryToken();
        if (token && episodeTokens.contains(*token))
            context.remove(row);
    }
}

// Deletes the saved rows of the ids in `keeping` that are not among the kept identifiers and
// carry a token of the episode. Rows of other ids are never touched.
template <class M>
void removeRetryCopies(platform::ModelContext& context, const KeepMap& keeping, const QSet<QUuid>& episodeTokens)
{
    if (keeping.isEmpty())
        return;
    const std::vector<std::shared_ptr<M>> rows = context.fetch(platform::FetchDescriptor<M>{
        .predicate = M::Fields::id.isIn(keeping.keys()), .includePendingChanges = false});
    for (const auto& row : rows) {
        const auto entry = keeping.constFind(row->id());
        if (entry == keeping.constEnd() || entry->contains(row->persistentModelID()))
            continue;
        const std::optional<QUuid> token = row->recoveryToken();
        if (token && episodeTokens.contains(*token))
            context.remove(row);
    }
}

// One adopting type, held as a value: its plain name (the journal's "type") and its operations.
struct RetryType {
    const platform::EntityType* entity = nullptr;
    std::function<QUuid(const platform::PersistentModel&)> id;
    std::function<void(platform::PersistentModel&, std::optional<QUuid>)> setRecoveryToken;
    std::function<void(platform::ModelContext&, const QUuid&, const QSet<QUuid>&, const QSet<QUuid>&)> reconcileDurable;
    std::function<void(platform::ModelContext&, const KeepMap&, const QSet<QUuid>&)> removeRetryCopies;

    QString name() const { return entity->name(); }

    template <class M>
    static RetryType of()
    {
        RetryType type;
        type.entity = &M::entity();
        type.id = [](const platform::PersistentModel& model) { return static_cast<const M&>(model).id(); };
        type.setRecoveryToken = [](platform::PersistentModel& model, std::optional<QUuid> token) {
            static_cast<M&>(model).setRecoveryToken(token);
        };
        type.reconcileDurable = &PersistenceRetryIdentifiable::reconcileDurable<M>;
        type.removeRetryCopies = &PersistenceRetryIdentifiable::removeRetryCopies<M>;
        return type;
    }
};

// The six adopters, in the store's schema order.
const std::vector<RetryType>& allTypes();
// The adopter of `entity`, or nullptr (the journal and any other type).
const RetryType* typeFor(const platform::EntityType& entity);

} // namespace PersistenceRetryIdentifiable
