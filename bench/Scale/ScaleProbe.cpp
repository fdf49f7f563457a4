// One launch of the capture side on a given store, in a fresh process so that its memory is its
// own: open the store, start the clipboard manager (tray-ready), wait until the whole history is
// loaded; optionally capture ten 50 MB texts. Prints one JSON object:
//   {"ready_ms":…, "loaded_ms":…, "items":…, "rss_loaded_kb":…, "rss_after_captures_kb":…}
// Usage: scale_probe <store> [--big-captures]

#include "CaptureTestSupport.h"
#include "HistoryCorpus.h"

#include "Marbletab/Services/HistorySearchIndex.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

qint64 residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString storePath = QString::fromLocal8Bit(argv[1]);
    const bool bigCaptures = argc > 2 && qstrcmp(argv[2], "--big-captures") == 0;

    QTemporaryDir scratch;
    platform::UserDefaults settings(scratch.filePath(QStringLiteral("settings.json")));
    auto container = ModelContainerProvider::openStore(storePath, QString());
    PersistenceSaveRecovery recovery;
    StorageManager storage(&container->mainContext(), &recovery);
    SnippetManager snippets(&container->mainContext(), &recovery, false);
    FakePasteboard pasteboard;
    ClipboardManager::Dependencies d = ClipboardManager::Dependencies::live();
    d.pasteboard = &pasteboard;
    d.storage = &storage;
    d.snippets = &snippets;
    d.settings = &settings;
    d.isTestRun = [] { return true; };
    ClipboardManager manager(d);
    manager.startMonitoring();
    const qint64 ready = clock.elapsed();

    bool loaded = manager.isHistoryLoaded();
    QObject::connect(&manager, &ClipboardManager::historyLoaded, [&] { loaded = true; });
    while (!loaded)
        QCoreApplication::processEvents();
    const qint64 loadedAt = clock.elapsed();
    QCoreApplication::processEvents();
    const qint64 rssLoaded = residentKilobytes();

    qint64 rssAfter = -1;
    if (bigCaptures) {
        for (int i = 0; i < 10; ++i) {
            QString text = QStringLiteral("capture %1 ").arg(i);
            while (text.size() < 50'000'000)
                text += HistoryCorpus::word(i * 7 + text.size() % 300) + u' ';
            pasteboard.copyText(text);
            text.clear();
            manager.pollTick();
            QCoreApplication::processEvents();  // the queued insertion and its save
            pasteboard.clearContents();
            manager.syncChangeCountToPasteboard();
        }
        QCoreApplication::processEvents();
        rssAfter = residentKilobytes();
        // Leave the store as it was for the next run.
        QList<QUuid> captured;
        for (size_t i = 0; i < 10 && i < manager.items().size(); ++i)
            captured.append(manager.items()[i]->id());
        manager.removeItems(captured);
    }
    std::printf("{\"ready_ms\":%lld,\"loaded_ms\":%lld,\"items\":%zu,\"rss_loaded_kb\":%lld,\"rss_after_captures_kb\":%lld}\n",
                ready, loadedAt, manager.items().size(), rssLoaded, rssAfter);
    return 0;
}
