// Renders every library window and sheet offscreen in the six themes, light and dark, and on
// small screens, with real-length content, as PNG files under <build>/screenshots/library/; and
// switches them between themes while they show.
#include "CaptureTestSupport.h"
#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Themes/Contrast.h"
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Library/GroupManagementView.h"
#include "Marbletab/Views/Library/GroupManagementWindowController.h"
#include "Marbletab/Views/Library/LibraryRowDelegate.h"
#include "Marbletab/Views/Library/SmartListBuilderView.h"
#include "Marbletab/Views/Library/SmartListManagementView.h"
#include "Marbletab/Views/Library/SnippetListModel.h"
#include "Marbletab/Views/Library/SnippetRowDelegate.h"
#include "Marbletab/Views/Library/SnippetsView.h"
#include "support/LiveRetheme.h"
#include "support/ScopedAppearance.h"
#include "support/ContrastChecks.h"
#include "support/ScopedScreen.h"
#include "support/ScreenshotChecks.h"
#include "support/SmallScreens.h"
#include "support/ThemedWindow.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Lets queued layout, paint and signal work finish before a picture is taken. Handling one event
// can post the next, so a single pass could leave a sheet half laid out.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Writes the window's picture and checks what it shows, and that it shows it in the theme.
void save(QWidget& window, const QString& name)
{
    // The macro comes from the build and must be a string literal, since QStringLiteral takes
    // nothing else.
    const QString dir = QStringLiteral(TOVAN_SCREENSHOT_DIR);
    // Saving an image does not create missing directories. mkpath makes the whole path and also
    // succeeds when it is already there, so each call may repeat it.
    QDir().mkpath(dir);
    // A failed ASSERT returns from this helper and not from the test that called it. The two
    // checks below are then skipped for this picture, while the caller goes on to its next one.
    ASSERT_TRUE(window.grab().toImage().save(dir + u'/' + name + QStringLiteral(".png"))) << name.toStdString();
    screenshotchecks::expectShowsWell(window, name);
    contrastchecks::expectReadsInTheme(window, name);
}

