// Renders the whole overlay content offscreen over twenty mixed items: every theme in light and
// dark, the three densities, a search with its sections, a toast, the full-disk banner and the More
// menu, as PNG sheets under <build>/screenshots/overlay/; on small screens; and switched between
// themes while it shows.
#include "Marbletab/Persistence/PersistenceSaveRecovery.h"
#include "Marbletab/Persistence/StoreSpaceWarning.h"
#include "Marbletab/Services/DemoMode/DemoDataFactory.h"
#include "Marbletab/Services/LinkPreviewManager.h"
#include "Marbletab/Themes/AppearanceManager.h"
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Overlay/ActionBarModel.h"
#include "Marbletab/Views/Overlay/ActionBarView.h"
#include "Marbletab/Views/Overlay/ContentView.h"
#include "Marbletab/Views/Overlay/FooterView.h"
#include "Marbletab/Views/Overlay/OverlayCommands.h"
#include "Marbletab/Views/Overlay/OverlayListPresenter.h"
#include "Marbletab/Views/Overlay/OverlaySearch.h"
#include "Marbletab/Utilities/FileWorkers.h"
#include "Marbletab/Views/Sheets/AddTagSheet.h"
#include "Marbletab/Views/Overlay/OverlaySheets.h"
#include "Marbletab/Views/Overlay/OverlayTagCompletion.h"
#include "Marbletab/Views/Overlay/StoreSpaceBanner.h"
#include "Platform/ObjectStore/StoreError.h"
#include "ViewModelTestSupport.h"
#include "support/LiveRetheme.h"
#include "support/WaitUntil.h"
#include "support/QuietOverlayWindow.h"
#include "support/SaveScreenshot.h"
#include "support/ScopedAppearance.h"
#include "support/ScreenshotChecks.h"
#include "support/SmallScreens.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Renders the overlay's content in many states and joins the pictures into labelled sheets. SetUp
// fills a history of twenty items; render() selects theme and appearance, has panel() build and
// show a new ContentView over the shared view model, applies the state a test asks for, checks the
// result and grabs it. Tests collect the pictures as cells, and sheet() lays them out for save().
// Views are new for each picture, but settings, items and the two managers are shared, so a test
// that changes a setting has to put it back before its next picture.
struct Cell {
    QString label;
    QImage image;
};

// Cells side by side in rows of `columns`, each under its label.
QImage sheet(const std::vector<Cell>& cells, int columns)
{
    // All cells get the size of the largest picture. Dividing by the device pixel ratio gives
    // logical sizes, so a picture grabbed at ratio 2 takes no more room than one at ratio 1.
    QSize cell;
    for (const Cell& c : cells)
        cell = cell.expandedTo(c.image.size() / c.image.devicePixelRatio());
    // Rounds up, so a part-filled last row counts: 7 cells in 4 columns give (7 + 3) / 4 = 2 rows.
    const int rows = (int(cells.size()) + columns - 1) / columns;
    // A gap of 12 surrounds each cell, and each row adds 18 for the label above the picture. Four
    // pictures of 420 × 640 in one row make 432 * 4 + 12 = 1740 by 670 + 12 = 682.
    QImage image((cell.width() + 12) * columns + 12, (cell.height() + 30) * rows + 12, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x80, 0x80, 0x80));
    QPainter painter(&image);
    for (size_t i = 0; i < cells.size(); ++i) {
        // The remainder is the column and the quotient the row. With 420 × 640 pictures in 4
        // columns, cell 5 is in column 1 of row 1, at (12 + 432, 12 + 670) = (444, 682).
        const QPoint at(12 + int(i % size_t(columns)) * (cell.width() + 12),
                        12 + int(i / size_t(columns)) * (cell.height() + 30));
        painter.setPen(Qt::white);
        // The point given to drawText is the text's baseline, so the label stands above it, clear
        // of the picture that starts 18 below the cell's top.
        painter.drawText(at + QPoint(0, 12), cells[i].label);
        // The target rectangle has the logical size, so a picture with a higher pixel ratio is
        // scaled down into its cell instead of running over the next one.
        painter.drawImage(QRect(at + QPoint(0, 18), cells[i].image.size() / cells[i].image.devicePixelRatio()),
                          cells[i].image);
    }
    return image;
}

void save(const QImage& image, const QString& name)
{
    saveImage(image, QStringLiteral(TOVAN_SCREENSHOT_DIR), name);
}

