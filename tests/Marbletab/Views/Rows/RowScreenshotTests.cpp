// Renders history rows of every kind, the link card and the item sheets offscreen and writes
// them to <build>/screenshots/rows/, in every theme, light and dark, so they can be looked at.
// The rows go through the real list machinery: a list view, the delegate, the row-state store
// with its background checks, the thumbnail cache and the link preview service (answered by a
// fake fetcher, so no test touches the network).
#include "Marbletab/Services/LinkPreviewManager.h"
#include "Marbletab/Services/MountSnapshot.h"
#include "Marbletab/Themes/AppearanceManager.h"
#include "Marbletab/Themes/Theme.h"
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Rows/ClipboardItemDelegate.h"
#include "Marbletab/Views/Rows/RowPainter.h"
#include "Marbletab/Views/Rows/RowStateStore.h"
#include "Marbletab/Views/Rows/RowThumbnailCache.h"
#include "Marbletab/Views/Sheets/ClearHistoryPicker.h"
#include "Marbletab/Views/Sheets/EditItemSheet.h"
#include "Marbletab/Views/Sheets/SplitIntoQueuePopover.h"
#include "Platform/UserDefaults.h"
#include "RowTestSupport.h"
#include "support/PictureBomb.h"
#include "support/SaveScreenshot.h"
#include "support/ScopedAppearance.h"
#include "support/ContrastChecks.h"
#include "support/ScreenshotChecks.h"
#include "support/ThemedWindow.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using Part = RowLayout::Part;
using Delegate = ClipboardItemDelegate;
using rowtest::makeItem;

namespace {

// The target directory is a macro joined into a QStringLiteral, so the build has to define
// TOVAN_SCREENSHOT_DIR as a string literal.
void save(const QImage& image, const QString& name)
{
    saveImage(image, QStringLiteral(TOVAN_SCREENSHOT_DIR), name);
}

// Saves a window's picture and checks what it shows, once the layouts its last changes asked for
// have run.
void shoot(QWidget& window, const QString& name)
{
    testsupport::letTimePass(0);
    // The picture is written before the check runs, so a failed expectation still leaves an image
    // to look at.
    save(window.grab().toImage(), name);
    screenshotchecks::expectShowsWell(window, name);
}

// Goes into the file names, so the dark picture of a theme does not overwrite the light one.
QString schemeName(bool dark)
{
    return dark ? QStringLiteral("dark") : QStringLiteral("light");
}

// The overlay's surface behind the list.
class Surface : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Looks the theme up on each paint instead of keeping one, so the widget holds no theme state
    // of its own. A glass theme is painted with its solidSurface, other themes with their plain
    // surface.
    void paintEvent(QPaintEvent*) override
    {
        const Theme& theme = ThemedContainer::theme(this);
        QPainter(this).fillRect(rect(), theme.isGlass ? theme.solidSurface.resolved() : theme.surface.resolved());
    }
};

// Paints the sample picture in code, so the image row needs no file on disk. The two hills overlap
// between x 200 and 330 at the bottom edge, and the later, darker one covers the earlier.
QImage screenshotPicture()
{
    QImage image(640, 400, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 400);
    sky.setColorAt(0, QColor(0x6f, 0xb1, 0xe8));
    sky.setColorAt(1, QColor(0xf3, 0xd9, 0xa4));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0xf4, 0xc2));
    painter.drawEllipse(QPointF(480, 110), 50, 50);
    painter.setBrush(QColor(0x3b, 0x6e, 0x4f));
    painter.drawPolygon(QPolygonF({QPointF(0, 400), QPointF(180, 190), QPointF(330, 400)}));
    painter.setBrush(QColor(0x2c, 0x55, 0x3d));
    painter.drawPolygon(QPolygonF({QPointF(200, 400), QPointF(420, 160), QPointF(640, 400)}));
    return image;
}