// Puts snippets, groups and smart lists into the store before any view is built. The tests reach
// into this content by position, such as snippets()[1], group rows 2 and 3 and the first smart
// list, so a reordered or removed entry changes what they open.
void fillLibrary(CaptureFixture& f)
{
    SnippetManager& store = *f.snippets;
    const auto snippet = [&](const QString& name, const QString& content, const QString& category, QStringList tags,
                             bool favorite, int uses) {
        // The placeholders are taken from the content itself, so the names a snippet carries agree
        // with the {{...}} marks in its text.
        auto made = std::make_shared<Snippet>(QUuid::createUuid(), name, content, category, tags,
                                              Snippet::extractPlaceholders(content), favorite, uses);
        store.addSnippet(made);
    };
    // The long name, seven tags and several lines of content put pressure on eliding and wrapping.
    // Being a favourite, this snippet is passed over by the scale 2 test, which looks for a row
    // that is none.
    snippet(QStringLiteral("Email signature for the consulting team, with the long disclaimer"),
            QStringLiteral("Best regards,\nAnnika Vestergaard-Lindqvist\nSenior Consultant · Northwind Advisory\n"
                           "This message may contain confidential information."),
            QStringLiteral("Email"),
            {QStringLiteral("work"), QStringLiteral("email"), QStringLiteral("signature"), QStringLiteral("consulting"),
             QStringLiteral("northwind-advisory"), QStringLiteral("disclaimer"), QStringLiteral("customer-success")},
            true, 42);
    // Three placeholders, name, date and step, and no favourite mark. The fill sheet pictures need
    // at least two fields to type into, and the scale 2 test needs a row with a fields marker.
    snippet(QStringLiteral("Meeting follow-up"),
            QStringLiteral("Dear {{name}},\nthank you for meeting us on {{date}}. As agreed, the next step is {{step}}."),
            QStringLiteral("Templates"), {QStringLiteral("clients")}, false, 3);
    // No tags, no placeholders and no uses, which gives the barest card: of the labels for
    // category, uses and fields, the category alone remains.
    snippet(QStringLiteral("SQL: open invoices"),
            QStringLiteral("SELECT id, customer, total FROM invoices WHERE paid_at IS NULL ORDER BY due_at;"),
            QStringLiteral("Code"), {}, false, 0);
    // The name would turn bold if a label took it for rich text, and the single tag is a blank, so
    // its chip has no visible text.
    snippet(QStringLiteral("<b>Not bold</b> & plain"), QStringLiteral("Names are shown as typed: <i>{{x}}</i>"),
            QStringLiteral("General"), {QStringLiteral(" ")}, false, 1);

    // Made ahead of the three groups below, which gives the group window four rows, 0 to 3.
    // GroupWindow clicks rows 2 and 3 by number.
    store.ensureSavedGroup();
    const auto group = [&](const QString& name, const QString& icon, const QString& color, int members) {
        auto made = std::make_shared<ClipboardCollection>(QUuid::createUuid(), name, icon, color);
        QList<QUuid> ids;
        // The ids are random and belong to no stored item. They give the group its member count
        // and nothing else.
        for (int i = 0; i < members; ++i)
            ids << QUuid::createUuid();
        made->setItemIDs(ids);
        store.addCollection(made);
    };
    // A name too long for its row together with a five-digit member count, so the two compete for
    // the same width.
    group(QStringLiteral("Client work for the autumn campaign and its many long-running threads"),
          QStringLiteral("star.fill"), QStringLiteral("orange"), 50000);
    group(QStringLiteral("Recipes"), QStringLiteral("cart.fill"), QStringLiteral("green"), 12);
    // Qt reads a single ampersand in a button or label text as a shortcut mark, so this name shows
    // whether it is drawn as typed.
    group(QStringLiteral("Passwords & keys"), QStringLiteral("key.fill"), QStringLiteral("unknown"), 3);

    const auto list = [&](const QString& name, const QList<SmartCriterion>& criteria, SmartMatchMode mode,
                          const QString& icon, const QString& color) {
        store.addSmartList(std::make_shared<SmartList>(name, criteria, mode, icon, color));
    };
    // The regex is the first condition because SmartListSheet overwrites condition 0 with a broken
    // pattern. As written it reads INV-\d+, which the stored item "INV-2041 paid by transfer"
    // satisfies.
    list(QStringLiteral("Invoices from the accounting system and the bank"),
         {{CriterionField::content, CriterionOp::matchesRegex, QStringLiteral("INV-\\d+")},
          {CriterionField::app, CriterionOp::is_, QStringLiteral("Mail & Calendar")},
          {CriterionField::date, CriterionOp::within, QStringLiteral("last30")}},
         SmartMatchMode::all, QStringLiteral("doc.text"), QStringLiteral("red"));
    list(QStringLiteral("Links"), {{CriterionField::type, CriterionOp::is_, QStringLiteral("url")}}, SmartMatchMode::any,
         QStringLiteral("link"), QStringLiteral("teal"));
}

// GoogleTest builds a new fixture for each test, so a change to the library ends with that test.
// The appearances inside one test share the same store, and whatever one round changes there is
// still present in the next.
struct LibraryScreenshots : ::testing::Test {
    CaptureFixture f;
    void SetUp() override
    {
        fillLibrary(f);
        f.addStored(QStringLiteral("INV-2041 paid by transfer"));
        // Comes after the item is stored. A test that stores another item later has to call
        // loadItems() on the manager itself, as the slow pattern test does.
        f.make();
    }
};

} // namespace