// The panel's backdrop behind the content, as the overlay window paints it.
class Panel : public QWidget {
public:
    explicit Panel(QWidget* content)
    {
        // As a child the content is deleted with the panel, so content_ needs no delete of its
        // own.
        content->setParent(this);
        content_ = content;
    }

protected:
    // The panel has no layout; this is what keeps the content filling it at each new size.
    void resizeEvent(QResizeEvent*) override { content_->setGeometry(rect()); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The theme is looked up at each paint, so a repaint after a theme change uses the new
        // colour.
        painter.fillRect(rect(), ThemedContainer::theme(this).solidSurface.resolved());
    }

private:
    QWidget* content_;
};

struct ContentScreenshots : ::testing::Test, ViewModelFixture {
    QuietOverlayWindow overlay;
    const QSize size{420, 640};
    // Link cards answered at once with a title made from the address, never from the network.
    LinkPreviewManager links{[this] {
        // The base classes are constructed before the members, so capture.settings can already be
        // read in this initialiser.
        LinkPreviewManager::Dependencies d;
        d.defaults = capture.settings.get();
        d.fetch = [](const QUrl& url, LinkMetadataFetcher::Completion completion) {
            completion({LinkMetadataFetcher::Metadata{url.host() + QStringLiteral(" — page title"), url}, std::nullopt});
        };
        return d;
    }()};
    // The full-disk warning the content follows, if any.
    const StoreSpaceWarning* storeSpace = nullptr;

    void SetUp() override
    {
        const char* texts[] = {"Dear Ms. Alvarez,\nthank you for the quick reply.", "Order #48213 shipped",
                               "Kind regards", "meeting notes: budget, hiring, roadmap", "Call back after 3"};
        // Each item takes the next minute, so no two share an age. The typed items use 1 to 16:
        // five texts, two links, two colours, two code snippets, two files, an image, an email
        // address and a phone number. The notes fill 17 to 20.
        int minutes = 1;
        for (const char* text : texts)
            add(QString::fromUtf8(text), ContentType::text, minutes++);
        for (const char* link : {"https://example.org/invoices/48213", "https://docs.example.com/guide"})
            add(QString::fromUtf8(link), ContentType::url, minutes++);
        for (const char* colour : {"#3478F6", "#FF9500"})
            add(QString::fromUtf8(colour), ContentType::color, minutes++);
        for (const char* code : {"SELECT * FROM orders WHERE id = 48213;", "for (int i = 0; i < n; ++i) sum += v[i];"})
            add(QString::fromUtf8(code), ContentType::code, minutes++);
        for (const char* path : {"/home/user/Documents/report.pdf", "/home/user/Pictures/holiday.png"})
            add(QString::fromUtf8(path), ContentType::file, minutes++)
                ->setFileURL(QUrl::fromLocalFile(QString::fromUtf8(path)).toString());
        const auto image = add(QStringLiteral("Image 12×7"), ContentType::image, minutes++);
        image->setImageData(samplePng(120, 70));
        capture.container->mainContext().save();
        add(QStringLiteral("alvarez@example.org"), ContentType::email, minutes++);
        add(QStringLiteral("+49 30 1234567"), ContentType::phone, minutes++);
        for (; minutes <= 20; ++minutes)
            add(QStringLiteral("Clipboard note %1").arg(minutes), ContentType::text, minutes);
        make();
    }

    void TearDown() override
    {
        // Both managers are shared by the whole process and render() leaves its last choice in
        // them, so they go back to the system values for whatever test runs next.
        AppearanceManager::shared().applyMode(AppearanceMode::system);
        ThemeManager::shared().setSelected(Theme::system());
    }

    // The content in a themed panel, shown and reset as a showing does; `prepare` runs after.
    // What it shows is checked.
    QImage render(const Theme& theme, bool dark, const std::function<void(ContentView&)>& prepare = {})
    {
        // Appearance and theme are chosen before the panel is built, so the content is created in
        // the right colours and the picture does not depend on a live switch.
        AppearanceManager::shared().applyMode(dark ? AppearanceMode::dark : AppearanceMode::light);
        ThemeManager::shared().setSelected(theme);
        const std::unique_ptr<QWidget> container = panel(size);
        if (prepare) {
            // Runs after panel() has announced the showing, because the reset that comes with it
            // could undo a search or a toast. The rows are settled again, as the change may have
            // brought new ones into view.
            prepare(*container->findChild<ContentView*>());
            settleRows();
        }
        screenshotchecks::expectShowsWell(*container, QStringLiteral("overlay-") + appearanceFileName(theme, dark));
        return container->grab().toImage();
    }

