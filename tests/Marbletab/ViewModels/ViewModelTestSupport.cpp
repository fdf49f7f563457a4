/*
 * Builds a view model for tests on top of a capture fixture, with each callback it needs answered
 * from fixture fields. make() wires the dependencies and constructs the view model. The callbacks
 * then read fields such as capture.now or demoActive at the moment they are called, and append
 * what they are asked to do to lists a test can inspect. The helpers that add items, groups and
 * lists end by running the event loop, so a test can check the view model straight after them.
 */
#include "ViewModelTestSupport.h"


#include <QCoreApplication>

ViewModelFixture::ViewModelFixture()
{
    capture.now = QDateTime(QDate(2026, 6, 1), QTime(12, 0), QTimeZone("Europe/Berlin"));
}

ViewModelFixture::~ViewModelFixture()
{
    // The view model holds raw pointers into capture and closures over this fixture, so it goes
    // while both are still whole.
    viewModel.reset();
}

ClipboardViewModel::Dependencies ViewModelFixture::dependencies()
{
    ClipboardViewModel::Dependencies d;
    d.clipboardManager = capture.manager.get();
    d.snippetManager = capture.snippets.get();
    d.storageManager = capture.storage.get();
    d.settings = capture.settings.get();
    d.now = [this] { return capture.now; };
    // Takes a copy of d.now, which therefore has to be set first; relative dates then follow
    // capture.now.
    d.dateDetector = std::make_shared<DatePhraseDetector>(d.now, calendar);
    d.searchCandidates = [this](const QString& needle, std::span<const qint64> among,
                                std::vector<qint64>* unsearched) -> std::optional<platform::RowSet> {
        // The hook is looked up on each call, so a test may set or swap it after make().
        return searchCandidates ? searchCandidates(needle, among, unsearched) : std::nullopt;
    };
    d.searchLongTexts = [this](const QString& needle, std::vector<qint64> rows,
                               std::function<void(std::optional<platform::RowSet>)> done) -> std::function<void()> {
        // With no hook, done is never called and the caller gets a function that does nothing.
        if (!searchLongTexts)
            return [] {};
        return searchLongTexts(needle, std::move(rows), std::move(done));
    };
    d.isDemoActive = [this] { return demoActive; };
    d.recordSearch = [this] { ++searchesCounted; };
    d.undoShortcut = [this] { return undoShortcut; };
    d.postNotification = [this](const QString& title, const QString& body, std::function<void()> undelivered) {
        notifications.append(title + QStringLiteral(": ") + body);
        // The callback may be empty, and calling an empty std::function throws.
        if (notificationsUndelivered && undelivered)
            undelivered();
    };
    d.presentFeedback = [this](const QString& message, bool isFailure) { feedback.push_back({message, isFailure}); };
    d.exportFile = [this](ExportFormat format, const ClipboardViewModel::ItemList& items, const QString& baseName,
                          bool, bool) -> ClipboardViewModel::Dependencies::ExportResult {
        // Recorded before the error check, so failed exports are listed too.
        exports.push_back({format, items.size(), baseName});
        if (exportError)
            return {std::nullopt, *exportError};
        return {QStringLiteral("/run/exports/") + baseName + QLatin1Char('.') + fileExtension(format), {}};
    };
    d.revealFile = [this](const QUrl& file) { revealed.append(file); };
    d.textSeparator = [] { return QStringLiteral("\n"); };
    return d;
}

ClipboardViewModel& ViewModelFixture::make()
{
    // An existing manager is kept, so a second call gives a new view model over the same one and
    // ends the reference returned earlier.
    if (!capture.manager)
        capture.make();
    viewModel = std::make_unique<ClipboardViewModel>(dependencies());
    settle();
    return *viewModel;
}

void ViewModelFixture::settle()
{
    // A delivery may queue the next one; two rounds let every queued one arrive.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

ClipboardManager::ItemPtr ViewModelFixture::add(const QString& content, ContentType type, int minutesAgo)
{
    // With the clock at 12:00, minutesAgo = 90 dates the item 10:30.
    auto item = std::make_shared<ClipboardItem>(QUuid::createUuid(), content, type, capture.now.addSecs(-60 * minutesAgo));
    capture.container->mainContext().insert(item);
    // Saved before reload(), which reads the list back from the store.
    capture.container->mainContext().save();
    reload();
    return item;
}

void ViewModelFixture::reload()
{
    if (capture.manager)
        capture.manager->loadItems();
    settle();
}

void ViewModelFixture::file(const ClipboardManager::ItemPtr& item, const QUuid& groupID)
{
    capture.snippets->addItemToCollection(item->id(), groupID);
    item->setIsPinned(true);
    capture.container->mainContext().save();
    settle();
}

// Dates come from the real clock, so changing capture.now does not affect group order.
std::shared_ptr<ClipboardCollection> ViewModelFixture::addGroup(const QString& name, const QList<QUuid>& members)
{
    // Groups list in creation order: each one a second after the last, all after the Saved group.
    auto group = std::make_shared<ClipboardCollection>(QUuid::createUuid(), name, QStringLiteral("folder"),
                                                       QStringLiteral("blue"), members,
                                                       QDateTime::currentDateTimeUtc().addSecs(++groupsMade));
    capture.snippets->addCollection(group);
    settle();
    return group;
}

std::shared_ptr<SmartList> ViewModelFixture::addSmartList(const QString& name, const QList<SmartCriterion>& criteria,
                                                          SmartMatchMode mode, bool followsFrontmostApp)
{
    // The last argument counts up from 1, giving each list of a fixture its own number.
    auto list = std::make_shared<SmartList>(name, criteria, mode, QStringLiteral("star"), QStringLiteral("blue"),
                                            followsFrontmostApp, false, ++listsMade);
    capture.snippets->addSmartList(list);
    settle();
    return list;
}

QStringList contents(const ClipboardViewModel::ItemList& items)
{
    QStringList result;
    for (const auto& item : items)
        result.append(item->content());
    return result;
}
