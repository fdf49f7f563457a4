/*
 * Guards the stored form of the models: the names and order of their fields, and the values that
 * come back after a save and a reopen. The round trip writes one object of each type through a
 * first container and reads them through a second one on the same path. Some reloaded objects are
 * also run, which shows that they still work and not just that their fields match. The last test
 * needs no store and checks which field indexes an observer is told about.
 */
#include "Marbletab/Models/ClipboardCollection.h"
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Models/ClipboardRule.h"
#include "Marbletab/Models/FormatPreset.h"
#include "Marbletab/Models/SmartList.h"
#include "Marbletab/Models/Snippet.h"

#include "Platform/ObjectStore/ObjectStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Built afresh for each container with the same six types and version, so the store is reopened
// under the layout it was written with.
platform::Schema schema()
{
    return platform::Schema::of<ClipboardItem, Snippet, ClipboardRule, ClipboardCollection, FormatPreset, SmartList>(
        {1, 0, 0});
}

QStringList fieldNames(const platform::EntityType& entity)
{
    QStringList names;
    for (const auto& field : entity.fields())
        names.append(field.name);
    return names;
}
} // namespace

TEST(ModelStore, SchemaOrderAndAttributes)
{
    // Lists are compared, so order counts as much as spelling; recoveryToken and id lead in each
    // entity. Adding, renaming or moving a field means changing the expected list here too.
    EXPECT_EQ(fieldNames(ClipboardItem::entity()),
              QStringList({"recoveryToken", "id", "content", "contentTypeRaw", "timestamp", "lastUsedAt", "useCount",
                           "isPinned", "cleanupClock", "imageData", "rtfData", "htmlData", "vectorData", "vectorUTI",
                           "fileURL", "fileDisplayName", "tags", "collectionIDs", "sourceApp", "notes"}));
    for (const auto& field : ClipboardItem::entity().fields()) {
        // The name decides the expectation: imageData, rtfData, htmlData and vectorData must be
        // stored externally, and the other fields, vectorUTI among them, must not. A new field
        // ending in Data falls under the same rule.
        const bool external = field.name.endsWith(u"Data");
        EXPECT_EQ(field.options.externalStorage, external) << field.name.toStdString();
    }
    EXPECT_EQ(fieldNames(Snippet::entity()),
              QStringList({"recoveryToken", "id", "name", "content", "category", "tags", "placeholders", "isFavorite",
                           "useCount", "lastUsed", "createdAt"}));
    EXPECT_EQ(fieldNames(ClipboardCollection::entity()),
              QStringList({"recoveryToken", "id", "name", "icon", "color", "itemIDs", "createdAt", "isSystem"}));
    EXPECT_EQ(fieldNames(ClipboardRule::entity()),
              QStringList({"recoveryToken", "id", "name", "pattern", "actionRaw", "isEnabled", "priority"}));
    EXPECT_EQ(fieldNames(FormatPreset::entity()),
              QStringList({"recoveryToken", "id", "name", "stepsRaw", "sortIndex", "createdAt"}));
    EXPECT_EQ(fieldNames(SmartList::entity()),
              QStringList({"recoveryToken", "id", "name", "icon", "color", "matchModeRaw", "criteriaRaw",
                           "followsFrontmostApp", "isSystem", "sortIndex", "createdAt"}));
}