TEST_F(LibraryScreenshots, SnippetsEditorAndFillSheets)
{
    forEachAppearance([&](const Theme& theme, bool dark) {
        // Declared before the sheet, which has it as parent. Locals are destroyed in reverse
        // order, so the sheet leaves its parent first; the other way round the host would delete
        // an object that lives on the stack.
        ThemedWindow host;
        // The copy callback does nothing, so a copy made for a picture has no effect outside the
        // sheet.
        SnippetsView sheet(SnippetsView::Dependencies{f.snippets.get(), [](const QString&) {}}, &host);
        sheet.show();
        settle();
        save(sheet, QStringLiteral("snippets-") + appearanceFileName(theme, dark));

        sheet.edit(f.snippets->snippets()[1]);
        settle();
        // An ASSERT inside the lambda leaves the lambda, not the test. It is still needed here,
        // because the next line dereferences the sheet.
        ASSERT_TRUE(sheet.editSheet());
        save(*sheet.editSheet(), QStringLiteral("snippet-editor-") + appearanceFileName(theme, dark));
        sheet.editSheet()->close();

        // This snippet has placeholders, so copying it opens the fill sheet instead of handing
        // over the text at once.
        sheet.copy(f.snippets->snippets()[1]);
        settle();
        PlaceholderFillView* fill = sheet.fillSheet();
        ASSERT_TRUE(fill);
        // Two of the three fields are filled and the third stays empty, so one picture shows both
        // states and a preview that is partly complete.
        QTest::keyClicks(fill->fields()[0], QStringLiteral("Ms. Okonkwo-Lindgren"));
        QTest::keyClicks(fill->fields()[1], QStringLiteral("Thursday, 14 November"));
        settle();
        save(*fill, QStringLiteral("placeholder-fill-") + appearanceFileName(theme, dark));
        fill->close();
        settle();
    });
    // The empty state and the editor's error line, once each way.
    for (const bool dark : {false, true}) {
        // Stands before the widgets, so they are built, shown and destroyed while this appearance
        // holds.
        ScopedAppearance appearance(Theme::system(), dark);
        ThemedWindow host;
        SnippetsView sheet(SnippetsView::Dependencies{f.snippets.get(), [](const QString&) {}}, &host);
        sheet.show();
        QTest::keyClicks(sheet.searchField(), QStringLiteral("nothing matches this"));
        settle();
        save(sheet, QStringLiteral("snippets-empty-") + appearanceFileName(Theme::system(), dark));
        // The save callback throws, which is how a store that cannot write reports itself to the
        // editor. save() below turns the exception into the error line that the picture is about.
        SnippetEditView editor(nullptr, [](const std::shared_ptr<Snippet>&) { throw std::runtime_error("full"); }, &host);
        editor.show();
        QTest::keyClicks(editor.nameField(), QStringLiteral("Out-of-office reply"));
        editor.contentEditor()->setPlainText(QStringLiteral("I am away until {{date}}."));
        editor.save();
        settle();
        save(editor, QStringLiteral("snippet-editor-error-") + appearanceFileName(Theme::system(), dark));
    }
}