// Member order matters here: `thumbnails` and `states` are taken from `services`, so they must
// stay below it. The tests address rows by their position in `items`, so an item added in the
// middle of SetUp shifts the indexes used for selection, hovering and the expectations on file and
// link states.
struct RowsFixture : ::testing::Test {
    QTemporaryDir dir;
    rowtest::TestStore store;
    // The fake fetcher picks its answer by host: status.example is never answered, broken.example
    // gets an error without metadata, and any other host, such as billing.example.org, gets the
    // invoice title.
    rowtest::RowServices services{[](const QUrl& url, LinkMetadataFetcher::Completion completion) {
        // Returning without calling the completion keeps this row's card in its loading state for
        // the whole test, which is why settled() makes an exception for this host.
        if (url.host() == u"status.example")
            return; // still loading
        // The answer comes from the event loop, after the fetch call has returned, as a real reply
        // would. Both values are captured by copy because the lambda runs when the references are
        // no longer valid.
        QTimer::singleShot(0, [url, completion] {
            if (url.host() == u"broken.example")
                return completion({std::nullopt, QStringLiteral("broken.example: timed out")});
            completion(
                {LinkMetadataFetcher::Metadata{QStringLiteral("Invoice #48213 — Example Billing, paid on 3 June"), url},
                 std::nullopt});
        });
    }};
    RowThumbnailCache* thumbnails = services.thumbnails.get();
    RowStateStore* states = services.states.get();
    QStandardItemModel model;
    // Same order as the model's rows, so index i here is row i there.
    std::vector<std::shared_ptr<ClipboardItem>> items;
    // Also in `items`; kept by name so that settled() can leave it out of the wait for thumbnails.
    std::shared_ptr<ClipboardItem> bomb;

