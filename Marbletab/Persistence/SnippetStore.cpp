/*
 * Keeps the snippets fetched from the model context and writes each change back through the
 * library's save calls. Saving an edited snippet passes a failure on to the caller after undoing
 * the change, while the other changes flush and carry on. Changes to membership fetch the list
 * again; use and favourite changes only announce an edit. Seeding relies on the outcome of the
 * last fetch to choose between doing nothing, inserting the built-ins and mending them.
 */
#include "Marbletab/Persistence/SnippetStore.h"

#include "Marbletab/Models/ModelConversion.h"
#include "Platform/Logging.h"

#include <algorithm>

TOVAN_LOGGING_CATEGORY(lcSnippetStore, "SnippetManager")

using namespace platform;

SnippetStore::SnippetStore(LibraryContext library, QObject* parent)
    : QObject(parent)
    , library_(library)
{
    refresh();
}

bool SnippetStore::refresh()
{
    // Set before the signal goes out, so a receiver that calls back into the store finds the flag
    // matching the list.
    readable_ = library_.refetch<Snippet>(snippets_, {{Snippet::Fields::createdAt}});
    Q_EMIT listChanged();
    return readable_;
}

// Copies just what an edit may change: the id, use count and last use stay the target's own.
// Saving uses it both to apply an edit and to roll it back, so a field added here is covered in
// both directions.
void SnippetStore::applyEditedFields(const Snippet& source, Snippet& target)
{
    target.setName(source.name());
    target.setContent(source.content());
    target.setCategory(source.category());
    target.setTags(source.tags());
    target.setPlaceholders(source.placeholders());
    target.setIsFavorite(source.isFavorite());
}

void SnippetStore::save(const std::shared_ptr<Snippet>& snippet, const std::shared_ptr<Snippet>& existing)
{
    ModelContext& working = library_.context();
    if (existing) {
        // Three ways to be stale: the object belongs to another context or to none, it has been
        // deleted, or the edited values carry a different id. The check comes before any field is
        // touched, so a refusal leaves nothing to undo.
        if (existing->modelContext() != &working || existing->isDeleted() || existing->id() != snippet->id())
            throw SnippetSaveError();
        // Taken before the edit as a separate object that is not inserted into the context, so it
        // holds the old values while the live object changes.
        const std::shared_ptr<Snippet> snapshot = makeSnippet(toDTO(*existing));
        applyEditedFields(*snippet, *existing);
        try {
            library_.saveOrThrow();
        } catch (...) {
            // The live object is shared with the list, so without this the unsaved values would
            // stay visible and go out with a later save.
            applyEditedFields(*snapshot, *existing);
            throw;
        }
        refresh();
        return;
    }
    working.insert(snippet);
    try {
        library_.saveOrThrow();
    } catch (...) {
        // Takes the insertion back; left in the context, a snippet reported as failed could still
        // be stored by the next save.
        working.remove(snippet);
        throw;
    }
    refresh();
}

std::shared_ptr<Snippet> SnippetStore::use(const std::shared_ptr<Snippet>& snippet)
{
    // A count of 4 becomes 5 on the live object itself. The list is sorted by creation time, which
    // this leaves alone, so there is no need to fetch again.
    snippet->setUseCount(snippet->useCount() + 1);
    snippet->setLastUsed(QDateTime::currentDateTimeUtc());
    library_.flush();
    Q_EMIT edited();
    return snippet;
}

void SnippetStore::add(const std::shared_ptr<Snippet>& snippet)
{
    library_.context().insert(snippet);
    library_.flush();
    refresh();
}

void SnippetStore::remove(const std::shared_ptr<Snippet>& snippet)
{
    library_.context().remove(snippet);
    library_.flush();
    refresh();
}

void SnippetStore::toggleFavorite(const std::shared_ptr<Snippet>& snippet)
{
    snippet->setIsFavorite(!snippet->isFavorite());
    library_.flush();
    Q_EMIT edited();
}

