/*
 * Checks what the model macro declares, the field order, names, options and defaults, without
 * opening a store.
 */
#include "tests/Platform/ObjectStore/TestModels.h"

#include <gtest/gtest.h>

using F = SampleRecord::Fields;

TEST(ObjectStoreDeclaration, ModelDeclaresFieldsInOrderWithDefaults)
{
    const platform::EntityType& entity = SampleRecord::entity();
    EXPECT_EQ(entity.name(), QStringLiteral("SampleRecord"));
    ASSERT_EQ(entity.fieldCount(), int(F::fieldCount));
    EXPECT_EQ(entity.field(F::id.index).name, QStringLiteral("id"));
    EXPECT_TRUE(entity.field(F::image.index).options.externalStorage);
    auto record = std::make_shared<SampleRecord>();
    EXPECT_EQ(record->title(), QStringLiteral("untitled"));
    EXPECT_FALSE(record->id().isNull());
    record->setIsPinned(true);
    EXPECT_TRUE(record->isPinned());
    // The descriptor is built but never run. Its worth is that it compiles: the predicate combines
    // comparisons, negation, null and list tests, and the sort list mixes a field paired with an
    // order and a bare field.
    auto descriptor = platform::FetchDescriptor<SampleRecord>{
        .predicate = (F::isPinned == true && !(F::count >= 3)) || F::usedAt.isNull() || F::id.isIn(QList<QUuid>{}),
        .sortBy = {{F::createdAt, platform::SortOrder::reverse}, F::title},
        .fetchLimit = 10};
    EXPECT_EQ(descriptor.sortBy.size(), 2u);
}