    // The content in a themed panel of the given size, shown and reset as a showing does.
    std::unique_ptr<QWidget> panel(QSize panelSize)
    {
        // Keys, feedback, menus and the paste queue get inert answers, so a picture does not
        // depend on the keyboard or start anything outside the panel. The shortcut is taken from
        // the live dependencies.
        ContentView::Dependencies d;
        d.engineAction = [](const chordwell::KeyEventValue&) { return std::nullopt; };
        d.shortcut = ContentView::Dependencies::live().shortcut;
        d.presentFeedback = [](const QString&, bool) {};
        d.isCtrlHeld = [] { return false; };
        d.openSettings = d.openHelp = d.quit = d.showWelcome = d.showAnalytics = d.restart = [] {};
        d.checkForUpdates = [](QWidget*) {};
        d.isPasteQueueActive = [] { return false; };
        d.applyAppearance = [] {};
        d.storeSpace = storeSpace;
        // The file rows see one fixed volume, the root, and no mount changes are observed, so
        // their state does not vary with the drives of the machine running the test.
        const auto mounts = [] { return QSet<QString>{QStringLiteral("/")}; };
        d.rowServices.thumbnails.mountedVolumes = mounts;
        d.rowServices.states.mountSnapshot = mounts;
        d.rowServices.states.observeMountChanges = nullptr;
        d.rowServices.states.linkPreviews = &links;
        auto* content = new ContentView(overlay, viewModel.get(), *capture.settings, d);
        // The container holds the panel and the panel holds the content, so the pointer returned
        // here governs the whole tree. The content also refers to the fixture's overlay, view
        // model and settings, which have to outlive it.
        auto container = std::make_unique<ThemedContainer>(ThemeManager::shared(), new Panel(content));
        container->setWindowFlag(Qt::FramelessWindowHint); // a panel without a title bar, as the overlay is
        container->resize(panelSize);
        container->show();
        // Stands in for a real showing: the overlay window itself is not shown here, but the
        // content takes its cue from this signal. It is sent once the container is visible and has
        // its size.
        Q_EMIT overlay.overlayDidShow(OverlayShowing{});
        settleRows();
        return container;
    }

    // The rows' background work (thumbnails, file states, image sizes) done and drawn; each
    // answer may start the next.
    void settleRows()
    {
        // In each round the first settle lets pending events start their jobs, the two waits let
        // those jobs finish, and the second settle delivers the answers to the widgets. Without
        // that last step a finished thumbnail could be missing from the picture. The count is
        // fixed, so a chain of more than three dependent answers would need more rounds.
        for (int round = 0; round < 3; ++round) {
            settle();
            FileWorkers::shared().waitForDone(testsupport::kPatienceMs);
            QThreadPool::globalInstance()->waitForDone();
            settle();
        }
    }
};

} // namespace

TEST_F(ContentScreenshots, EveryThemeLightAndDark)
{
    std::vector<Cell> cells;
    forEachAppearance([&](const Theme& theme, bool dark) {
        cells.push_back({appearanceCaption(theme, dark), render(theme, dark)});
    });
    // Four columns hold two themes a row when each theme brings a light and a dark picture.
    save(sheet(cells, 4), QStringLiteral("overlay-themes"));
}

// Each demo set in place of the history, as demo mode shows it, in every theme light and dark.
TEST_F(ContentScreenshots, TheDemoSetsInEveryThemeLightAndDark)
{
    const DemoDataFactory factory;
    const std::pair<const char*, std::vector<DemoDataFactory::ItemPtr>> sets[] = {
        {"showcase", factory.showcase()}, {"minimal", factory.minimalSet()}, {"heavy-history", factory.heavyHistory()}};
    demoActive = true;
    for (const auto& [name, items] : sets) {
        // Replaces the items from SetUp, and later the set before, so one sheet never mixes two
        // sets. The list is copied, which leaves the factory's set as it was.
        capture.manager->setItems(ClipboardManager::ItemList(items.begin(), items.end()));
        std::vector<Cell> cells;
        forEachAppearance([&](const Theme& theme, bool dark) {
            cells.push_back({appearanceCaption(theme, dark), render(theme, dark)});
        });
        save(sheet(cells, 4), QStringLiteral("overlay-demo-") + QString::fromLatin1(name));
    }
}