// At scale 2 a snippet's symbols stay glyphs and its "N fields" marker reads as text on its card,
// in the warning's colour, in every theme: the icon theme's larger renditions are full-colour
// pictures that a tint flattens into a block, and orange falls short of 4.5:1 on light cards.
TEST_F(LibraryScreenshots, SnippetRowsKeepTheirGlyphsAndReadableFieldsAtScale2)
{
    // The screen is set up before any widget exists, so the sheets are laid out and painted at two
    // device pixels per logical pixel from the start.
    ScopedScreen screen(QSize(1280, 720), 2.0);
    forEachAppearance([&](const Theme& theme, bool dark) {
        const QString shot = QStringLiteral("snippets@2x-") + appearanceFileName(theme, dark);
        ThemedWindow host;
        SnippetsView sheet(SnippetsView::Dependencies{f.snippets.get(), [](const QString&) {}}, &host);
        sheet.show();
        settle();
        const QImage picture = sheet.grab().toImage();
        // The factor 2 in the coordinate sums below rests on this. At another ratio they would
        // sample the wrong pixels, so the round stops here.
        ASSERT_EQ(picture.devicePixelRatio(), 2.0);
        picture.save(QStringLiteral(TOVAN_SCREENSHOT_DIR) + u'/' + shot + QStringLiteral(".png"));
        const SnippetListModel& rows = sheet.listModel();
        int row = 0;
        // Looks for the first row that is not a favourite and has placeholders. The bound is
        // tested first, so snippetAt is not asked for a row past the end; if none fits, row ends
        // equal to rowCount and the assertion below stops the round.
        while (row < rows.rowCount() && (rows.snippetAt(row)->isFavorite() || rows.snippetAt(row)->placeholders().isEmpty()))
            ++row;
        ASSERT_LT(row, rows.rowCount());
        // visualRect answers in the viewport's coordinates, but the picture covers the whole
        // sheet, so the corner is mapped from one to the other.
        const QRect rect(sheet.list()->viewport()->mapTo(&sheet, sheet.list()->visualRect(rows.index(row, 0)).topLeft()),
                         sheet.list()->visualRect(rows.index(row, 0)).size());
        // Asks the delegate for the rectangles it uses at this row width. They count from the
        // row's own corner, not from the sheet's.
        const SnippetRowDelegate::Layout layout = SnippetRowDelegate::layout(*rows.snippetAt(row), rect.width());
        // Turns a box inside the row into picture pixels. With the row at (16, 100), a box at (12,
        // 10) of 18 by 18 lands at (28, 110) in the sheet, and so at (56, 220) with 36 by 36
        // pixels.
        const auto pixels = [&](const QRect& box) { return QRect(box.translated(rect.topLeft()).topLeft() * 2, box.size() * 2); };
        // Samples the background near the left edge at half height, where the card is expected to
        // be bare. The ratios below are measured against this colour, so the point must stay clear
        // of text and icons.
        const QColor card = picture.pixelColor(pixels(QRect(4, rect.height() / 2, 1, 1)).topLeft());

        const auto placed = std::find_if(layout.meta.begin(), layout.meta.end(),
                                         [](const auto& label) { return label.label.isWarning; });
        ASSERT_NE(placed, layout.meta.end()) << shot.toStdString();
        const std::pair<const char*, QRect> glyphs[] = {{"the document icon", layout.icon},
                                                        {"the fields glyph", placed->glyph}};
        for (const auto& [what, box] : glyphs) {
            const QRect area = pixels(box);
            // Counts the pixels that stand out from the card. The comparison yields 0 or 1, and a
            // ratio must exceed 1.5, which leaves out faint smoothing at the edges.
            int inked = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    inked += contrast::ratio(picture.pixelColor(x, y), card) > 1.5;
            EXPECT_GT(inked, 0) << shot.toStdString() << ": " << what << " is not drawn";
            // A drawn glyph leaves gaps, while a flattened picture fills its box. For a box of 14
            // by 14 the area is 28 by 28, or 784 pixels, and the count must stay below 470.
            EXPECT_LT(inked, area.width() * area.height() * 6 / 10)
                << shot.toStdString() << ": " << what << " is a solid block (" << inked << " of "
                << area.width() * area.height() << " pixels inked)";
        }

        const QRect text = pixels(placed->text);
        // Text edges are blends of ink and card, so the pixel with the strongest contrast stands
        // for the ink. The search starts from the card colour, whose ratio to itself is 1.
        QColor ink = card;
        for (int y = text.top(); y <= text.bottom(); ++y)
            for (int x = text.left(); x <= text.right(); ++x)
                if (contrast::ratio(picture.pixelColor(x, y), card) > contrast::ratio(ink, card))
                    ink = picture.pixelColor(x, y);
        EXPECT_GE(contrast::ratio(ink, card), contrast::text)
            << shot.toStdString() << ": \"" << placed->label.text.toStdString() << "\" in " << ink.name().toStdString()
            << " on " << card.name().toStdString();
        // Hue is an angle, so the shorter way round counts. Hues 350 and 10 differ by 340, and 360
        // minus 340 gives 20, which is within the 30 allowed.
        const int hueApart = std::abs(ink.hslHue() - theme.warning.resolved().hslHue());
        EXPECT_LE(std::min(hueApart, 360 - hueApart), 30)
            << shot.toStdString() << ": " << ink.name().toStdString() << " is no longer the warning's "
            << theme.warning.resolved().name().toStdString();
    });
}

