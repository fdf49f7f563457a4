// The in-process notification hub and its typed payload reads.
#include "Marbletab/Utilities/NotificationCenter.h"
#include "Marbletab/Utilities/NotificationNames.h"

#include <gtest/gtest.h>

TEST(NotificationCenter, DeliversAtOnceToObserversOfThatNameWhileTheyLive)
{
    NotificationCenter& center = NotificationCenter::shared();
    QList<QVariantMap> fits;
    int keepOpen = 0;
    // Declared after the locals its handlers capture by reference, so it is destroyed before them
    // even when an ASSERT returns early. The shared hub outlives the test and must not call into
    // dead locals.
    auto observer = std::make_unique<QObject>();
    center.observe(marbletabFitContentHeight, observer.get(), [&](const QVariantMap& info) { fits << info; });
    center.observe(marbletabKeepOpenChanged, observer.get(), [&](const QVariantMap&) { ++keepOpen; });

    center.post(marbletabFitContentHeight, {{NotificationKey::height, 300.0}, {NotificationKey::minimumHeight, 200.0}});
    // No event loop runs between post and this check, so delivery has to happen inside post.
    ASSERT_EQ(fits.size(), 1);
    EXPECT_EQ(keepOpen, 0);
    center.post(marbletabKeepOpenChanged);
    EXPECT_EQ(keepOpen, 1);

    observer.reset();
    center.post(marbletabKeepOpenChanged);
    EXPECT_EQ(keepOpen, 1);
}

TEST(NotificationCenter, PayloadValuesCountOnlyWithTheirExactType)
{
    const QVariantMap info{{NotificationKey::height, QStringLiteral("300")},
                           {NotificationKey::minimumHeight, 200.0},
                           {NotificationKey::index, 3},
                           {NotificationKey::reversed, true},
                           {NotificationKey::frontmostApp, NotificationCenter::null()}};
    // A string that reads as a number is still no double, and further down the int 3 is not
    // widened to one, though QVariant itself could convert both.
    EXPECT_EQ(NotificationCenter::value<double>(info, NotificationKey::height), std::nullopt);
    EXPECT_EQ(NotificationCenter::value<double>(info, NotificationKey::minimumHeight), 200.0);
    EXPECT_EQ(NotificationCenter::value<int>(info, NotificationKey::index), 3);
    EXPECT_EQ(NotificationCenter::value<double>(info, NotificationKey::index), std::nullopt);
    EXPECT_EQ(NotificationCenter::value<bool>(info, NotificationKey::reversed), true);
    // The null marker and a missing key both read as nullopt; only contains tells them apart.
    EXPECT_EQ(NotificationCenter::value<QString>(info, NotificationKey::frontmostApp), std::nullopt);
    EXPECT_TRUE(info.contains(NotificationKey::frontmostApp));
    EXPECT_EQ(NotificationCenter::value<bool>(info, NotificationKey::frontmostIcon), std::nullopt);
}
