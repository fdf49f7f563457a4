// Renders the overlay's surfaces offscreen in the six themes, light and dark, as PNG sheets under
// <build>/screenshots/overlay/, so they can be looked at.
#include "Marbletab/Services/LinkPreviewManager.h"
#include "Marbletab/Themes/AppearanceManager.h"
#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Overlay/ActionBarView.h"
#include "Marbletab/Views/Overlay/CountDetailCard.h"
#include "Marbletab/Views/Overlay/EmptyStateView.h"
#include "Marbletab/Views/Overlay/FilterSegment.h"
#include "Marbletab/Views/Overlay/FooterView.h"
#include "Marbletab/Views/Overlay/ItemContextMenu.h"
#include "Marbletab/Views/Overlay/OverlayListModel.h"
#include "Marbletab/Views/Overlay/OverlayListView.h"
#include "Marbletab/Views/Overlay/PanelFloatingLayer.h"
#include "Marbletab/Views/Overlay/SurfaceSwitchView.h"
#include "OverlayTestSupport.h"
#include "Platform/IconTheme.h"
#include "Platform/UserDefaults.h"
#include "support/SaveScreenshot.h"
#include "support/ScopedAppearance.h"
#include "support/ScreenshotChecks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace overlaytest;

namespace {

// The panel's own background behind a component.
class Backdrop : public QWidget {
public:
    // Installing the layout on this widget and adding the content to it makes the content a child
    // of the backdrop, so it is deleted along with it. The 10 pixel margin on each side is where
    // the painted background shows around the content.
    explicit Backdrop(QWidget* content)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The theme is looked up from the widget at paint time and not stored, so the fill follows
        // whichever theme is in force when the widget is drawn.
        painter.fillRect(rect(), ThemedContainer::theme(this).solidSurface.resolved());
    }
};

QIcon appIcon()
{
    return platform::IconTheme::icon(QStringLiteral("folder"));
}

// The image keeps the device pixel ratio it was grabbed with, and sheet() relies on that to work
// out its logical size.
struct Cell {
    QString label;
    QImage image;
};