TEST_F(ContentScreenshots, DensitiesSearchToastAndChrome)
{
    std::vector<Cell> cells;
    for (const char* density : {"full", "compact", "list"}) {
        // The setting outlives the view that render() builds, so each density stays in force until
        // the next is stored; "full" is stored again before the search and toast cells.
        capture.settings->set(QStringLiteral("panelDensity"), QString::fromLatin1(density));
        cells.push_back({QStringLiteral("density ") + density, render(Theme::system(), false)});
    }
    capture.settings->set(QStringLiteral("panelDensity"), QStringLiteral("full"));
    cells.push_back({QStringLiteral("search \"order\""), render(Theme::slate(), true, [](ContentView& view) {
                         // The word occurs in a text item, "Order #48213 shipped", and in the code
                         // item that selects from orders, so the search has more than one kind of
                         // item to show.
                         view.search().apply(QStringLiteral("order"));
                     })});
    cells.push_back({QStringLiteral("selection and toast"), render(Theme::linen(), false, [](ContentView& view) {
                         view.listPresenter().moveSelection(false, false);
                         view.listPresenter().moveSelection(false, true);
                         view.showPanelToast(QStringLiteral("Copied to clipboard"));
                     })});
    // A notice that there was nothing to do carries no check mark.
    cells.push_back({QStringLiteral("nothing queued"), render(Theme::system(), true, [](ContentView& view) {
                         // The paste queue is reported as inactive by panel(), which is what leads
                         // this toggle to the notice.
                         view.commands().handleFooterToggle(FooterToggle::pasteQueue);
                     })});
    cells.push_back({QStringLiteral("chrome hidden"), render(Theme::sage(), true, [](ContentView& view) {
                         view.toggleAllChrome();
                     })});
    save(sheet(cells, 3), QStringLiteral("overlay-densities-search-toast"));
    // Hiding the chrome comes last and the override is cleared after it, so no other cell of the
    // sheet is drawn without its chrome.
    capture.settings->set(QStringLiteral("chromeOverride"), 0);
}

// An export's notice names the whole path of its file: a real-length one wraps inside the panel.
TEST_F(ContentScreenshots, AnExportsNoticeInEveryThemeLightAndDark)
{
    std::vector<Cell> cells;
    forEachAppearance([&](const Theme& theme, bool dark) {
        cells.push_back({appearanceCaption(theme, dark), render(theme, dark, [](ContentView& view) {
                             view.showPanelToast(QStringLiteral("Exported to /home/alexandra.montgomery-whitfield/"
                                                                "Documents/Tovan_Export_1772366400.123456.json"));
                         })});
    });
    save(sheet(cells, 4), QStringLiteral("overlay-export-notice"));
}

// While the history's disk is full, the warning heads the panel.
TEST_F(ContentScreenshots, TheFullDiskBannerInEveryThemeLightAndDark)
{
    // SQLite's own result code for a full database or disk, SQLITE_FULL.
    constexpr int kSqliteFull = 13;
    // The save step is replaced by one that always throws, so the failure comes without filling a
    // disk.
    PersistenceSaveRecovery recovery([](platform::ModelContext&) {
        throw platform::StoreError(platform::StoreError::Kind::write, QStringLiteral("database or disk is full"),
                                   kSqliteFull);
    });
    // Tied to the recovery before the save below fails, so that it is in place to take note of the
    // failure.
    StoreSpaceWarning warning(recovery);
    // A second context over the same container takes the unsaved copy, so the failing save does
    // not involve the main context that holds the fixture's items.
    platform::ModelContext copies(*capture.container);
    copies.insert(std::make_shared<ClipboardItem>(QUuid::createUuid(), QStringLiteral("a copy"), ContentType::text));
    EXPECT_THROW(recovery.saveOrThrow(copies), platform::StoreError);
    ASSERT_TRUE(warning.isDiskFull());
    // The fixture keeps a plain pointer to this local. That holds because each panel using it is
    // destroyed inside render(), before the warning goes out of scope.
    storeSpace = &warning;
    std::vector<Cell> cells;
    forEachAppearance([&](const Theme& theme, bool dark) {
        cells.push_back({appearanceCaption(theme, dark), render(theme, dark, [](ContentView& view) {
                             EXPECT_TRUE(view.storeSpaceBanner()->isVisible());
                         })});
    });
    save(sheet(cells, 4), QStringLiteral("overlay-full-disk-banner"));
}

