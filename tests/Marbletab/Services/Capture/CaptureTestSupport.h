#pragma once

#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Marbletab/Persistence/PersistenceSaveRecovery.h"
#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Persistence/StorageManager.h"
#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/Services/LinkPreviewManager.h"
#include "Platform/Logging.h"
#include "Platform/Pasteboard.h"
#include "Platform/UserDefaults.h"

#include <QHash>
#include <QTemporaryDir>

#include <map>
#include <memory>

// A clipboard in memory: what another application copied, or what we wrote.
class FakePasteboard : public platform::Pasteboard {
public:
    qint64 count = 0;
    QStringList order;
    QHash<QString, QByteArray> formats;
    QStringList reads; // formats asked for, in order
    std::optional<QString> source; // the application the clipboard names as the copy's maker
    bool refuseWrites = false; // as when another client keeps the clipboard
    // The text of copyText() as the clipboard's reader hands it over: decoded off the main thread.
    std::optional<QString> decoded;
    bool announces = false; // as X11's does: changed() with every new state

    void copy(std::initializer_list<std::pair<QString, QByteArray>> entries)
    {
        decoded.reset();
        formats.clear();
        order.clear();
        for (const auto& [type, bytes] : entries) {
            order.append(type);
            formats.insert(type, bytes);
        }
        ++count;
        if (announces)
            Q_EMIT changed();
    }
    void copyText(const QString& text)
    {
        copy({{platform::PasteboardType::string, text.toUtf8()}});
        decoded = text;
    }

    qint64 changeCount() const override { return count; }
    bool announcesChanges() const override { return announces; }
    QStringList types() override { return order; }
    std::optional<QByteArray> data(const QString& type) override
    {
        reads.append(type);
        if (!formats.contains(type))
            return std::nullopt;
        return formats.value(type);
    }
    std::optional<QString> string() override
    {
        const auto bytes = data(platform::PasteboardType::string);
        if (!bytes)
            return std::nullopt;
        return decoded ? *decoded : QString::fromUtf8(*bytes);
    }
    std::optional<QString> sourceApplicationName() override { return source; }
    void clearContents() override { copy({}); }
    bool write(const platform::PasteboardContent& content) override;
};

// Delayed work run by hand against a fake clock.
struct FakeScheduler {
    double now = 0;
    struct Job {
        double due;
        std::function<void()> work;
    };
    std::map<int, Job> jobs;
    int next = 0;

    std::function<std::function<void()>(double, std::function<void()>)> function()
    {
        return [this](double seconds, std::function<void()> work) {
            const int id = next++;
            jobs[id] = {now + seconds, std::move(work)};
            return std::function<void()>([this, id] { jobs.erase(id); });
        };
    }
    void advance(double seconds);
};

// A manager over a temporary store, settings file and fake platform.
struct CaptureFixture {
    QTemporaryDir dir;
    std::unique_ptr<platform::ModelContainer> container;
    std::unique_ptr<PersistenceSaveRecovery> recovery;
    std::unique_ptr<StorageManager> storage;
    std::unique_ptr<SnippetManager> snippets;
    std::unique_ptr<platform::UserDefaults> settings;
    // Over `settings`; every fetch finds the title "Page at <url>" at once.
    std::unique_ptr<LinkPreviewManager> linkPreviews;
    FakePasteboard pasteboard;
    FakeScheduler scheduler;
    std::optional<QString> frontmost = QStringLiteral("Editor");
    QDateTime now = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    bool demoActive = false;
    std::vector<ClipboardManager::ItemPtr> buffered;
    std::vector<QString> recorded;
    std::vector<qsizetype> recordedCharacters; // beside `recorded`
    QStringList notices; // what the user was told
    QSet<QString> mounted{QStringLiteral("/")};
    QSet<QString> nonLocal;
    QObject volumeSource;
    std::function<void()> volumeHandler;
    QStringList lines;
    std::unique_ptr<platform::LineCapture> capture;
    std::unique_ptr<ClipboardManager> manager;

    CaptureFixture();
    ~CaptureFixture();
    ClipboardManager::Dependencies dependencies();
    // Makes the manager (loading the history).
    ClipboardManager& make();
    // Reopens the store and everything on it, as a restart does.
    void restart();
    // The two halves of a restart, for tests that change the store file in between.
    void close();
    void open();
    // Runs a poll and lets the queued insertion happen.
    void poll();
    std::vector<std::shared_ptr<ClipboardItem>> stored();
    ClipboardManager::ItemPtr addStored(const QString& content, QDateTime timestamp = {});
};

QByteArray samplePng(int width = 12, int height = 7);

// Writes the item and waits (running the event loop) until the write is done.
ClipboardManager::WriteResult writeNow(ClipboardManager& manager, const ClipboardManager::ItemPtr& item);
