/*
 * Converts stored models to their DTOs and builds new models from DTOs. Ids and dates are carried
 * over rather than made anew, so the item ids a collection lists still match after a round trip.
 * Text that names no known content type or rule action falls back to a default instead of failing,
 * and these functions report no errors to the caller.
 */
#include "Marbletab/Models/ModelConversion.h"

// The content type goes out as its raw text, so a name this program does not know is still written
// unchanged. The image becomes Base64 text, and an item without one yields no value rather than an
// empty string.
ClipboardItemDTO toDTO(const ClipboardItem& item)
{
    std::optional<QString> image;
    if (const std::optional<QByteArray> bytes = item.imageData())
        image = QString::fromLatin1(bytes->toBase64());
    return ClipboardItemDTO(item.id(), item.content(), item.contentTypeRaw(), item.timestamp(), item.lastUsedAt(),
                            item.useCount(), item.isPinned(), std::move(image), item.fileURL(),
                            item.fileDisplayName(), item.tags(), item.collectionIDs(), item.sourceApp(),
                            item.notes());
}

std::shared_ptr<ClipboardItem> makeClipboardItem(const ClipboardItemDTO& dto)
{
    std::optional<QByteArray> image;
    if (dto.imageDataBase64) {
        // Decoding is all or nothing: "TWFu" gives three bytes, but "TW*u" gives no image at all.
        // The item is still made in that case, with its other fields intact.
        auto decoded = QByteArray::fromBase64Encoding(dto.imageDataBase64->toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        // toLatin1 would turn a non-Latin-1 character into '?', which the decoder refuses anyway.
        if (decoded)
            image = *decoded;
    }
    // An unknown type name becomes text here, so the raw name that toDTO() preserved does not
    // survive the way back.
    const ContentType type = fromString<ContentType>(dto.contentType).value_or(ContentType::text);
    // Arguments are matched by position, and the std::nullopt ones stand for values that the DTO
    // is not asked for. Check the constructor's parameter order before adding or moving one, since
    // neighbours of the same type swap without a compile error.
    return std::make_shared<ClipboardItem>(dto.id(), dto.content, type, dto.timestamp, dto.lastUsedAt, dto.useCount,
                                           dto.isPinned, std::nullopt, std::move(image), std::nullopt, std::nullopt,
                                           std::nullopt, std::nullopt, dto.fileURL, dto.fileDisplayName, dto.tags,
                                           dto.collectionIDs, dto.sourceApp, dto.notes);
}

SnippetDTO toDTO(const Snippet& snippet)
{
    return SnippetDTO(snippet.id(), snippet.name(), snippet.content(), snippet.category(), snippet.tags(),
                      snippet.placeholders(), snippet.isFavorite(), snippet.useCount(), snippet.lastUsed(),
                      snippet.createdAt());
}

std::shared_ptr<Snippet> makeSnippet(const SnippetDTO& dto)
{
    return std::make_shared<Snippet>(dto.id(), dto.name, dto.content, dto.category, dto.tags, dto.placeholders,
                                     dto.isFavorite, dto.useCount, dto.lastUsed, dto.createdAt);
}

ClipboardCollectionDTO toDTO(const ClipboardCollection& collection)
{
    return ClipboardCollectionDTO(collection.id(), collection.name(), collection.icon(), collection.color(),
                                  collection.itemIDs(), collection.createdAt());
}

std::shared_ptr<ClipboardCollection> makeClipboardCollection(const ClipboardCollectionDTO& dto)
{
    // The closing false is fixed here and not taken from the DTO.
    return std::make_shared<ClipboardCollection>(dto.id(), dto.name, dto.icon, dto.color, dto.itemIDs, dto.createdAt,
                                                 false);
}

std::shared_ptr<ClipboardRule> makeClipboardRule(const ClipboardRuleDTO& dto)
{
    // An unknown action name turns into trim, and the rule keeps its pattern, priority and enabled
    // state, so an enabled rule stays enabled with that action.
    const auto action = fromString<ClipboardRule::RuleAction>(dto.action).value_or(ClipboardRule::RuleAction::trim);
    return std::make_shared<ClipboardRule>(dto.id(), dto.name, dto.pattern, action, dto.isEnabled, dto.priority);
}
