// Resident memory of the overlay list scrolled over 100 image items: screenshots of 2-4 MP as PNG
// (1-3 MB each) in a store, the history loaded from it as at launch, then every row brought into
// view and painted with its thumbnail. Run the program afresh for each figure: resident memory is
// the process's.
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Marbletab/Persistence/PersistenceSaveRecovery.h"
#include "Marbletab/Persistence/StorageManager.h"
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Overlay/OverlayListModel.h"
#include "Marbletab/Views/Overlay/OverlayListView.h"
#include "Platform/ObjectStore/ModelContainer.h"
#include "Platform/ObjectStore/ModelContext.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

namespace {

constexpr int kItems = 100;

// Finds the status line that begins with field and reads its first number, which the kernel gives
// in kB: "VmRSS: 204800 kB" becomes 200. The colon is part of field, since the number is taken
// from right after it. Returns 0 when no line matches.
double residentMB(const char* field = "VmRSS:")
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Something like a screen capture: a window chrome, lines of text and a photo-like noisy panel,
// which keeps the PNG at a real screenshot's size.
QByteArray screenshot(QSize size, int seed)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0xf4, 0xf5, 0xf7));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width(), 36), QColor(0x2b, 0x2f, 0x36));
    painter.setPen(QColor(0x30, 0x30, 0x30));
    painter.setFont(QFont(QStringLiteral("Sans"), 11));
    for (int y = 60, line = 0; y < size.height(); y += 22, ++line)
        painter.drawText(24, y, QStringLiteral("%1. Quarterly revenue by region, draft %2 — figures in thousands").arg(line).arg(seed));
    const QRect panel(size.width() / 2, 80, size.width() / 2 - 40, size.height() / 2);
    // Painting has to end before the loop below writes pixels straight into the image's memory
    // through scanLine.
    painter.end();
    // The seed fixes the noise, so a given picture gets the same panel in every run while
    // different seeds give pictures that differ.
    QRandomGenerator random{quint32(seed)};
    for (int y = panel.top(); y < panel.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = panel.left(); x < panel.right(); ++x) {
            // Averages a horizontal and a vertical ramp. At 1920 × 1080 the panel's top left pixel
            // is x 960, y 80: 127 and 18 give 72, so red is 72 to 83 and blue 183. qRgb masks each
            // channel instead of clamping it, so the sums must stay within 0 to 255.
            const int base = (x * 255 / size.width() + y * 255 / size.height()) / 2;
            const int jitter = int(random.bounded(24));
            row[x] = qRgb(base + jitter / 2, 128 + jitter, 255 - base);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A store of kItems image items; ten different screenshots, each stored ten times.
QString makeStore(const QTemporaryDir& dir, qint64* storedBytes)
{
    const QString path = dir.filePath(QStringLiteral("images.store"));
    platform::ModelContainer container(ModelContainerProvider::schema(), path);
    const QSize sizes[] = {{1920, 1080}, {2560, 1440}, {1680, 1050}, {2048, 1536}, {1440, 2560}};
    std::vector<QByteArray> pictures;
    for (int i = 0; i < 10; ++i)
        pictures.push_back(screenshot(sizes[i % 5], i));
    *storedBytes = 0;
    for (int i = 0; i < kItems; ++i) {
        const QByteArray& picture = pictures[size_t(i % 10)];
        auto item = std::make_shared<ClipboardItem>(QUuid::createUuid(), QStringLiteral("[Image %1]").arg(i),
                                                    ContentType::image,
                                                    QDateTime::currentDateTimeUtc().addSecs(-i));
        item->setImageData(picture);
        container.mainContext().insert(item);
        *storedBytes += picture.size();
    }
    container.mainContext().save();
    // The caller opens a second container on the same path once this function returns, so the
    // inserted items must have reached the store by then.
    container.waitForWrites(60'000);
    return path;
}

// Lets every background answer of the rows in view arrive, repainting as they do.
void settle(OverlayListView& view, QImage& frame)
{
    // Painting comes last in a round because it is what asks for missing thumbnails: what round
    // one requests is waited for and drawn in round two, and the third covers requests made by
    // that second paint. Only work on the global thread pool is waited for.
    for (int round = 0; round < 3; ++round) {
        QApplication::processEvents();
        QThreadPool::globalInstance()->waitForDone();
        QApplication::processEvents();
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        view.viewport()->render(&painter);
    }
}

void BM_ScrollOverImageRows(benchmark::State& state)
{
    QTemporaryDir dir;
    qint64 storedBytes = 0;
    const QString path = makeStore(dir, &storedBytes);
    for (auto _ : state) {
        auto container = ModelContainerProvider::openStore(path, {});
        PersistenceSaveRecovery recovery({}, [](platform::ModelContext&) {});
        StorageManager history(&container->mainContext(), &recovery);
        const auto items = history.loadItems().value();
        // Taken before a model or view exists, so it counts the image reads of opening and loading
        // alone, none caused by painting.
        const quint64 readsAtLaunch = container->externalReadCount();

        OverlayListModel model;
        auto* view = new OverlayListView;
        ThemedContainer shown(ThemeManager::shared(), view);
        view->setModel(&model);
        model.setContent(items);
        shown.resize(460, 640);
        shown.show();
        QApplication::processEvents();
        // The window is already shown and its first events handled, so the cost of the widgets
        // themselves belongs to the baseline and not to the growth.
        const double start = residentMB();
        // VmHWM is the highest resident size the process has ever had, including while makeStore
        // drew and encoded its pictures. peak_growth_MB therefore stays at 0 until scrolling
        // exceeds that earlier peak.
        const double startPeak = residentMB("VmHWM:");

        int thumbnails = 0;
        QObject::connect(&view->thumbnails(), &RowThumbnailCache::thumbnailReady, [&thumbnails] { ++thumbnails; });
        QImage frame(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        QScrollBar* bar = view->verticalScrollBar();
        settle(*view, frame);
        while (bar->value() < bar->maximum()) {
            // Steps of half a page bring each row into view before it leaves again. setValue
            // clamps to the maximum, which ends the loop: with a page of 600 and a maximum of 1000
            // the stops are 300, 600, 900 and 1000. The page step must be at least 2, or the bar
            // would not move.
            bar->setValue(bar->value() + bar->pageStep() / 2);
            settle(*view, frame);
        }
        const double after = residentMB();
        state.counters["stored_MB"] = double(storedBytes) / (1024.0 * 1024.0);
        state.counters["launch_image_reads"] = double(readsAtLaunch);
        state.counters["thumbnails"] = double(thumbnails);
        state.counters["rss_start_MB"] = start;
        state.counters["rss_after_MB"] = after;
        state.counters["rss_growth_MB"] = after - start;
        state.counters["peak_growth_MB"] = residentMB("VmHWM:") - startPeak;
    }
}
// The counters are assigned, not summed, so with more iterations only the last would be reported,
// measured on memory the earlier ones had already touched.
BENCHMARK(BM_ScrollOverImageRows)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