    void SetUp() override
    {
        const QString report = dir.filePath("Quarterly report.pdf");
        QFile file(report);
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no row is
        // rendered against a file that was not created.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 184'320 filler bytes are exactly 180 KiB. The content is no real PDF; the row needs a
        // file that exists and has a size.
        file.write(QByteArray(184'320, '%'));
        file.close();

        // Inserts the item into the store, moves its timestamp into the past and returns the same
        // shared pointer that goes into `items`, so setters called on the result change the item
        // the row shows. For example, 26 * 60 minutes become 93'600 seconds, a little over a day
        // ago.
        const auto add = [&](ContentType type, const QString& content, int minutesAgo) {
            auto item = store.insert(makeItem(type, content));
            item->setTimestamp(QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo));
            items.push_back(item);
            return item;
        };
        auto letter = add(ContentType::text,
                          "Dear Ms. Alvarez,\nThanks for the quick turnaround on the Q3 numbers. I've attached the "
                          "revised forecast and the notes from Tuesday's call; the summary is on page two.",
                          2);
        letter->setSourceApp(QStringLiteral("Thunderbird"));
        letter->setTags({QStringLiteral("Work"), QStringLiteral("clients"), QStringLiteral("q3")});
        auto invoice = add(ContentType::url, "https://billing.example.org/invoices/48213", 5);
        invoice->setIsPinned(true);
        invoice->setSourceApp(QStringLiteral("Firefox"));
        add(ContentType::url, "https://broken.example/orders?id=48213&view=full", 9);
        add(ContentType::url, "https://status.example/", 11);
        add(ContentType::color, "#3A7BD5", 14);
        auto picture = add(ContentType::image, QString(), 30);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        screenshotPicture().save(&buffer, "PNG");
        picture->setImageData(bytes);
        picture->setSourceApp(QStringLiteral("Screenshot"));
        // File items have empty content; the path is carried by the file URL. This one points at
        // the file written above, the next two at paths that are expected to be absent.
        add(ContentType::file, QString(), 60)->setFileURL(report);
        add(ContentType::file, QString(), 90)->setFileURL(QStringLiteral("/home/ana/Documents/Old meeting notes.txt"));
        add(ContentType::file, QString(), 120)->setFileURL(QStringLiteral("/media/tovan/Backup/photos/cat.jpg"));
        add(ContentType::code, "SELECT id, total FROM orders\nWHERE customer = 'alvarez'\nORDER BY created_at DESC;", 26 * 60);
        add(ContentType::email, "alvarez@example.org", 3 * 24 * 60);
        add(ContentType::phone, "+1 555 0100", 4 * 24 * 60);
        // Too large to read even scaled down: its icon and size stand in for a thumbnail.
        bomb = add(ContentType::image, QStringLiteral("[Image 10001x10000]"), 5 * 24 * 60);
        // 10'001 by 10'000 is 100'010'000 pixels, so the picture is made by a helper instead of
        // being painted like the one above.
        bomb->setImageData(picturebomb::png(10'001, 10'000));
        for (std::size_t i = 0; i < items.size(); ++i) {
            auto* row = new QStandardItem;
            // The variant holds the shared pointer, so the row and `items` refer to one object.
            row->setData(QVariant::fromValue(items[i]), Delegate::ItemRole);
            row->setData(int(i) + 1, Delegate::RowNumberRole);
            // Numbers start at 1 and show on the first nine rows: i = 8 shows 9, and i = 9 carries
            // the number 10 but does not show it.
            row->setData(i < 9, Delegate::ShowRowNumberRole);
            row->setData(i == 1, Delegate::IsSelectedRole);
            // The model takes ownership of the row.
            model.appendRow(row);
        }
    }

    // Tells whether the background results this density draws have arrived. It is polled while the
    // list is being drawn, so it must not block: it returns false at the first item still waiting.
    bool settled(const RowThumbnailCache& cache, PanelDensity density) const
    {
        for (const auto& item : items) {
            const std::optional<RowStateStore::RowState> state = states->state(item->id());
            if (!state)
                return false;
            if (item->contentType() == ContentType::file && !state->fileInfo)
                return false;
            // An item without a link card passes, since there is nothing to wait for; a card
            // counts as pending while it is loading, except on the host that is never answered.
            if (item->contentType() == ContentType::url && state->linkCard && state->linkCard->isLoading() &&
                !item->content().contains(u"status.example"))
                return false;
            // The list density waits for the image's dimensions, the oversized picture included.
            // Other densities wait for a cached thumbnail, which the oversized picture never gets,
            // so waiting for it would run into the timeout.
            if (item->contentType() == ContentType::image &&
                (density == PanelDensity::list ? !state->imageDims : item != bomb && !cache.contains(item->id())))
                return false;
        }
        return true;
    }

    // The list as the overlay shows it, fitted to its rows, once every background check is in.
    QImage renderList(PanelDensity density, bool hoverOne, const QString& shot)
    {
        auto* surface = new Surface;
        auto* layout = new QVBoxLayout(surface);
        layout->setContentsMargins(8, 8, 8, 8);
        auto* view = new QListView(surface);
        view->setFrameShape(QFrame::NoFrame);
        // The view is made as tall as its rows, so nothing needs scrolling, and a scroll bar would
        // take width from the rows in the picture.
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // View and viewport leave their background unpainted so that the Surface behind them shows
        // through.
        view->viewport()->setAutoFillBackground(false);
        view->setAutoFillBackground(false);
        view->setSpacing(1);
        view->setModel(&model);
        // A view does not own its delegate. Declared before the container, this one is destroyed
        // after it.
        Delegate delegate(*states, *thumbnails);
        Delegate::Environment environment;
        environment.appearance.density = density;
        // Differs from the letter's "Work" tag in case, so that row shows whether tags are matched
        // without regard to case.
        environment.activeTags = {QStringLiteral("work")};
        environment.appearance.singleClickToPaste = hoverOne;
        delegate.setEnvironment(environment);
        view->setItemDelegate(&delegate);
        delegate.attach(view);
        layout->addWidget(view);
        ThemedContainer container(ThemeManager::shared(), surface);
        container.resize(460, 400);
        container.show();
        // Sets the view's height to the sum of its rows, with the spacing counted above and below
        // each: a spacing of 1 adds 2 pixels per row, 26 for the 13 rows. The width is set back to
        // 460 afterwards because adjustSize() may change it.
        const auto fit = [&] {
            int height = 0;
            for (int row = 0; row < model.rowCount(); ++row)
                height += view->sizeHintForRow(row) + 2 * view->spacing();
            view->setFixedHeight(height);
            container.adjustSize();
            container.resize(460, container.sizeHint().height());
        };
        fit();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                container.grab(); // drawing is what starts the rows' checks
                return settled(*thumbnails, density);
            },
            testsupport::kPatienceMs));
        // Lets pool work still running finish, then handles the events it queued for this thread,
        // so that the second fit() measures the rows with those results in. Heights measured
        // before the checks may no longer hold.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        fit();
        if (hoverOne) {
            const QRect fourth = view->visualRect(model.index(3, 0));
            // Two moves, first to the corner and then to the centre, so the second is a real
            // change of position wherever the pointer was before. The hovered row is the one whose
            // link is still loading.
            QTest::mouseMove(view->viewport(), fourth.topLeft() + QPoint(2, 2));
            QTest::mouseMove(view->viewport(), fourth.center());
            EXPECT_TRUE(QTest::qWaitFor([&] { return delegate.hoveredRow() == items[3]->id(); }, testsupport::kPatienceMs));
        }
        // Checked while the container is still alive; the returned image is a copy that outlives
        // it.
        screenshotchecks::expectShowsWell(container, shot);
        return container.grab().toImage();
    }
};

} // namespace

