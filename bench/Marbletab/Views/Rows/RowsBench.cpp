// Painting history rows: a screen of 20 mixed rows with warm caches, the same screen while every
// thumbnail misses (the paint must cost no more than a placeholder), and measuring one row cold.
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Marbletab/Services/LinkPreviewManager.h"
#include "Marbletab/Views/Rows/ClipboardItemDelegate.h"
#include "Marbletab/Views/Rows/RowStateStore.h"
#include "Marbletab/Views/Rows/RowThumbnailCache.h"
#include "Platform/ObjectStore/ModelContainer.h"
#include "Platform/ObjectStore/ModelContext.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <benchmark/benchmark.h>

namespace {

constexpr int kWidth = 460;
constexpr int kRows = 20;

QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0x6f, 0xb1, 0xe8));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Twenty rows of mixed kinds in a store, with the delegate and everything behind it.
struct Screen {
    // The order of the members matters, as they are built from top to bottom and destroyed in
    // reverse. The directory comes first because the store and the defaults file live in it, and
    // it is removed last. The link previews take the address of defaults, the row states take the
    // addresses of thumbnails and links, and the delegate is handed both states and thumbnails.
    QTemporaryDir dir;
    platform::ModelContainer container{ModelContainerProvider::schema(), dir.filePath("bench.store")};
    platform::UserDefaults defaults{dir.filePath("defaults.json")};
    LinkPreviewManager links{[this] {
        LinkPreviewManager::Dependencies d;
        d.defaults = &defaults;
        // Answers within the call, with a fixed title and the URL it was given, so the link rows
        // need no network and their cost does not depend on a server.
        d.fetch = [](const QUrl& url, LinkMetadataFetcher::Completion completion) {
            completion({LinkMetadataFetcher::Metadata{QStringLiteral("Invoice #48213 — Example Billing"), url}, std::nullopt});
        };
        return d;
    }()};
    RowThumbnailCache thumbnails{[] {
        RowThumbnailCache::Dependencies d;
        d.mountedVolumes = [] { return QSet<QString>{QStringLiteral("/")}; };
        // Background work has to go to the global pool, here and in the row states below, because
        // warm() waits on that pool before it delivers the answers.
        d.runInBackground = [](std::function<void()> work) { QThreadPool::globalInstance()->start(std::move(work)); };
        return d;
    }()};
    RowStateStore states{[this] {
        RowStateStore::Dependencies d;
        // A fixed set with just the root keeps the machine's real mounts out of the measurement.
        d.mountSnapshot = [] { return QSet<QString>{QStringLiteral("/")}; };
        d.runInBackground = [](std::function<void()> work) { QThreadPool::globalInstance()->start(std::move(work)); };
        d.isInStore = [](const ClipboardItem& item) { return item.modelContext() != nullptr; };
        d.thumbnails = &thumbnails;
        d.linkPreviews = &links;
        return d;
    }()};
    ClipboardItemDelegate delegate{states, thumbnails};
    QStandardItemModel model;
    std::vector<std::shared_ptr<ClipboardItem>> items;
    QImage canvas;

    explicit Screen(PanelDensity density)
    {
        // Keeps automatic saves of the inserted rows from running in the middle of a timed paint.
        container.mainContext().setAutosaveEnabled(false);
        const QByteArray picture = png(1280, 800);
        for (int i = 0; i < kRows; ++i) {
            const ContentType type = allContentTypes[std::size_t(i) % allContentTypes.size()];
            auto item = std::make_shared<ClipboardItem>(QUuid::createUuid(), QString(), type);
            // There is no default case, so a compiler that checks enum switches can point out a
            // new content type; until it is handled here, its rows would keep the empty content
            // given above.
            switch (type) {
            case ContentType::url: item->setContent(QStringLiteral("https://billing.example.org/invoices/%1").arg(i)); break;
            case ContentType::image: item->setImageData(picture); break;
            case ContentType::file: item->setFileURL(dir.filePath("bench.store")); break;
            case ContentType::text:
            case ContentType::code:
            case ContentType::email:
            case ContentType::phone:
            case ContentType::color:
                item->setContent(QStringLiteral("Row %1: thanks for the quick turnaround on the Q3 numbers; the revised "
                                                "forecast is attached and the summary is on page two.")
                                     .arg(i));
            }
            item->setTags({QStringLiteral("work"), QStringLiteral("q3")});
            item->setSourceApp(QStringLiteral("Thunderbird"));
            container.mainContext().insert(item);
            items.push_back(item);
            auto* row = new QStandardItem;
            row->setData(QVariant::fromValue(item), ClipboardItemDelegate::ItemRole);
            row->setData(i + 1, ClipboardItemDelegate::RowNumberRole);
            // Rows 1 to 9 show their number; from row 10 on the number is still set but the flag
            // is false.
            row->setData(i < 9, ClipboardItemDelegate::ShowRowNumberRole);
            model.appendRow(row);
        }
        ClipboardItemDelegate::Environment environment;
        environment.appearance.density = density;
        environment.listWidth = kWidth;
        delegate.setEnvironment(environment);
        // Room for 20 rows averaging 200 pixels in height. Anything below the bottom edge would be
        // clipped and so cost less to paint than it should.
        canvas = QImage(kWidth, 4000, QImage::Format_ARGB32_Premultiplied);
    }

