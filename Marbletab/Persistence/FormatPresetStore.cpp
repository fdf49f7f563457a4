/*
 * Keeps the ordered list of format presets in step with the library context. Each change goes to
 * the context or to a live preset, is flushed, and ends in refresh(), which refetches the list and
 * emits listChanged. The order is stored in each preset's sortIndex, which move() renumbers from
 * 0.
 */
#include "Marbletab/Persistence/FormatPresetStore.h"

#include "Platform/Logging.h"

TOVAN_LOGGING_CATEGORY(lcFormatPresetStore, "SnippetManager")

using namespace platform;

FormatPresetStore::FormatPresetStore(LibraryContext library, QObject* parent)
    : QObject(parent)
    , library_(library)
{
    refresh();
}

bool FormatPresetStore::refresh()
{
    // Creation time and then id break ties, so presets with equal indexes keep a steady order.
    readable_ = library_.refetch<FormatPreset>(
        presets_, {{FormatPreset::Fields::sortIndex}, {FormatPreset::Fields::createdAt}, {FormatPreset::Fields::id}});
    Q_EMIT listChanged();
    return readable_;
}

void FormatPresetStore::add(const std::shared_ptr<FormatPreset>& preset)
{
    library_.context().insert(preset);
    library_.flush();
    refresh();
}

// The preset is a live object that the caller has already edited, so saving the context is enough
// and the argument is not used.
void FormatPresetStore::update(const std::shared_ptr<FormatPreset>&)
{
    library_.flush();
    refresh();
}

void FormatPresetStore::remove(const std::shared_ptr<FormatPreset>& preset)
{
    library_.context().remove(preset);
    library_.flush();
    refresh();
}

void FormatPresetStore::move(const QList<int>& source, int destination)
{
    // The moved elements keep their relative order and land before the element that stood at
    // `destination` in the list before the move.
    std::vector<std::shared_ptr<FormatPreset>> moved;
    std::vector<std::shared_ptr<FormatPreset>> rest;
    const int count = static_cast<int>(presets_.size());
    // Walks the list and not `source`, so repeated or out-of-range indexes have no effect.
    for (int index = 0; index < count; ++index) {
        if (source.contains(index))
            moved.push_back(presets_[static_cast<size_t>(index)]);
    }
    int insertAt = 0;
    for (int index = 0; index < count; ++index) {
        if (source.contains(index))
            continue;
        // Counts the staying presets before `destination`. Moving 0 and 2 to 3 in A, B, C, D
        // leaves B, D with one counted, giving B, A, C, D.
        if (index < destination)
            ++insertAt;
        rest.push_back(presets_[static_cast<size_t>(index)]);
    }
    rest.insert(rest.begin() + insertAt, moved.begin(), moved.end());
    for (size_t position = 0; position < rest.size(); ++position) {
        // Presets already at their position are not written.
        if (rest[position]->sortIndex() != static_cast<qint64>(position))
            rest[position]->setSortIndex(static_cast<qint64>(position));
    }
    library_.flush();
    refresh();
}

void FormatPresetStore::seedBuiltIns()
{
    // After a failed fetch the list is empty too, and seeding then could duplicate stored presets.
    if (!readable_) {
        qCWarning(lcFormatPresetStore) << "could not read format presets; built-in presets not seeded";
        return;
    }
    if (!presets_.empty())
        return;
    using T = TransformStep;
    const std::pair<QString, QList<TransformStep>> table[] = {
        {QStringLiteral("Plain Text"), {T::plainText}},
        {QStringLiteral("UPPERCASE"), {T::uppercase}},
        {QStringLiteral("lowercase"), {T::lowercase}},
        {QStringLiteral("Title Case"), {T::titleCase}},
        {QStringLiteral("snake_case"), {T::snakeCase}},
        {QStringLiteral("kebab-case"), {T::trim, T::kebabCase}},
        {QStringLiteral("Trim & Collapse"), {T::trim, T::collapseWhitespace}},
    };
    // The table's order becomes the list order, with indexes 0 to 6.
    qint64 sortIndex = 0;
    for (const auto& [name, steps] : table)
        library_.context().insert(std::make_shared<FormatPreset>(QUuid::createUuid(), name, steps, sortIndex++));
    library_.flush();
    refresh();
}