namespace {

// The example snippets of a fresh library, in their order.
struct BuiltInSnippet {
    QString name;
    QString content;
    QString category;
    QStringList tags;
};

// Built on first call and shared by seeding and mending. Mending compares name and text exactly,
// so rewording an entry here means copies stored with the old wording no longer match.
const std::vector<BuiltInSnippet>& builtInSnippets()
{
    static const std::vector<BuiltInSnippet> snippets{
        {QStringLiteral("Email Signature"),
         QStringLiteral("Best regards,\n{{name}}\n{{title}}\n{{company}}\n{{email}} | {{phone}}"), QStringLiteral("Email"),
         {QStringLiteral("signature"), QStringLiteral("email")}},
        {QStringLiteral("Meeting Follow-up"),
         QStringLiteral("Hi {{name}},\n\nThank you for taking the time to meet with me today. Here are the key points we "
                        "discussed:\n\n{{points}}\n\nNext steps:\n{{next_steps}}\n\nLooking forward to our continued "
                        "collaboration."),
         QStringLiteral("Email"), {QStringLiteral("meeting"), QStringLiteral("follow-up")}},
        {QStringLiteral("Bug Report Template"),
         QStringLiteral("## Bug Report\n\n**Description:** {{description}}\n\n**Steps to Reproduce:**\n1. {{step1}}\n2. "
                        "{{step2}}\n3. {{step3}}\n\n**Expected Result:** {{expected}}\n**Actual Result:** {{actual}}\n\n"
                        "**Environment:**\n- OS: {{os}}\n- Browser: {{browser}}\n- Version: {{version}}"),
         QStringLiteral("Development"), {QStringLiteral("bug"), QStringLiteral("template"), QStringLiteral("github")}},
    };
    return snippets;
}

} // namespace

void SnippetStore::seedBuiltIns()
{
    // Has to come before the empty test, since a failed fetch also leaves an empty list.
    if (!readable_) {
        qCWarning(lcSnippetStore) << "could not read snippets; built-in snippets not seeded";
        return;
    }
    // One stored snippet of any kind is enough to stop seeding, so a built-in the user deleted
    // stays away while others remain.
    if (!snippets_.empty()) {
        mendBuiltInPlaceholders();
        return;
    }
    // Each with the placeholders its text names, so that copying one asks for them.
    for (const BuiltInSnippet& builtIn : builtInSnippets())
        library_.context().insert(std::make_shared<Snippet>(QUuid::createUuid(), builtIn.name, builtIn.content,
                                                            builtIn.category, builtIn.tags,
                                                            Snippet::extractPlaceholders(builtIn.content)));
    library_.flush();
    refresh();
}

void SnippetStore::mendBuiltInPlaceholders()
{
    bool mended = false;
    for (const auto& snippet : snippets_) {
        // A snippet that already has placeholders is left as it is, which also makes a second run
        // find nothing to mend.
        if (!snippet->placeholders().isEmpty())
            continue;
        const auto& builtIns = builtInSnippets();
        const bool isBuiltIn = std::any_of(builtIns.begin(), builtIns.end(), [&](const BuiltInSnippet& builtIn) {
            return builtIn.name == snippet->name() && builtIn.content == snippet->content();
        });
        const QStringList placeholders = Snippet::extractPlaceholders(snippet->content());
        // Without markers there is nothing to set, and counting such a snippet as mended would
        // cause a save and a signal at every start.
        if (!isBuiltIn || placeholders.isEmpty())
            continue;
        snippet->setPlaceholders(placeholders);
        mended = true;
    }
    if (!mended)
        return;
    qCInfo(lcSnippetStore) << "gave the built-in snippets the placeholders their text names";
    library_.flush();
    // The same live objects stay in the same order, so the signal alone is enough and no fetch is
    // made.
    Q_EMIT listChanged();
}