// Renders the same fixture once per theme, scheme and density. The row states are kept between
// renders, so later ones can find results of earlier ones. The expectations at the end read what
// those renders left in the store.
TEST_F(RowsFixture, EveryKindInEveryDensityThemeAndScheme)
{
    forEachAppearance([&](const Theme& theme, bool dark) {
        for (const PanelDensity density : allPanelDensities) {
            // One density is drawn with a hovered row, and renderList() ties single-click pasting
            // to the same flag, so both appear together in the "full" pictures.
            const bool hover = density == PanelDensity::full;
            const QString shot = QStringLiteral("rows-%1-%2-%3").arg(toString(density), theme.id, schemeName(dark));
            save(renderList(density, hover, shot), shot);
        }
    });
    // The rows checked their files: present, moved away, on a drive that is not connected.
    const auto fileState = [&](int index) { return states->state(items[std::size_t(index)]->id())->fileInfo->state; };
    // The indexes follow the order of the add() calls in SetUp: 6 is the file that was written, 7
    // and 8 the absent ones. Reading `fileInfo` without a test relies on settled() having waited
    // for it.
    EXPECT_EQ(fileState(6), ClipboardItemRow::RowFileState::ok);
    EXPECT_EQ(fileState(7), ClipboardItemRow::RowFileState::missing);
    EXPECT_EQ(fileState(8), ClipboardItemRow::RowFileState::volumeOffline);
    // Item 1 got the invoice metadata and item 2 the error, so between them they cover both
    // outcomes of a finished fetch.
    EXPECT_EQ(states->state(items[1]->id())->linkCard->face(), LinkPreviewView::Face::preview);
    EXPECT_EQ(states->state(items[2]->id())->linkCard->face(), LinkPreviewView::Face::fallback);
}

