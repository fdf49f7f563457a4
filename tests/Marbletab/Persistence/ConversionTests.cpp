// Models to transfer records and back.

#include "TempAppStore.h"

#include "Marbletab/Models/ModelConversion.h"

#include <gtest/gtest.h>

// An item with image, renditions, tags and notes filled goes through toDTO and then
// makeClipboardItem, so a field lost on the way shows up as a difference between item and back.
// The trip is not symmetrical: the checks fix which fields must survive and which must come back
// empty.
TEST(ModelConversion, ItemKeepsPlainFieldsAndDropsRenditions)
{
    auto item = std::make_shared<ClipboardItem>(
        QUuid::createUuid(), QStringLiteral("body"), ContentType::image, QDateTime::currentDateTimeUtc(),
        QDateTime::currentDateTimeUtc(), 4, true, QDateTime::currentDateTimeUtc(), QByteArray("png bytes"),
        QByteArray("rtf"), QByteArray("html"), QByteArray("pdf"), QStringLiteral("com.adobe.pdf"),
        QStringLiteral("/tmp/f"), QStringLiteral("f"), QStringList{QStringLiteral("a"), QStringLiteral("b")},
        QList<QUuid>{QUuid::createUuid()}, QStringLiteral("App"), QStringLiteral("note"));
    item->setRecoveryToken(QUuid::createUuid());
    // The raw setter takes text that names no content type. The record carries it unchanged, and
    // only the way back to a model replaces it with "text".
    item->setContentTypeRaw(QStringLiteral("not a type"));
    const ClipboardItemDTO dto = toDTO(*item);
    EXPECT_EQ(dto.contentType, QStringLiteral("not a type"));
    // Base64 turns each three bytes into four characters, so the nine bytes of "png bytes" give
    // twelve characters and no padding.
    EXPECT_EQ(dto.imageDataBase64, QStringLiteral("cG5nIGJ5dGVz"));

    const auto back = makeClipboardItem(dto);
    EXPECT_EQ(back->id(), item->id());
    EXPECT_EQ(back->contentTypeRaw(), QStringLiteral("text"));
    EXPECT_EQ(back->imageData(), item->imageData());
    EXPECT_EQ(back->tags(), item->tags());
    EXPECT_EQ(back->collectionIDs(), item->collectionIDs());
    EXPECT_EQ(back->lastUsedAt(), item->lastUsedAt());
    EXPECT_EQ(back->notes(), item->notes());
    EXPECT_TRUE(back->isPinned());
    // The rtf, html and vector data, the vector type and the recovery token were set on the
    // original, so their absence here shows that the conversion drops them.
    for (bool absent : {!back->rtfData(), !back->htmlData(), !back->vectorData(), !back->vectorUTI(),
                        !back->cleanupClock(), !back->recoveryToken()})
        EXPECT_TRUE(absent);
    // The new model belongs to no context yet; whoever converts a record must insert it before a
    // save can store it.
    EXPECT_EQ(back->modelContext(), nullptr);
}

TEST(ModelConversion, ItemRecordEdgeValues)
{
    // Type names match exactly, without case folding or trimming, and anything else becomes
    // "text". Base64 is decoded strictly: "aGk=" gives the two bytes of "hi", but the same text
    // with a newline after it gives no image. An image text that is present but empty gives
    // present, empty data, which differs from no image.
    const struct {
        QString contentType;
        std::optional<QString> image;
        QString expectedType;
        std::optional<QByteArray> expectedImage;
    } cases[] = {
        {QStringLiteral("url"), std::nullopt, QStringLiteral("url"), std::nullopt},
        {QStringLiteral("URL"), std::nullopt, QStringLiteral("text"), std::nullopt},
        {QStringLiteral(" url"), std::nullopt, QStringLiteral("text"), std::nullopt},
        {QString(), std::nullopt, QStringLiteral("text"), std::nullopt},
        {QStringLiteral("image"), QStringLiteral("aGk=\n"), QStringLiteral("image"), std::nullopt},
        {QStringLiteral("image"), QStringLiteral("not base64!"), QStringLiteral("image"), std::nullopt},
        {QStringLiteral("image"), QStringLiteral("é"), QStringLiteral("image"), std::nullopt},
        {QStringLiteral("image"), QString(), QStringLiteral("image"), QByteArray()},
        {QStringLiteral("image"), QStringLiteral("aGk="), QStringLiteral("image"), QByteArray("hi")},
    };
    for (const auto& c : cases) {
        // The dash stands for a missing image, so a failure message tells it apart from an empty
        // one.
        SCOPED_TRACE(c.contentType.toStdString() + " / " + c.image.value_or(QStringLiteral("-")).toStdString());
        ClipboardItemDTO dto(QUuid::createUuid(), QStringLiteral("c"), c.contentType);
        dto.imageDataBase64 = c.image;
        const auto item = makeClipboardItem(dto);
        EXPECT_EQ(item->contentTypeRaw(), c.expectedType);
        EXPECT_EQ(item->imageData(), c.expectedImage);
        // An undecodable image costs only the image; the item and its content still come through.
        EXPECT_EQ(item->content(), QStringLiteral("c"));
    }
}

TEST(ModelConversion, LibraryRecords)
{
    // The content holds no placeholder while the list names "ghost", so the copy can only have it
    // from the record, not from parsing the content again.
    Snippet snippet(QUuid::createUuid(), QStringLiteral("n"), QStringLiteral("no braces"), QStringLiteral("Cat"),
                    {QStringLiteral("t")}, {QStringLiteral("ghost")}, true, 3, QDateTime::currentDateTimeUtc());
    snippet.setRecoveryToken(QUuid::createUuid());
    const auto copy = makeSnippet(toDTO(snippet));
    // The records are equal although the copy has lost its recovery token, so equal records do not
    // mean equal models; the token needs its own check.
    EXPECT_EQ(toDTO(*copy), toDTO(snippet));
    EXPECT_EQ(copy->placeholders(), QStringList{QStringLiteral("ghost")});
    EXPECT_FALSE(copy->recoveryToken());

    // The saved group keeps its id and its items but comes back as an ordinary collection, so a
    // record cannot bring the system mark with it.
    ClipboardCollection saved(ClipboardCollection::savedGroupID(), QStringLiteral("Saved"), QStringLiteral("bookmark.fill"),
                              QStringLiteral("orange"), {QUuid::createUuid()}, QDateTime::currentDateTimeUtc(), true);
    const auto group = makeClipboardCollection(toDTO(saved));
    EXPECT_EQ(group->id(), ClipboardCollection::savedGroupID());
    EXPECT_FALSE(group->isSystem());
    EXPECT_EQ(group->itemIDs(), saved.itemIDs());

    // An unknown, wrongly capitalised or empty action falls back to "trim". "addSuffix" keeps its
    // capital, which shows that names are not lower-cased on the way.
    for (const auto& [action, expected] : {std::pair{QStringLiteral("block"), QStringLiteral("block")},
                                           {QStringLiteral("Trim"), QStringLiteral("trim")},
                                           {QString(), QStringLiteral("trim")},
                                           {QStringLiteral("addSuffix"), QStringLiteral("addSuffix")}}) {
        const auto rule = makeClipboardRule(ClipboardRuleDTO(QUuid::createUuid(), QStringLiteral("r"), QStringLiteral("x"),
                                                             action, false, 9));
        EXPECT_EQ(rule->actionRaw(), expected);
        EXPECT_FALSE(rule->isEnabled());
        EXPECT_EQ(rule->priority(), 9);
    }
}