    void paint()
    {
        // The canvas is not cleared between calls, so the timed figure holds no fill and each pass
        // paints over the one before.
        QPainter painter(&canvas);
        QStyleOptionViewItem option;
        option.palette = QApplication::palette();
        int y = 0;
        for (int row = 0; row < kRows; ++row) {
            const QModelIndex index = model.index(row, 0);
            // Each row is measured and then painted, so both costs are in the figure. The height
            // also places the next row directly below.
            const QSize size = delegate.sizeHint(option, index);
            option.rect = QRect(0, y, kWidth, size.height());
            delegate.paint(&painter, option, index);
            y += size.height();
        }
    }

    // Paints until every background answer (file checks, thumbnails, link cards) is in.
    void warm()
    {
        // A fixed number of rounds, with no check that everything has arrived. One answer can lead
        // the next paint to ask for more, hence the repeats. The pause gives late events time to
        // be queued before the second delivery, and makes warming take at least 100 ms.
        for (int i = 0; i < 50; ++i) {
            paint();
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
            QThread::msleep(2);
            QCoreApplication::processEvents();
        }
    }
};

void BM_PaintScreenWarm(benchmark::State& state)
{
    Screen screen(static_cast<PanelDensity>(state.range(0)));
    screen.warm();
    for (auto _ : state)
        screen.paint();
    state.SetLabel(toString(static_cast<PanelDensity>(state.range(0))).toStdString());
}
BENCHMARK(BM_PaintScreenWarm)->Arg(int(PanelDensity::full))->Arg(int(PanelDensity::compact))->Arg(int(PanelDensity::list))->Unit(benchmark::kMillisecond);

// Every image row misses its thumbnail at every paint: the row draws its placeholder and only
// asks for the image.
void BM_PaintScreenThumbnailMisses(benchmark::State& state)
{
    Screen screen(PanelDensity::full);
    screen.warm();
    for (auto _ : state) {
        state.PauseTiming();
        // Removal happens with the clock stopped, and by the id of every item, whether or not it
        // is an image row.
        for (const auto& item : screen.items)
            screen.thumbnails.remove(item->id());
        // No events are processed in this loop, so those posted to the cache would pile up from
        // one iteration to the next. Loads begun by an earlier paint may still be running on the
        // pool while a later one is timed.
        QCoreApplication::removePostedEvents(&screen.thumbnails);
        state.ResumeTiming();
        screen.paint();
    }
}
BENCHMARK(BM_PaintScreenThumbnailMisses)->Unit(benchmark::kMillisecond);

// The same screen, measured afresh each time (what a row costs the first time it is shown).
void BM_PaintScreenCold(benchmark::State& state)
{
    Screen screen(PanelDensity::full);
    // Warming first puts the thumbnails, file checks and link cards in place, so the loop does not
    // time a wait for them.
    screen.warm();
    for (auto _ : state) {
        // Only the delegate is invalidated, not the thumbnail cache or the row states. The call
        // runs with the clock on, so its own cost is part of the result.
        screen.delegate.invalidate();
        screen.paint();
    }
}
BENCHMARK(BM_PaintScreenCold)->Unit(benchmark::kMillisecond);

} // namespace
