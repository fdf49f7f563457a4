/*
 * Runs clipboard capture against a real store, with the pasteboard, clock and scheduler replaced
 * by fakes the test controls. The fixture opens container, recovery, storage and snippets on
 * construction; a test then calls make() for a manager and poll() to have it look at the
 * pasteboard. Restarting closes and reopens the same file, after which make() is needed again.
 */
#include "CaptureTestSupport.h"

#include "Marbletab/Services/TempFileWriter.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>

namespace T = platform::PasteboardType;

// A refused write returns before anything is cleared, so the earlier content and the count stay.
// An accepted one replaces the content and raises the count once, however many formats it holds.
bool FakePasteboard::write(const platform::PasteboardContent& content)
{
    if (refuseWrites)
        return false;
    formats.clear();
    order.clear();
    const auto put = [&](const QString& type, const QByteArray& bytes) {
        order.append(type);
        formats.insert(type, bytes);
    };
    if (content.rtf)
        put(T::rtf, *content.rtf);
    if (content.html)
        put(T::html, *content.html);
    if (content.text)
        put(T::string, content.text->toUtf8());
    if (content.vector)
        put(T::mimeTypeForIdentifier(content.vector->first), content.vector->second);
    if (content.png)
        put(T::png, *content.png);
    if (content.tiff)
        put(T::tiff, *content.tiff);
    if (content.encodedImage)
        put(content.encodedImage->first, content.encodedImage->second);
    if (!content.fileURLs.isEmpty()) {
        QByteArray list;
        // Each address ends in CR LF, the last one included, as the URI list format asks.
        for (const QUrl& url : content.fileURLs)
            list += url.toEncoded() + "\r\n";
        put(T::uriList, list);
    }
    ++count;
    return true;
}

// Runs due jobs in order of time, moving the clock to each one's due time first. With advance(5)
// from 0, a job due at 2 that schedules another 2 seconds on has that one run at 4, and the clock
// ends at 5.
void FakeScheduler::advance(double seconds)
{
    const double until = now + seconds;
    for (;;) {
        auto due = jobs.end();
        // Searched afresh on each round, since the job just run may have added or removed others.
        // On equal times the strict comparison keeps the first one found.
        for (auto it = jobs.begin(); it != jobs.end(); ++it)
            if (it->second.due <= until && (due == jobs.end() || it->second.due < due->second.due))
                due = it;
        if (due == jobs.end())
            break;
        now = due->second.due;
        // The work is moved out and its entry erased before it runs, so it can change `jobs`
        // without touching the entry it came from.
        auto work = std::move(due->second.work);
        jobs.erase(due);
        work();
    }
    now = until;
}

CaptureFixture::CaptureFixture()
{
    settings = std::make_unique<platform::UserDefaults>(dir.filePath(QStringLiteral("settings.json")));
    LinkPreviewManager::Dependencies previews;
    // Answers at once with a made-up title, so previews need no network and no waiting.
    previews.fetch = [](const QUrl& url, LinkMetadataFetcher::Completion completion) {
        completion({LinkMetadataFetcher::Metadata{QStringLiteral("Page at ") + url.toString(), url}, std::nullopt});
    };
    previews.defaults = settings.get();
    linkPreviews = std::make_unique<LinkPreviewManager>(previews);
    capture = std::make_unique<platform::LineCapture>([this](const QString& line) { lines.append(line); });
    restart();
}

CaptureFixture::~CaptureFixture()
{
    close();
}

void CaptureFixture::restart()
{
    close();
    open();
}

// Goes in reverse of the opening: the manager points to storage and snippets, and those point to
// the recovery and the container's context. It also works before anything is open, which the first
// restart() relies on.
void CaptureFixture::close()
{
    manager.reset();
    snippets.reset();
    storage.reset();
    recovery.reset();
    container.reset();
}

