/*
 * Holds the table of model types whose inserts can be retried, built on first use and not changed
 * afterwards, so pointers into it stay valid. typeFor compares entity addresses, not names, and
 * therefore relies on each model's entity() returning the same object every time.
 */
#include "Marbletab/Persistence/PersistenceRetryIdentifiable.h"

#include "Marbletab/Models/ClipboardCollection.h"
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Models/ClipboardRule.h"
#include "Marbletab/Models/FormatPreset.h"
#include "Marbletab/Models/SmartList.h"
#include "Marbletab/Models/Snippet.h"

namespace PersistenceRetryIdentifiable {

const std::vector<RetryType>& allTypes()
{
    static const std::vector<RetryType> types{RetryType::of<ClipboardItem>(),       RetryType::of<Snippet>(),
                                              RetryType::of<ClipboardRule>(),       RetryType::of<ClipboardCollection>(),
                                              RetryType::of<FormatPreset>(),        RetryType::of<SmartList>()};
    return types;
}

const RetryType* typeFor(const platform::EntityType& entity)
{
    for (const RetryType& type : allTypes()) {
        if (type.entity == &entity)
            return &type;
    }
    return nullptr;
}

} // namespace PersistenceRetryIdentifiable
