// Renders every library window and sheet offscreen in the six themes, light and dark, and on
// small screens, with real-length content, as PNG files under <build>/screenshots/library/; and
// switches them between themes while they show.
#include "CaptureTestSupport.h"
#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Library/GroupManagementView.h"
#include "Marbletab/Views/Library/GroupManagementWindowController.h"
#include "Marbletab/Views/Library/LibraryRowDelegate.h"
#include "Marbletab/Views/Library/SmartListBuilderView.h"
#include "Marbletab/Views/Library/SmartListManagementView.h"
#include "Marbletab/Views/Library/SnippetsView.h"
#include "support/LiveRetheme.h"
#include "support/ScopedAppearance.h"
#include "support/ContrastChecks.h"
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

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Writes the window's picture and checks what it shows, and that it shows it in the theme.
void save(QWidget& window, const QString& name)
{
    const QString dir = QStringLiteral(TOVAN_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    ASSERT_TRUE(window.grab().toImage().save(dir + u'/' + name + QStringLiteral(".png"))) << name.toStdString();
    screenshotchecks::expectShowsWell(window, name);
    contrastchecks::expectReadsInTheme(window, name);
}

void fillLibrary(CaptureFixture& f)
{
    SnippetManager& store = *f.snippets;
    const auto snippet = [&](const QString& name, const QString& content, const QString& category, QStringList tags,
                             bool favorite, int uses) {
        auto made = std::make_shared<Snippet>(QUuid::createUuid(), name, content, category, tags,
                                              Snippet::extractPlaceholders(content), favorite, uses);
        store.addSnippet(made);
    };
    snippet(QStringLiteral("Email signature for the consulting team, with the long disclaimer"),
            QStringLiteral("Best regards,\nAnnika Vestergaard-Lindqvist\nSenior Consultant · Northwind Advisory\n"
                           "This message may contain confidential information."),
            QStringLiteral("Email"),
            {QStringLiteral("work"), QStringLiteral("email"), QStringLiteral("signature"), QStringLiteral("consulting"),
             QStringLiteral("northwind-advisory"), QStringLiteral("disclaimer"), QStringLiteral("customer-success")},
            true, 42);
    snippet(QStringLiteral("Meeting follow-up"),
            QStringLiteral("Dear {{name}},\nthank you for meeting us on {{date}}. As agreed, the next step is {{step}}."),
            QStringLiteral("Templates"), {QStringLiteral("clients")}, false, 3);
    snippet(QStringLiteral("SQL: open invoices"),
            QStringLiteral("SELECT id, customer, total FROM invoices WHERE paid_at IS NULL ORDER BY due_at;"),
            QStringLiteral("Code"), {}, false, 0);
    snippet(QStringLiteral("<b>Not bold</b> & plain"), QStringLiteral("Names are shown as typed: <i>{{x}}</i>"),
            QStringLiteral("General"), {QStringLiteral(" ")}, false, 1);

    store.ensureSavedGroup();
    const auto group = [&](const QString& name, const QString& icon, const QString& color, int members) {
        auto made = std::make_shared<ClipboardCollection>(QUuid::createUuid(), name, icon, color);
        QList<QUuid> ids;
        for (int i = 0; i < members; ++i)
            ids << QUuid::createUuid();
        made->setItemIDs(ids);
        store.addCollection(made);
    };
    group(QStringLiteral("Client work for the autumn campaign and its many long-running threads"),
          QStringLiteral("star.fill"), QStringLiteral("orange"), 50000);
    group(QStringLiteral("Recipes"), QStringLiteral("cart.fill"), QStringLiteral("green"), 12);
    group(QStringLiteral("Passwords & keys"), QStringLiteral("key.fill"), QStringLiteral("unknown"), 3);

    const auto list = [&](const QString& name, const QList<SmartCriterion>& criteria, SmartMatchMode mode,
                          const QString& icon, const QString& color) {
        store.addSmartList(std::make_shared<SmartList>(name, criteria, mode, icon, color));
    };
    list(QStringLiteral("Invoices from the accounting system and the bank"),
         {{CriterionField::content, CriterionOp::matchesRegex, QStringLiteral("INV-\\d+")},
          {CriterionField::app, CriterionOp::is_, QStringLiteral("Mail & Calendar")},
          {CriterionField::date, CriterionOp::within, QStringLiteral("last30")}},
         SmartMatchMode::all, QStringLiteral("doc.text"), QStringLiteral("red"));
    list(QStringLiteral("Links"), {{CriterionField::type, CriterionOp::is_, QStringLiteral("url")}}, SmartMatchMode::any,
         QStringLiteral("link"), QStringLiteral("teal"));
}

struct LibraryScreenshots : ::testing::Test {
    CaptureFixture f;
    void SetUp() override
    {
        fillLibrary(f);
        f.addStored(QStringLiteral("INV-2041 paid by transfer"));
        f.make();
    }
};

} // namespace