// Lays the cells out in a grid, left to right and then down, with each slot as large as the widest
// and the tallest cell so that mixed sizes cannot overlap. The columns value is a divisor and must
// be at least 1.
QImage sheet(const std::vector<Cell>& cells, int columns)
{
    int cellWidth = 0;
    int cellHeight = 0;
    for (const Cell& cell : cells) {
        // Sizes are compared in logical pixels: an image 960 pixels wide with a ratio of 2 counts
        // as 480.
        cellWidth = qMax(cellWidth, int(cell.image.width() / cell.image.devicePixelRatio()));
        cellHeight = qMax(cellHeight, int(cell.image.height() / cell.image.devicePixelRatio()));
    }
    // Division rounded up, so a partly filled last row still gets space: 12 cells in 2 columns
    // give (12 + 1) / 2 = 6 rows, and 3 cells in 3 columns give 5 / 3 = 1.
    const int rows = (int(cells.size()) + columns - 1) / columns;
    const int labelHeight = 18;
    // There is a 12 pixel gap after each slot plus one at the left and top edge. Cells of 480 by
    // 190 in 2 columns and 6 rows make a sheet of 492 * 2 + 12 = 996 by 220 * 6 + 12 = 1332.
    QImage image((cellWidth + 12) * columns + 12, (cellHeight + labelHeight + 12) * rows + 12,
                 QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialized pixels, so it must be filled before anything is drawn. The
    // gaps and label strips keep this gray.
    image.fill(QColor(0x80, 0x80, 0x80));
    QPainter painter(&image);
    for (size_t i = 0; i < cells.size(); ++i) {
        // The remainder picks the column and the quotient picks the row. With 2 columns and 480 by
        // 190 slots, cell 3 lands in column 1, row 1, at x = 12 + 492 = 504 and y = 12 + 220 =
        // 232.
        const int x = 12 + int(i % size_t(columns)) * (cellWidth + 12);
        const int y = 12 + int(i / size_t(columns)) * (cellHeight + labelHeight + 12);
        painter.setPen(Qt::white);
        // The point given to drawText is the text's baseline, not its top, so 12 pixels down keeps
        // the label inside its 18 pixel strip above the image.
        painter.drawText(QPoint(x, y + 12), cells[i].label);
        // The target rectangle is in logical pixels, so a high density capture is scaled down to
        // the slot size measured above.
        painter.drawImage(QRect(QPoint(x, y + labelHeight),
                                cells[i].image.size() / cells[i].image.devicePixelRatio()),
                          cells[i].image);
    }
    return image;
}

void save(const QImage& image, const QString& name)
{
    // The directory macro must expand to a string literal, since QStringLiteral accepts nothing
    // else.
    saveImage(image, QStringLiteral(TOVAN_SCREENSHOT_DIR), name);
}

struct ScreenshotFixture : ::testing::Test {
    // The appearance and theme managers are shared by the whole process, so a test that left its
    // last theme set would change what later tests draw. This also runs when an assertion ended
    // the test body early.
    void TearDown() override
    {
        AppearanceManager::shared().applyMode(AppearanceMode::system);
        ThemeManager::shared().setSelected(Theme::system());
    }

    // `make` builds the content; `prepare` runs once the content is laid out and shown.
    using Make = std::function<QWidget*()>;
    // Builds, shows and grabs one piece of content in one appearance. The mode and theme are set
    // before make() runs, so widgets that read them in their constructors already see the right
    // ones, and each call builds new content.
    QImage render(const Theme& theme, bool dark, const Make& make, QSize size,
                  const std::function<void(QWidget*)>& prepare = {})
    {
        AppearanceManager::shared().applyMode(dark ? AppearanceMode::dark : AppearanceMode::light);
        ThemeManager::shared().setSelected(theme);
        QWidget* content = make();
        ThemedContainer container(ThemeManager::shared(), new Backdrop(content));
        container.resize(size);
        container.show();
        // Showing a widget only queues part of the layout work, so the events are run before
        // anything looks at the result.
        processEvents();
        // An empty std::function tests false and would throw if called. The second round of events
        // lets changes made by prepare reach the layout before the grab.
        if (prepare) {
            prepare(content);
            processEvents();
        }
        screenshotchecks::expectShowsWell(container, appearanceFileName(theme, dark));
        return container.grab().toImage();
    }

    // Every theme in light and dark, one row per theme.
    void allThemes(const QString& name, const Make& make, QSize size, const std::function<void(QWidget*)>& prepare = {})
    {
        std::vector<Cell> cells;
        forEachAppearance([&](const Theme& theme, bool dark) {
            // The lambda captures by reference, and the cells are read right after the loop, so
            // this depends on every appearance being rendered before forEachAppearance returns.
            cells.push_back({appearanceCaption(theme, dark), render(theme, dark, make, size, prepare)});
        });
        // Two columns give one row per theme only while the light and dark renders of a theme come
        // one after the other.
        save(sheet(cells, 2), name);
    }
};

// Fills in all the surfaces the switcher can offer but selects none; switcherSheet copies the
// result and sets the selection. The statics are built once, so repeated renders work from the
// same groups and list.
SurfaceSwitcherModel::Inputs switcherInputs()
{
    static const auto saved = savedGroup();
    static const auto work = group(QStringLiteral("Quarterly planning and the long tail"), QStringLiteral("tag.fill"));
    static const auto follows = smartList(QStringLiteral("Current App"), true, QStringLiteral("app.dashed"));
    SurfaceSwitcherModel::Inputs inputs;
    inputs.savedGroup = saved;
    inputs.lastUsedReservoir = work;
    inputs.currentAppList = follows;
    inputs.frontmostAppContext = QStringLiteral("Mail");
    return inputs;
}

// Stacks three switchers, with nothing selected, a group selected and a smart list selected, above
// one row of filter segments.
QWidget* switcherSheet()
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(10);
    SurfaceSwitcherModel::Inputs history = switcherInputs();
    // This local hides the group() helper for the rest of the function.
    SurfaceSwitcherModel::Inputs group = history;
    // The selection reuses the object already offered in the inputs, so the selected group is the
    // same one the switcher has as last used. The smart list below follows the same pattern.
    group.selectedCollection = history.lastUsedReservoir;
    SurfaceSwitcherModel::Inputs list = history;
    list.selectedSmartList = history.currentAppList;
    list.frontmostAppIcon = appIcon();
    for (const auto& inputs : {history, group, list}) {
        auto* view = new SurfaceSwitchView(column);
        view->setModel(SurfaceSwitcherModel::make(inputs));
        layout->addWidget(view);
    }
    auto* segments = new QWidget(column);
    auto* row = new QHBoxLayout(segments);
    row->setSpacing(6);
    // With the matching stretch after the loop, this keeps the segments centered at their own
    // width.
    row->addStretch();
    for (OverlayFilter filter : allOverlayFilters) {
        auto* segment = new FilterSegment(filter, segments);
        segment->setActive(filter == OverlayFilter::links);
        row->addWidget(segment);
    }
    row->addStretch();
    layout->addWidget(segments);
    return column;
}