TEST(ModelStore, ModelsSurviveASaveAndReopen)
{
    // Declared ahead of the containers and so destroyed after them, which keeps the directory in
    // place until the last one has closed.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("models.store"));
    // Both ids are made up front because the item and the group refer to each other: the item
    // lists groupID and the group lists itemID.
    const QUuid itemID = QUuid::createUuid();
    const QUuid groupID = QUuid::createUuid();
    // A fixed UTC moment on a whole second leaves no fraction to be rounded and no local zone to
    // affect the comparison.
    const QDateTime when(QDate(2026, 3, 5), QTime(9, 41, 7), Qt::UTC);
    {
        // The inner scope destroys this container before the path is opened again, so the values
        // checked below come from the store and not from objects still held here.
        platform::ModelContainer container(schema(), path);
        auto& context = container.mainContext();
        // With autosave off, the explicit save at the end of the block is what has to write the
        // objects.
        context.setAutosaveEnabled(false);
        // From id on, the arguments follow the field order of the schema test: the first nullopt
        // is cleanupClock, the next rtfData, and the last pair vectorData and vectorUTI.
        auto item = std::make_shared<ClipboardItem>(
            itemID, QStringLiteral("#fff"), ContentType::color, when, when.addDays(1), 3, true, std::nullopt,
            QByteArray("\x89PNG", 4), std::nullopt, QByteArray("<b>x</b>"), std::nullopt, std::nullopt,
            QStringLiteral("/tmp/x"), QStringLiteral("x"), QStringList{QStringLiteral("t")}, QList<QUuid>{groupID},
            QStringLiteral("Editor"), QStringLiteral("note"));
        context.insert(item);
        context.insert(std::make_shared<Snippet>(QUuid::createUuid(), QStringLiteral("Greeting"),
                                                 QStringLiteral("Hi {{name}}"), QStringLiteral("General"),
                                                 QStringList{}, QStringList{QStringLiteral("name")}));
        context.insert(std::make_shared<ClipboardRule>(QUuid::createUuid(), QStringLiteral("Block"),
                                                       QStringLiteral("secret"), ClipboardRule::RuleAction::block,
                                                       true, 5));
        context.insert(std::make_shared<ClipboardCollection>(groupID, QStringLiteral("Work"), QStringLiteral("briefcase"),
                                                             QStringLiteral("red"), QList<QUuid>{itemID}));
        context.insert(std::make_shared<FormatPreset>(QUuid::createUuid(), QStringLiteral("Shout"),
                                                      QList<TransformStep>{TransformStep::trim, TransformStep::uppercase}, 2));
        // The value contains U+0001, the character that also separates the parts of a stored
        // criterion, so it survives only if decoding leaves later separators in the value.
        context.insert(std::make_shared<SmartList>(
            QStringLiteral("Work"),
            QList<SmartCriterion>{{CriterionField::tag, CriterionOp::is_, QStringLiteral("a\u0001b")}},
            SmartMatchMode::any));
        context.save();
    }
    platform::ModelContainer container(schema(), path);
    auto& context = container.mainContext();
    const auto items = context.fetch<ClipboardItem>();
    // Asserted rather than expected, because front() on an empty result is undefined and the test
    // has to stop first.
    ASSERT_EQ(items.size(), 1u);
    const auto& item = *items.front();
    EXPECT_EQ(item.id(), itemID);
    EXPECT_EQ(item.contentType(), ContentType::color);
    EXPECT_EQ(item.timestamp(), when);
    EXPECT_EQ(item.lastUsedAt(), when.addDays(1));
    EXPECT_EQ(item.useCount(), 3);
    EXPECT_TRUE(item.isPinned());
    EXPECT_EQ(item.imageData(), QByteArray("\x89PNG", 4));
    EXPECT_EQ(item.htmlData(), QByteArray("<b>x</b>"));
    EXPECT_FALSE(item.rtfData().has_value());
    EXPECT_EQ(item.collectionIDs(), QList<QUuid>{groupID});
    EXPECT_EQ(item.sourceApp(), QStringLiteral("Editor"));
    EXPECT_FALSE(item.recoveryToken().has_value());

    const auto snippets = context.fetch<Snippet>();
    ASSERT_EQ(snippets.size(), 1u);
    EXPECT_EQ(snippets.front()->placeholders(), QStringList{QStringLiteral("name")});
    const auto rules = context.fetch<ClipboardRule>();
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules.front()->actionRaw(), "block");
    // Running the reloaded rule shows that pattern, action and enabled flag work together again;
    // no output means blocked.
    EXPECT_EQ(rules.front()->apply(QStringLiteral("my secret")), std::nullopt);
    const auto groups = context.fetch<ClipboardCollection>();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups.front()->itemIDs(), QList<QUuid>{itemID});
    const auto presets = context.fetch<FormatPreset>();
    ASSERT_EQ(presets.size(), 1u);
    // The steps came back in order: " hi " is trimmed to "hi" and then becomes "HI".
    EXPECT_EQ(presets.front()->apply(QStringLiteral(" hi ")), "HI");
    const auto lists = context.fetch<SmartList>();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists.front()->matchMode(), SmartMatchMode::any);
    ASSERT_EQ(lists.front()->criteria().size(), 1);
    EXPECT_EQ(lists.front()->criteria().front().value, QStringLiteral("a\u0001b"));
}

TEST(ModelStore, FieldWritesNotifyObservers)
{
    // The item belongs to no context, so the notice has to come from the setter itself: one index
    // per write, in the order of the writes.
    ClipboardItem item;
    QList<int> changed;
    item.addObserver([&](platform::PersistentModel&, int field) { changed.append(field); });
    item.setTags({QStringLiteral("x")});
    item.setIsPinned(true);
    EXPECT_EQ(changed, (QList<int>{ClipboardItem::Fields::tags.index, ClipboardItem::Fields::isPinned.index}));
}