// Draws link cards directly through their layouts, without a list, delegate or store, so each kind
// of result can be set by hand.
TEST(RowScreenshots, LinkCards)
{
    for (const bool dark : {false, true}) {
        ScopedAppearance appearance(Theme::system(), dark);
        const QString url = QStringLiteral("https://docs.example.org/guides/getting-started?ref=clipboard");
        // Card 0 is never given a result. The others get, in order, a long title with a host, a
        // title with a description, a host alone, and no metadata at all.
        std::vector<LinkPreviewView> cards(5, LinkPreviewView(url));
        cards[1].setResult(LinkMetadata{url, QStringLiteral("Getting started with the Example platform: a guide in twelve "
                                                             "short steps for new teams"),
                                        std::nullopt, std::nullopt, QStringLiteral("docs.example.org")});
        cards[2].setResult(LinkMetadata{url, QStringLiteral("Getting started"), QStringLiteral("Set up an account, invite "
                                                                                               "your team and ship."),
                                        std::nullopt, std::nullopt});
        cards[3].setResult(LinkMetadata{url, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("docs.example.org")});
        cards[4].setResult(std::nullopt);
        const Theme& theme = Theme::system();
        QList<RowLayout> layouts;
        qreal height = 12;
        // Layouts are computed first because the image needs its height before anything can be
        // painted. The sum starts at 12 and adds 12 after each card, which gives a gap at the top,
        // between cards and at the bottom: five cards of 60 would make 12 + 5 * 72 = 372.
        for (const LinkPreviewView& card : cards) {
            // 376 is the image width of 400 less a margin of 12 on either side.
            layouts.append(card.layout(376, theme, dark, QApplication::palette()));
            height += layouts.last().size.height() + 12;
        }
        QImage image(400, int(height), QImage::Format_ARGB32_Premultiplied);
        image.fill(theme.surface.resolved(dark));
        QPainter painter(&image);
        qreal y = 12;
        // Steps through y exactly as the height was summed, so the last card ends 12 above the
        // bottom, less any fraction cut off by the conversion to int.
        for (const RowLayout& layout : layouts) {
            RowPainter::paint(painter, layout, QPointF(12, y), {nullptr, 0.3});
            y += layout.size.height() + 12;
        }
        painter.end();
        save(image, QStringLiteral("link-cards-%1").arg(schemeName(dark)));
    }
}

