// One launch of the capture side on a given store, in a fresh process so that its memory is its
// own: open the store, start the clipboard manager (capture live), wait until the whole history
// is loaded; optionally capture ten 50 MB texts. Its last line is one JSON object (times from
// the start of main()):
//   {"app_ms", "ready_ms", "ready_cpu_ms", "loaded_ms", "loaded_cpu_ms", "items", "rss_loaded_kb",
//    "rss_after_captures_kb"}
// Usage: scale_probe <store> [--big-captures]

#include "CaptureTestSupport.h"
#include "HistoryCorpus.h"
#include "Marbletab/App/MarbletabApp.h"


#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/resource.h>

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

// CPU time of the process so far (user and system), in milliseconds.
qint64 cpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();
    if (argc < 2)
        return 2;
    MarbletabApp::configureAllocator();
    // Nothing of the user's: settings, data and runtime folders are throw-away.
    QTemporaryDir scratch;
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        qputenv(variable, scratch.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 appReady = clock.elapsed();
    const QString storePath = QString::fromLocal8Bit(argv[1]);
    const bool bigCaptures = argc > 2 && qstrcmp(argv[2], "--big-captures") == 0;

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
    ClipboardManager manager(d);
    manager.startMonitoring();
    const qint64 ready = clock.elapsed();
    const qint64 readyCpu = cpuMilliseconds();

    bool loaded = manager.loader().isLoaded();
    QObject::connect(&manager, &ClipboardManager::historyLoaded, [&] { loaded = true; });
    while (!loaded)
        QCoreApplication::processEvents();
    const qint64 loadedAt = clock.elapsed();
    const qint64 loadedCpu = cpuMilliseconds();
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
            manager.capture().pollTick();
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
    std::printf("\n{\"app_ms\":%lld,\"ready_ms\":%lld,\"ready_cpu_ms\":%lld,\"loaded_ms\":%lld,\"loaded_cpu_ms\":%lld,"
                "\"items\":%zu,\"rss_loaded_kb\":%lld,\"rss_after_captures_kb\":%lld}\n",
                appReady, ready, readyCpu, loadedAt, loadedCpu, manager.items().size(), rssLoaded, rssAfter);
    return 0;
}