void CaptureFixture::open()
{
    container = std::make_unique<platform::ModelContainer>(ModelContainerProvider::schema(),
                                                           dir.filePath(QStringLiteral("marbletab.store")));
    container->mainContext().setAutosaveEnabled(false);
    recovery = std::make_unique<PersistenceSaveRecovery>(PersistenceSaveRecovery::SaveAction{},
                                                         [](platform::ModelContext&) {});
    storage = std::make_unique<StorageManager>(&container->mainContext(), recovery.get());
    snippets = std::make_unique<SnippetManager>(&container->mainContext(), recovery.get(), false);
    snippets->ensureSavedGroup();
}

ClipboardManager::Dependencies CaptureFixture::dependencies()
{
    ClipboardManager::Dependencies d;
    d.pasteboard = &pasteboard;
    d.frontmostAppName = [this] { return frontmost; };
    d.storage = storage.get();
    d.snippets = snippets.get();
    d.settings = settings.get();
    d.now = [this] { return now; };
    d.schedule = scheduler.function();
    // Volume events are played by an unrelated signal: giving `volumeSource` a different name
    // calls the handler. A copy is kept so that a test can also call it directly.
    d.observeVolumeEvents = [this](QObject* receiver, std::function<void()> handler) {
        volumeHandler = handler;
        return QObject::connect(&volumeSource, &QObject::objectNameChanged, receiver, std::move(handler));
    };
    d.pruneLinkPreviews = [this](const QSet<QString>& liveURLs) { linkPreviews->pruneCache(liveURLs); };
    d.discardItemFiles = &TempFileWriter::discard;
    d.notify = [this](const QString& message) { notices.append(message); };
    d.recordClipboard = [this](const ClipboardItem& item, qsizetype characters) {
        recorded.push_back(item.content());
        recordedCharacters.push_back(characters);
    };
    d.isDemoActive = [this] { return demoActive; };
    d.bufferCapture = [this](const ClipboardManager::ItemPtr& item) {
        buffered.push_back(item);
        return true;
    };
    // Both volume lists are copied when dependencies() runs, so they have to be set before make().
    // The clock, the frontmost app and the demo flag are read through the fixture at the time of
    // each call.
    d.mountedVolumes = [m = mounted] { return m; };
    d.nonLocalVolumes = [n = nonLocal] { return n; };
    return d;
}

ClipboardManager& CaptureFixture::make()
{
    manager = std::make_unique<ClipboardManager>(dependencies());
    return *manager;
}

// Needs a manager from make(). Events are processed after the tick so that work it queued has a
// chance to finish before the test looks.
void CaptureFixture::poll()
{
    manager->capture().pollTick();
    QCoreApplication::processEvents();
}

std::vector<std::shared_ptr<ClipboardItem>> CaptureFixture::stored()
{
    // A separate context doesn't share the main one's unsaved changes, so an item shows up here
    // once it has been saved.
    platform::ModelContext fresh(*container);
    return fresh.fetch(platform::FetchDescriptor<ClipboardItem>{});
}

ClipboardManager::ItemPtr CaptureFixture::addStored(const QString& content, QDateTime timestamp)
{
    // Goes around the manager, straight into the store. An invalid timestamp stands for the
    // fixture's current time.
    auto item = std::make_shared<ClipboardItem>(QUuid::createUuid(), content, ContentType::text,
                                                timestamp.isValid() ? timestamp : now);
    container->mainContext().insert(item);
    container->mainContext().save();
    return item;
}

QByteArray samplePng(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

ClipboardManager::WriteResult writeNow(ClipboardManager& manager, const ClipboardManager::ItemPtr& item)
{
    // Empty until the callback has run, which tells "not reported yet" from every real outcome. If
    // the wait runs out, the failure is recorded and superseded is returned merely to have a
    // value.
    std::optional<ClipboardManager::WriteResult> result;
    manager.write(item, [&result](ClipboardManager::WriteResult outcome) { result = outcome; });
    // Picture writes are prepared on the shared pool, which the sanitizer build makes slow.
    if (!testsupport::waitUntil([&result] { return result.has_value(); }, 4 * testsupport::kPatienceMs))
        ADD_FAILURE() << "the write never reported how it went";
    return result.value_or(ClipboardManager::WriteResult::superseded);
}