// A panel with a little content, the floating layer over it and a picker open.
QWidget* pickerPanel(bool groups)
{
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    for (const char* text : {"Dear Ms. Alvarez,", "https://example.org/invoices/48213", "Order #48213",
                             "SELECT * FROM orders;", "Kind regards"})
        layout->addWidget(new QLabel(QString::fromUtf8(text), panel));
    layout->addStretch();
    auto* controller = new PanelModalController(PanelModalController::Dependencies{}, panel);
    // The layer is a child of the panel but is not added to its layout, so it can lie over the
    // labels instead of taking a place below them.
    auto* layer = new PanelFloatingLayer(*controller, panel);
    const auto saved = savedGroup();
    // Both models are supplied whichever picker is wanted, and before it is opened; the flag only
    // decides which open call follows.
    layer->setPickerModels(
        PanelPickerModel::groups(saved, {group("Clients & Co", "star.fill"), group("Work", "tag.fill"),
                                         group("A group whose name is long enough to wrap", "folder")}),
        PanelPickerModel::lists({smartList("Current App", true), smartList("Receipts", false, "doc.text"),
                                 smartList("This week", false, "clock")},
                                QStringLiteral("Mail")));
    if (groups)
        controller->openGroupsPicker();
    else
        controller->openListsPicker();
    return panel;
}

// Sample data for a menu with most of its optional parts filled. The count of 3 is independent of
// the item list that the ContextMenu test hands to the menu, which holds one item. The group ids
// are new on each call, so nothing may depend on their values.
ItemContextMenuModel::Inputs menuInputs()
{
    ItemContextMenuModel::Inputs in;
    in.targetCount = 3;
    in.itemTags = {"work"};
    in.presets = {{"Quote", "Prefix lines → Trim"}, {"Markdown link", "Wrap"}};
    in.savedGroup = ItemContextMenuModel::Group{QUuid::createUuid(), "Saved", "bookmark.fill"};
    in.namedGroups = {{QUuid::createUuid(), "Clients & Co", "star.fill"}, {QUuid::createUuid(), "Work", "tag.fill"}};
    in.tagCandidates = {"invoice", "draft"};
    in.canUndoDelete = true;
    in.shortcuts = {{TovanShortcutAction::copyOnly, QStringLiteral("Ctrl+C")},
                    {TovanShortcutAction::toggleSaved, QStringLiteral("Ctrl+S")},
                    {TovanShortcutAction::addToQueue, QStringLiteral("Alt+Q")},
                    {TovanShortcutAction::addTag, QStringLiteral("Ctrl+T")},
                    {TovanShortcutAction::deleteSelected, QStringLiteral("Ctrl+Backspace")},
                    {TovanShortcutAction::undoDelete, QStringLiteral("Ctrl+Z")}};
    return in;
}

// The figures agree with each other and should be changed together. The per type pairs add up to 3
// + 1 + 0 + 0 = 4 for today and 90 + 25 + 13 + 0 = 128 for the surface, and the bytes to 412,000 +
// 3,100 + 47,884,900 = 48,300,000. Files stay at zero to cover a type with no items.
CountDetailModel countModel()
{
    CountDetailModel::Inputs inputs;
    inputs.surfaceName = "History";
    inputs.todayCount = 4;
    inputs.surfaceCount = 128;
    inputs.pinnedCount = 9;
    inputs.filteredCount = 37;
    inputs.types = {{OverlayFilter::text, {3, 90}}, {OverlayFilter::links, {1, 25}}, {OverlayFilter::images, {0, 13}},
                    {OverlayFilter::files, {0, 0}}};
    inputs.disk.total = 48'300'000;
    inputs.disk.byType = {{OverlayFilter::text, 412'000}, {OverlayFilter::links, 3'100}, {OverlayFilter::images, 47'884'900},
                          {OverlayFilter::files, 0}};
    return CountDetailModel::make(inputs);
}

} // namespace