TEST_F(ContentScreenshots, MoreMenu)
{
    QImage menuImage;
    const QImage panel = render(Theme::system(), false, [&](ContentView& view) {
        auto* more = view.footer()->findChild<ActionBarView*>()->button(ActionBarModel::Control::more);
        // Queued before the click, because a menu that runs its own event loop would keep click()
        // from returning until it is closed. The timer then fires inside that loop; if click()
        // returns at once, it fires in the settle() below.
        QTimer::singleShot(0, [&] {
            // The top-level list also has hidden widgets, so the visibility test picks out the
            // menu that is really open.
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible()) {
                    screenshotchecks::expectShowsWell(*menu, QStringLiteral("overlay-more-menu"));
                    menuImage = menu->grab().toImage();
                    // Closing the menu ends a nested event loop, if there is one, and lets the
                    // test go on.
                    menu->close();
                }
        });
        more->click();
        settle();
    });
    // The image stays null if no visible menu was found when the timer fired; without this check
    // the sheet would be saved with an empty cell.
    ASSERT_FALSE(menuImage.isNull()) << "the More menu did not open";
    save(sheet({{QStringLiteral("overlay"), panel}, {QStringLiteral("More menu"), menuImage}}, 2),
         QStringLiteral("overlay-more-menu"));
}

TEST_F(ContentScreenshots, TagCompleterAndAddTagSheet)
{
    // The last tag holds an ampersand, which Qt takes as a shortcut mark in button and menu texts,
    // so the pictures show whether it is drawn as written.
    const QStringList tags{"invoice", "invoices-2026", "client-work", "draft", "Alvarez & Co"};
    const auto items = viewModel->filteredItems();
    for (qsizetype i = 0; i < tags.size(); ++i)
        items[size_t(i)]->setTags({tags[i]});
    // The tags are saved before the reload, and the item for the sheet is taken from the reloaded
    // list, not from the one fetched before.
    capture.container->mainContext().save();
    reload();
    const auto tagged = viewModel->filteredItems().front();
    std::vector<Cell> cells;
    forEachAppearance([&](const Theme& theme, bool dark) {
        QImage sheetImage;
        const QImage overlayImage = render(theme, dark, [&](ContentView& view) {
            // A lone "#" asks for tags without narrowing them; the hover has to follow it, as
            // there is no suggestion to point at before.
            view.search().apply(QStringLiteral("#"));
            view.search().tagCompletion().hoverCompletion(1);
            view.sheets().openAddTagSheet(tagged);
            AddTagSheet* tagSheet = view.sheets().addTagSheet();
            // On failure this leaves the lambda alone: render() still goes on, and the sheet's
            // image stays null.
            ASSERT_TRUE(tagSheet);
            tagSheet->field()->setText(QStringLiteral("Alvarez & Co"));
            settle();
            screenshotchecks::expectShowsWell(*tagSheet, "add-tag-sheet-" + appearanceFileName(theme, dark));
            sheetImage = tagSheet->grab().toImage();
            // Dismissed before render() settles, checks and grabs the overlay, so no sheet is left
            // open for the next appearance.
            tagSheet->reject();
        });
        const QString name = appearanceCaption(theme, dark);
        cells.push_back({name, overlayImage});
        // Each appearance adds two cells, the overlay and its sheet, so a row of four columns
        // holds two appearances.
        cells.push_back({name + " — add tag", sheetImage});
    });
    save(sheet(cells, 4), QStringLiteral("overlay-tag-completer-and-sheet"));
}

// As tall as a laptop screen lets it be (the overlay is kept within the screen's visible height).
TEST_F(ContentScreenshots, OnSmallScreens)
{
    forEachSmallScreen([&](const SmallScreen& screen) {
        // The width stays at 420 and the height follows the screen: one 768 high gives a panel of
        // 768 - 27 - 16 = 725.
        const std::unique_ptr<QWidget> container = panel(QSize(size.width(), screen.size.height() - 27 - 16));
        shootOnSmallScreen(*container, screen, QStringLiteral(TOVAN_SCREENSHOT_DIR), QStringLiteral("overlay-tall"));
    });
}

TEST_F(ContentScreenshots, FollowsEveryThemeLive)
{
    // The factory builds a complete panel at the normal size. The last callback settles the rows
    // as well as the events, so that background work a theme change sets off can finish before the
    // picture is judged.
    expectRethemesLive([&] { return panel(size); }, QStringLiteral(TOVAN_SCREENSHOT_DIR), QStringLiteral("overlay"),
                       [&] { settleRows(); });
}