TEST_F(LibraryScreenshots, GroupWindow)
{
    forEachAppearance([&](const Theme& theme, bool dark) {
        // The first callback supplies the model's dependencies, and its empty second member is the
        // delete action. No round confirms a deletion, so that action is not needed. The second
        // callback puts the window on screen.
        GroupManagementWindowController controller({[this] {
                                                        return GroupManagementModel::Dependencies{f.snippets.get(),
                                                                                                  {}};
                                                    },
                                                    [](QWidget* window) { window->show(); }});
        // Three items wait for a group, so the pictures include the line and the button text for
        // pending items.
        controller.show(3, [](const QUuid&) {});
        settle();
        GroupManagementView* view = controller.view();
        QTest::keyClicks(view->nameField(), QStringLiteral("Trip to Lisbon"));
        settle();
        save(*controller.window(), QStringLiteral("groups-") + appearanceFileName(theme, dark));
        // One row renames while the last one asks.
        const auto rowButton = [&](int row, LibraryRowDelegate::Button button) {
            // The row buttons are painted by the delegate and are no widgets, so a click has to be
            // aimed at the rectangle. The row's place is read anew for each click, after the
            // previous one has settled.
            const QRect rect = view->list()->visualRect(view->list()->model()->index(row, 0));
            QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {},
                              LibraryRowDelegate::buttonRect(rect, button).center());
            settle();
        };
        rowButton(3, LibraryRowDelegate::Button::remove);
        save(*controller.window(), QStringLiteral("groups-confirm-") + appearanceFileName(theme, dark));
        // Row 3 is still asking from the click before, so this picture holds both open rows at
        // once.
        rowButton(2, LibraryRowDelegate::Button::edit);
        save(*controller.window(), QStringLiteral("groups-rename-") + appearanceFileName(theme, dark));
        controller.close();
        settle();
    });
}

TEST_F(LibraryScreenshots, SmartListSheet)
{
    forEachAppearance([&](const Theme& theme, bool dark) {
        ThemedWindow host;
        // The return type is spelled out so the lambda hands on a reference. Left to deduction it
        // would return a copy of the item list.
        SmartListManagementView sheet(
            {f.snippets.get(),
             {[this]() -> const SmartListMatchCounter::ItemList& { return f.manager->items(); },
              [] { return QDateTime::currentDateTimeUtc(); }}},
            &host);
        sheet.show();
        settle();
        save(sheet, QStringLiteral("smart-lists-") + appearanceFileName(theme, dark));
        // Editing the first list, with a pattern that is no regular expression.
        sheet.form().beginEditing(sheet.form().rows().front());
        // The bracket is left open on purpose: the text reads INV-(\d+ and cannot compile as a
        // pattern.
        sheet.form().setValue(0, QStringLiteral("INV-(\\d+"));
        sheet.form().askToDelete(sheet.form().rows().back());
        // Counting finishes some time after the edit, so the test runs the event loop until it is
        // idle, for at most ten seconds. Without the wait the picture could catch an unfinished
        // count.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.counter().isCounting(); }, 10000));
        settle();
        save(sheet, QStringLiteral("smart-lists-editing-") + appearanceFileName(theme, dark));
    });
}

TEST_F(LibraryScreenshots, SmartListBuilderWithATooSlowPattern)
{
    // The closing full stop matters. Neither \w nor \s matches it, so the pattern below must fail
    // at the very end, after trying its other ways to split the words.
    f.addStored(QStringLiteral("the quick brown fox jumps over the lazy dog."));
    // The fixture has already called make(), so the manager has to load again to see the new item.
    f.manager->loadItems();
    forEachAppearance([&](const Theme& theme, bool dark) {
        ThemedWindow host;
        SmartListManagementView sheet(
            {f.snippets.get(),
             {[this]() -> const SmartListMatchCounter::ItemList& { return f.manager->items(); },
              [] { return QDateTime::currentDateTimeUtc(); }}},
            &host);
        sheet.show();
        settle();
        sheet.form().setName(QStringLiteral("Plain sentences"));
        // The field is chosen before the operator, in the order a user picks them, since the regex
        // operator is wanted for the content field.
        sheet.form().changeField(0, CriterionField::content);
        sheet.form().setOperator(0, CriterionOp::matchesRegex);
        // A word of n letters can be split among repeats of the group in 2^(n-1) ways, 16 for
        // "quick". Over the nine words and 35 letters of the item that makes 2^26, about 67
        // million, before the match can be given up.
        sheet.form().setValue(0, QStringLiteral(R"(^(\w+\s?)*$)"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.counter().isCounting(); }, 10000));
        settle();
        // The warning is the subject of the picture. Were the pattern judged quickly, the image
        // would still save but show the wrong state.
        ASSERT_FALSE(sheet.form().conditionWarning(0).isEmpty());
        save(sheet, QStringLiteral("smart-lists-slow-pattern-") + appearanceFileName(theme, dark));
    });
}