TEST_F(LibraryScreenshots, SnippetsEditorAndFillSheets)
{
    forEachAppearance([&](const Theme& theme, bool dark) {
        ThemedWindow host;
        SnippetsView sheet(SnippetsView::Dependencies{f.snippets.get(), [](const QString&) {}}, &host);
        sheet.show();
        settle();
        save(sheet, QStringLiteral("snippets-") + appearanceFileName(theme, dark));

        sheet.edit(f.snippets->snippets()[1]);
        settle();
        ASSERT_TRUE(sheet.editSheet());
        save(*sheet.editSheet(), QStringLiteral("snippet-editor-") + appearanceFileName(theme, dark));
        sheet.editSheet()->close();

        sheet.copy(f.snippets->snippets()[1]);
        settle();
        PlaceholderFillView* fill = sheet.fillSheet();
        ASSERT_TRUE(fill);
        QTest::keyClicks(fill->fields()[0], QStringLiteral("Ms. Okonkwo-Lindgren"));
        QTest::keyClicks(fill->fields()[1], QStringLiteral("Thursday, 14 November"));
        settle();
        save(*fill, QStringLiteral("placeholder-fill-") + appearanceFileName(theme, dark));
        fill->close();
        settle();
    });
    // The empty state and the editor's error line, once each way.
    for (const bool dark : {false, true}) {
        ScopedAppearance appearance(Theme::system(), dark);
        ThemedWindow host;
        SnippetsView sheet(SnippetsView::Dependencies{f.snippets.get(), [](const QString&) {}}, &host);
        sheet.show();
        QTest::keyClicks(sheet.searchField(), QStringLiteral("nothing matches this"));
        settle();
        save(sheet, QStringLiteral("snippets-empty-") + appearanceFileName(Theme::system(), dark));
        SnippetEditView editor(nullptr, [](const std::shared_ptr<Snippet>&) { throw std::runtime_error("full"); }, &host);
        editor.show();
        QTest::keyClicks(editor.nameField(), QStringLiteral("Out-of-office reply"));
        editor.contentEditor()->setPlainText(QStringLiteral("I am away until {{date}}."));
        editor.save();
        settle();
        save(editor, QStringLiteral("snippet-editor-error-") + appearanceFileName(Theme::system(), dark));
    }
}

TEST_F(LibraryScreenshots, GroupWindow)
{
    forEachAppearance([&](const Theme& theme, bool dark) {
        GroupManagementWindowController controller({[this] {
                                                        return GroupManagementModel::Dependencies{f.snippets.get(),
                                                                                                  {}};
                                                    },
                                                    [](QWidget* window) { window->show(); }});
        controller.show(3, [](const QUuid&) {});
        settle();
        GroupManagementView* view = controller.view();
        QTest::keyClicks(view->nameField(), QStringLiteral("Trip to Lisbon"));
        settle();
        save(*controller.window(), QStringLiteral("groups-") + appearanceFileName(theme, dark));
        // One row renames while the last one asks.
        const auto rowButton = [&](int row, LibraryRowDelegate::Button button) {
            const QRect rect = view->list()->visualRect(view->list()->model()->index(row, 0));
            QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {},
                              LibraryRowDelegate::buttonRect(rect, button).center());
            settle();
        };
        rowButton(3, LibraryRowDelegate::Button::remove);
        save(*controller.window(), QStringLiteral("groups-confirm-") + appearanceFileName(theme, dark));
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
        sheet.form().setValue(0, QStringLiteral("INV-(\\d+"));
        sheet.form().askToDelete(sheet.form().rows().back());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.counter().isCounting(); }, 10000));
        settle();
        save(sheet, QStringLiteral("smart-lists-editing-") + appearanceFileName(theme, dark));
    });
}

TEST_F(LibraryScreenshots, SmartListBuilderWithATooSlowPattern)
{
    f.addStored(QStringLiteral("the quick brown fox jumps over the lazy dog."));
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
        sheet.form().changeField(0, CriterionField::content);
        sheet.form().setOperator(0, CriterionOp::matchesRegex);
        sheet.form().setValue(0, QStringLiteral(R"(^(\w+\s?)*$)"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.counter().isCounting(); }, 10000));
        settle();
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
        shootOnSmallScreen(sheet, screen, dir, QStringLiteral("snippets"));
        sheet.edit(f.snippets->snippets()[1]);
        settle();
        ASSERT_TRUE(sheet.editSheet());
        shootOnSmallScreen(*sheet.editSheet(), screen, dir, QStringLiteral("snippet-editor"));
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
    const auto sheetOf = [](QWidget& host) -> QWidget* {
        return host.findChild<QDialog*>(QString(), Qt::FindDirectChildrenOnly);
    };
    // Windows that own their sheet, shown with them, as the overlay owns its sheets.
    const auto host = [](auto makeSheet) {
        return [makeSheet] {
            auto owner = std::make_unique<ThemedWindow>();
            makeSheet(owner.get())->show();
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
            auto* model = new GroupManagementModel({f.snippets.get(), {}});
            auto* view = new GroupManagementView(*model, true);
            model->setParent(view);
            auto window = std::make_unique<ThemedContainer>(ThemeManager::shared(), view);
            window->show();
            return std::unique_ptr<QWidget>(std::move(window));
        },
        dir, QStringLiteral("groups"), settle);
}