TEST_F(ScreenshotFixture, SwitcherAndFilterSegments)
{
    allThemes("switcher", switcherSheet, {480, 190});
}

TEST_F(ScreenshotFixture, Pickers)
{
    allThemes("group-picker", [] { return pickerPanel(true); }, {380, 380});
    allThemes("list-picker", [] { return pickerPanel(false); }, {380, 380});
}

// Does not go through render(), because the menu and its submenu are separate widgets that are
// grabbed one by one and joined into a single cell.
TEST_F(ScreenshotFixture, ContextMenu)
{
    std::vector<Cell> cells;
    forEachAppearance([&](const Theme& theme, bool dark) {
        // Declared before the menu on purpose: locals are destroyed in reverse order, so the menu
        // is gone before the container it was given. The other way round, a parent would try to
        // delete a child that lives on the stack.
        ThemedContainer container(ThemeManager::shared(), new QWidget);
        const ItemPtr it = item("Dear Ms. Alvarez,");
        ItemContextMenu menu(ItemContextMenuModel::build(menuInputs()), it, {it}, {}, &container);
        // The menu is never popped up, so it has to be given its size here before it is checked
        // and grabbed.
        menu.adjustSize();
        QMenu* groups = nullptr;
        // The submenu is found by its visible text, so renaming that entry makes the assertion
        // below fail. If several entries match, the last one is used.
        for (QAction* action : menu.actions()) {
            if (action->menu() && action->text().contains("Group"))
                groups = action->menu();
        }
        // A failed ASSERT returns from this lambda only. The test is marked as failed, but that
        // appearance just lacks its cell and the save after the loop still runs.
        ASSERT_TRUE(groups);
        groups->adjustSize();
        screenshotchecks::expectShowsWell(menu, "context-menu-" + appearanceFileName(theme, dark));
        screenshotchecks::expectShowsWell(*groups, "context-menu-groups-" + appearanceFileName(theme, dark));
        const QImage main = menu.grab().toImage();
        const QImage sub = groups->grab().toImage();
        // The two images sit side by side with an 8 pixel gap, and the taller one sets the height:
        // 200 by 300 and 180 by 120 give 388 by 300.
        QImage both(main.width() + sub.width() + 8, qMax(main.height(), sub.height()), QImage::Format_ARGB32_Premultiplied);
        // Covers the gap and the area under the shorter menu, which would otherwise hold
        // uninitialized pixels. The light or dark variant is passed explicitly.
        both.fill(theme.solidSurface.resolved(dark));
        QPainter painter(&both);
        painter.drawImage(0, 0, main);
        painter.drawImage(main.width() + 8, 0, sub);
        // Painting has to be finished before the image is copied into the cell.
        painter.end();
        cells.push_back({appearanceCaption(theme, dark), both});
    });
    save(sheet(cells, 2), "context-menu");
}

TEST_F(ScreenshotFixture, EmptyStates)
{
    struct State {
        // Also the name under which the sheet is saved, so it must differ for each state.
        const char* name;
        EmptyStateModel model;
    };
    const std::vector<State> states{
        {"empty-search", EmptyStateModel::make(true, OverlayFilter::images, {})},
        {"empty-filter", EmptyStateModel::make(false, OverlayFilter::links, {})},
        {"empty-history", EmptyStateModel::make(false, OverlayFilter::all, {})},
        {"empty-group", EmptyStateModel::make(false, OverlayFilter::all,
                                               {OverlayRoom::Kind::group, "Quarterly planning and the long tail of it"})},
        {"empty-smart-list", EmptyStateModel::make(false, OverlayFilter::all, {OverlayRoom::Kind::smartList, "Receipts"})},
    };
    // The lambda holds a reference to the loop's state, which is fine because allThemes finishes
    // all its renders before it returns.
    for (const State& state : states) {
        allThemes(state.name,
                  [&] {
                      auto* view = new EmptyStateView;
                      view->setModel(state.model);
                      return view;
                  },
                  {340, 240});
    }
}

