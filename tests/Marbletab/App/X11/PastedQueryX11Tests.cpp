// A long text pasted into the overlay's search field of the real tovan binary, over a history of
// 10 000 items: "the " 2 500 times once held the main thread for 20 s, the Escapes pressed after
// it unanswered. The keys after the paste are answered while its texts are read off the main
// thread.
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Persistence/HistorySearchIndex.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Platform/ObjectStore/ModelContext.h"
#include "Platform/Paths.h"
#include "Platform/UserDefaults.h"
#include "DesktopDriver.h"
#include "X11TestSupport.h"
#include "support/TovanProcess.h"

#include <QDBusConnection>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace desktop;
using namespace x11test;

namespace {

constexpr int kLaunchMs = 60000;
constexpr int kItems = 10'000;
// Far below the 20 s the paste once held the app (longer still in this build), far above what a
// keystroke of a free main thread takes on a loaded machine.
constexpr int kAnsweredMs = 8000;

// Ten thousand sentences of common words, as the history the query froze.
void fillHistory()
{
    static const QStringList words = QStringLiteral(
        "the of and to in is you that it he was for on are as with his they at be this have from or one had by "
        "word but not what all were we when your can said there use an each which she do how their if will up")
                                         .split(u' ');
    QRandomGenerator random(65);
    const auto sentence = [&](int count) -> QString {
        QStringList picked;
        for (int i = 0; i < count; ++i)
            picked.append(words[int(random.bounded(words.size()))]);
        return picked.join(u' ') + u'.';
    };
    platform::ModelContainer container(ModelContainerProvider::schema(), ModelContainerProvider::storeURL());
    HistorySearchIndex::addTo(container);
    platform::ModelContext& context = container.mainContext();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < kItems; ++i)
        context.insert(std::make_shared<ClipboardItem>(QUuid::createUuid(), sentence(3 + int(random.bounded(40))),
                                                       ContentType::text, now.addSecs(-60LL * (kItems - i))));
    context.save();
}

} // namespace

TEST(PastedQuery, TheKeysAfterALongPastedQueryAreAnsweredWhileItIsSearched)
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "the private session bus is missing";
    removeStoreAndSettings();
    markReturningUser();
    fillHistory();
    // The searches off the main thread say which query they read.
    qputenv("QT_LOGGING_RULES", "com.marbletab.app.LongTextMatches.debug=true");
    TovanProcess tovan;
    qunsetenv("QT_LOGGING_RULES");
    ASSERT_TRUE(tovan.waitForLog(QStringLiteral("Launch finished: ready"), kLaunchMs)) << tovan.log().toStdString();

    const QString query = QStringLiteral("the ").repeated(2500);
    std::unique_ptr<Helper> owner = xclipOffer(query.toUtf8(), QStringLiteral("UTF8_STRING"));
    ASSERT_TRUE(waitUntil([] { return historyCount() == kItems + 1; })) << tovan.log().toStdString();
    ASSERT_TRUE(openOverlay(tovan));

    const qsizetype pasted = tovan.log().size();
    const int closed = tovan.count(QStringLiteral("closeOverlay"));
    // The first Escape leaves the field that holds the query, the second closes the overlay.
    ASSERT_TRUE(key(QStringLiteral("ctrl+v Escape Escape")));
    EXPECT_TRUE(waitUntil([&] { return tovan.count(QStringLiteral("closeOverlay")) > closed; }, kAnsweredMs))
        << "Escape after the paste went unanswered\n" << tovan.log().mid(pasted).toStdString();
    // The paste reached the field: its query was searched.
    const QString searched = QStringLiteral("for a text of %1 characters").arg(query.trimmed().size());
    EXPECT_TRUE(tovan.log().mid(pasted).contains(searched)) << tovan.log().mid(pasted).toStdString();
}