// Every symbol a row draws, at the sizes rows draw them and magnified, to check the tinted glyphs.
TEST(RowScreenshots, Symbols)
{
    const QStringList symbols{"doc.text", "chevron.left.forwardslash.chevron.right", "link", "envelope", "phone",
                              "paintpalette", "photo", "doc", "doc.richtext", "doc.zipper", "folder", "app.dashed",
                              "pin.fill", "hand.tap.fill", "exclamationmark.triangle.fill", "externaldrive.fill",
                              "checkmark", "link.circle.fill", "arrow.up.right.square"};
    const QList<qreal> sides{8, 13, 16, 18};
    // 40 pixels on the left for the row numbers, then 100 per size and 40 per symbol: 4 sizes and
    // 19 symbols give 440 by 784.
    QImage image(40 + int(sides.size()) * 100, 24 + int(symbols.size()) * 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    for (qsizetype row = 0; row < symbols.size(); ++row) {
        painter.setPen(Qt::black);
        // The number is the index into `symbols`, so a glyph that looks wrong in the picture can
        // be traced to its name.
        painter.drawText(QPointF(4, 36 + row * 40), QString::number(row));
        for (qsizetype column = 0; column < sides.size(); ++column) {
            // Rendered at its real size at scale 1 and then drawn at twice that, so the pixels a
            // row would show can be inspected. The largest, 18, becomes 36 and still fits the
            // 40-pixel row.
            const QPixmap glyph = RowPainter::symbol(symbols[row], sides[column], QColor(0x1f, 0x5f, 0xbf), 1.0);
            const QRectF target(40 + column * 100, 16 + row * 40, sides[column] * 2, sides[column] * 2);
            painter.drawPixmap(target, glyph, QRectF(glyph.rect()));
        }
    }
    painter.end();
    save(image, QStringLiteral("row-symbols"));

    // At scale 2 every content type keeps its own outline glyph: no two alike, none a solid block.
    QList<QImage> glyphs;
    for (const ContentType type : allContentTypes) {
        // Same size, colour and scale for each type, so a difference between two images comes from
        // the symbol itself.
        const QImage glyph = RowPainter::symbol(contentTypeSymbol(type), 16, Qt::black, 2.0).toImage();
        int inked = 0;
        for (int y = 0; y < glyph.height(); ++y)
            for (int x = 0; x < glyph.width(); ++x)
                inked += qAlpha(glyph.pixel(x, y)) > 128;
        // Pixels more than about half opaque count as ink. A glyph of 32 by 32 pixels has 1024, so
        // it must have fewer than 512 inked.
        EXPECT_LT(inked, glyph.width() * glyph.height() / 2) << toString(type).toStdString() << " is a solid block";
        // Compares with the glyphs collected so far, which covers each pair once. One glyph is
        // appended per type, so `glyphs` and `allContentTypes` share their indexes and the message
        // names the right type.
        for (qsizetype other = 0; other < glyphs.size(); ++other)
            EXPECT_NE(glyph, glyphs[other]) << toString(type).toStdString() << " looks like "
                                            << toString(allContentTypes[other]).toStdString();
        glyphs << glyph;
    }
}

// The overlay's sheets in every theme, opened from a window as the overlay opens them, each
// drawn on the theme's surface in colours that read.
TEST(RowScreenshots, Sheets)
{
    forEachAppearance([](const Theme& theme, bool dark) {
        const QString suffix = theme.id + u'-' + schemeName(dark);
        // Declared before the sheets that receive its address, so it is destroyed after them; a Qt
        // parent that went first would try to delete children living on the stack.
        ThemedWindow host;
        // Adds the contrast check to the usual picture and layout check.
        const auto shootSheet = [&](QWidget& sheet, const QString& name) {
            shoot(sheet, name);
            contrastchecks::expectReadsInTheme(sheet, name);
        };

        auto code = makeItem(ContentType::code, "SELECT id, total FROM orders\nWHERE customer = 'alvarez';");
        code->setNotes(QStringLiteral("From the billing dashboard"));
        code->setSourceApp(QStringLiteral("DBeaver"));
        EditItemSheet codeSheet(code, {}, {}, &host);
        codeSheet.show();
        shootSheet(codeSheet, "edit-sheet-code-" + suffix);
        EditItemSheet imageSheet(makeItem(ContentType::image), {}, {}, &host);
        imageSheet.show();
        shootSheet(imageSheet, "edit-sheet-image-" + suffix);

        ClearHistoryPicker::ItemList items;
        // Gives each type int(type) % 3 + 1 items, so the counts shown differ: a type with value 4
        // gets 2 items, one with value 5 gets 3.
        for (const ContentType type : allContentTypes)
            for (int i = 0; i <= int(type) % 3; ++i)
                items.push_back(makeItem(type, QStringLiteral("x")));
        // The callback answers at once with the first two ids, so the picker has that answer
        // before its picture is taken. It captures `items` by reference, which must therefore
        // outlive the picker.
        ClearHistoryPicker picker(
            items, [&](std::function<void(QList<QUuid>)> answer) { answer({items[0]->id(), items[1]->id()}); }, {},
            {}, AgePreset::any, &host);
        picker.show();
        picker.bucketToggle(ClearHistoryPicker::Bucket::text)->setChecked(true);
        picker.bucketToggle(ClearHistoryPicker::Bucket::images)->setChecked(true);
        shootSheet(picker, "clear-history-" + suffix);
        // This picker's callback drops the request, so the picture shows the sheet with no answer
        // received, and with a preset age of a month instead of any.
        ClearHistoryPicker migration(items, [](std::function<void(QList<QUuid>)>) {}, {}, {}, AgePreset::month, &host);
        migration.show();
        shootSheet(migration, "clear-history-migration-" + suffix);

        SplitIntoQueuePopover::Dependencies none;
        // Four words with an empty line in the middle, so the card has a blank piece to deal with.
        auto* split = new SplitIntoQueuePopover(makeItem(ContentType::text, "alpha\nbeta\n\ngamma\ndelta"), none);
        auto* surface = new Surface;
        auto* layout = new QVBoxLayout(surface);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->addWidget(split);
        // The card is not a sheet with a window of its own, so it is put on a Surface inside a
        // themed container, as the list is.
        ThemedContainer splitHost(ThemeManager::shared(), surface);
        splitHost.show();
        splitHost.adjustSize();
        shoot(splitHost, "split-card-" + suffix);
        // Switches to the choice that goes with the custom field and types a delimiter that does
        // not occur in the text. The container is then resized again, since the card's contents
        // have changed.
        split->delimiterPicker()->setCurrentIndex(3);
        split->customField()->setText(QStringLiteral(" | "));
        splitHost.adjustSize();
        shoot(splitHost, "split-card-custom-" + suffix);
    });
}