TEST_F(ScreenshotFixture, Footer)
{
    allThemes("footer",
              [] {
                  auto* footer = new FooterView;
                  auto* actions = new ActionBarView;
                  ActionBarModel::Inputs in;
                  in.keepOverlayOpen = true;
                  in.isPrivacyMode = true;
                  in.keepOpenShortcut = QStringLiteral("Super+Alt+K");
                  in.clickPasteShortcut = QStringLiteral("Ctrl+Shift+P");
                  in.snippetsShortcut = QStringLiteral("Super+Alt+S");
                  actions->setModel(ActionBarModel::make(in));
                  footer->setActionBar(actions);
                  // The text repeats the 4 and 128 used in countModel(), so the footer and count
                  // card sheets tell the same story.
                  footer->setModel({4, 37, true, "4 shown today, 128 in history"});
                  return footer;
              },
              {460, 60});
}

TEST_F(ScreenshotFixture, CountCard)
{
    allThemes("count-card",
              [] {
                  auto* card = new CountDetailCard;
                  card->setModel(countModel());
                  auto* holder = new QWidget;
                  auto* layout = new QVBoxLayout(holder);
                  layout->setContentsMargins(14, 10, 14, 18); // room for the shadow
                  // The alignment keeps the card at its own preferred size in the top left corner;
                  // without it the layout would stretch the card over the holder.
                  layout->addWidget(card, 0, Qt::AlignLeft | Qt::AlignTop);
                  return holder;
              },
              {300, 420});

    std::vector<Cell> variants;
    // The window stays 420 high in all three renders and only the height offered to the card
    // changes. After the backdrop margins (20) and the holder margins (28), at most 372 pixels
    // remain, so 1000 is more than the window can show while 250 and 120 are less.
    for (int height : {1000, 250, 120}) {
        variants.push_back({QStringLiteral("offered %1").arg(height),
                            render(Theme::system(), false,
                                   [height] {
                                       auto* card = new CountDetailCard;
                                       card->setModel(countModel());
                                       card->setAvailableHeight(height);
                                       auto* holder = new QWidget;
                                       auto* layout = new QVBoxLayout(holder);
                                       layout->setContentsMargins(14, 10, 14, 18);
                                       layout->addWidget(card, 0, Qt::AlignLeft | Qt::AlignTop);
                                       return holder;
                                   },
                                   {300, 420})});
    }
    // Three columns put the three variants in a single row.
    save(sheet(variants, 3), "count-card-variants");
}

TEST_F(ScreenshotFixture, ListWithSearchSections)
{
    // Static so that the lambda below can use it without a capture, and so that it outlives every
    // view that is given its address.
    static OverlayListModel model;
    const ItemList history{item("Dear Ms. Alvarez,"), item("https://example.org/invoices/48213", ContentType::url),
                           item("Order #48213 — shipped with tracking number 1Z999AA10123456784 and a note that is long")};
    // The first history item appears again in the group section, so one item is listed under two
    // headings, and the last section has no items at all.
    model.setContent({}, {{"history", "History", "clock", history},
                          {"group-1", "Clients & Co", "star.fill", {history[0]}},
                          {"list-1", "Receipts", "doc.text", {}}});
    OverlayRowContext context;
    context.selectedIndex = 1;
    context.badgesArmed = true;
    model.setRowContext(context);
    // Link cards answered at once with a title made from the address, never from the network.
    static QTemporaryDir home;
    // The order of these statics matters. They are destroyed in reverse, so the link manager goes
    // before the defaults it points to, and the defaults go before the temporary directory holding
    // their file is removed.
    static platform::UserDefaults defaults(home.filePath(QStringLiteral("settings.json")));
    // The lambda is called on the spot, which allows the dependencies to be filled in field by
    // field while the manager is still constructed only once.
    static LinkPreviewManager links{[] {
        LinkPreviewManager::Dependencies d;
        d.defaults = &defaults;
        d.fetch = [](const QUrl& url, LinkMetadataFetcher::Completion completion) {
            // The completion runs inside the fetch call itself, so there is no reply to wait for.
            // For the invoice address the title becomes "example.org — page title".
            completion({LinkMetadataFetcher::Metadata{url.host() + QStringLiteral(" — page title"), url}, std::nullopt});
        };
        return d;
    }()};
    allThemes("list-sections",
              [] {
                  OverlayListView::RowServices services;
                  services.states.linkPreviews = &links;
                  // A new view is built for each appearance and takes over its services by move,
                  // while the model and the link manager are shared by all of them.
                  auto* view = new OverlayListView(std::move(services));
                  view->setModel(&model);
                  return view;
              },
              {380, 300});
}