TEST_F(LibraryScreenshots, OnSmallScreens)
{
    const QString dir = QStringLiteral(TOVAN_SCREENSHOT_DIR);
    forEachSmallScreen([&](const SmallScreen& screen) {
        ThemedContainer host(ThemeManager::shared(), new QWidget);
        SnippetsView sheet(SnippetsView::Dependencies{f.snippets.get(), [](const QString&) {}}, &host);
        // The sheet is handed over without a show() or settle() here, unlike in the tests above.
        shootOnSmallScreen(sheet, screen, dir, QStringLiteral("snippets"));
        sheet.edit(f.snippets->snippets()[1]);
        settle();
        ASSERT_TRUE(sheet.editSheet());
        shootOnSmallScreen(*sheet.editSheet(), screen, dir, QStringLiteral("snippet-editor"));
        // Each inner sheet is closed before the next opens, so the pictures do not show one sheet
        // over another.
        sheet.editSheet()->close();
        sheet.copy(f.snippets->snippets()[1]);
        settle();
        ASSERT_TRUE(sheet.fillSheet());
        shootOnSmallScreen(*sheet.fillSheet(), screen, dir, QStringLiteral("placeholder-fill"));
        sheet.fillSheet()->close();
        settle();

        GroupManagementWindowController groups(
            {[this] { return GroupManagementModel::Dependencies{f.snippets.get(), {}}; },
             [](QWidget* window) { window->show(); }});
        groups.show(3, [](const QUuid&) {});
        settle();
        shootOnSmallScreen(*groups.window(), screen, dir, QStringLiteral("groups"));
        groups.close();

        SmartListManagementView lists({f.snippets.get(),
                                       {[this]() -> const SmartListMatchCounter::ItemList& { return f.manager->items(); },
                                        [] { return QDateTime::currentDateTimeUtc(); }}},
                                      &host);
        lists.form().beginEditing(lists.form().rows().front());
        shootOnSmallScreen(lists, screen, dir, QStringLiteral("smart-lists-editing"));
        settle();
    });
}

TEST_F(LibraryScreenshots, FollowsEveryThemeLive)
{
    const QString dir = QStringLiteral(TOVAN_SCREENSHOT_DIR);
    // Limits the search to direct children, so a dialog opened by the sheet itself is not taken
    // for the sheet.
    const auto sheetOf = [](QWidget& host) -> QWidget* {
        return host.findChild<QDialog*>(QString(), Qt::FindDirectChildrenOnly);
    };
    // Windows that own their sheet, shown with them, as the overlay owns its sheets.
    const auto host = [](auto makeSheet) {
        // Returns a factory and not a window. It keeps its own copy of makeSheet, so it can be
        // called after the surrounding function has returned, and each call builds a fresh owner
        // and sheet.
        return [makeSheet] {
            auto owner = std::make_unique<ThemedWindow>();
            makeSheet(owner.get())->show();
            // The sheet is a child of the owner and is deleted with it. Handing the owner on as a
            // QWidget is sound because QWidget's destructor is virtual.
            return std::unique_ptr<QWidget>(std::move(owner));
        };
    };
    expectRethemesLive(host([this](QWidget* parent) {
                           return new SnippetsView(SnippetsView::Dependencies{f.snippets.get(), [](const QString&) {}},
                                                   parent);
                       }),
                       sheetOf, dir, QStringLiteral("snippets"), settle);
    expectRethemesLive(host([this](QWidget* parent) {
                           return new SmartListManagementView(
                               {f.snippets.get(),
                                {[this]() -> const SmartListMatchCounter::ItemList& { return f.manager->items(); },
                                 [] { return QDateTime::currentDateTimeUtc(); }}},
                               parent);
                       }),
                       sheetOf, dir, QStringLiteral("smart-lists"), settle);
    expectRethemesLive(
        [this] {
            // The view takes the model by reference, so the model must exist first and has no
            // parent yet. Once parented to the view it is deleted in the QObject part of the
            // view's destruction, after the view's own destructor body and members are done with
            // it.
            auto* model = new GroupManagementModel({f.snippets.get(), {}});
            auto* view = new GroupManagementView(*model, true);
            model->setParent(view);
            auto window = std::make_unique<ThemedContainer>(ThemeManager::shared(), view);
            window->show();
            return std::unique_ptr<QWidget>(std::move(window));
        },
        dir, QStringLiteral("groups"), settle);
}
