// Decisions of the surface switcher, the pickers, the empty states and the row inputs, tested on
// their model objects.
#include "Marbletab/Views/Library/GroupManagementPresenter.h"
#include "Marbletab/Views/Overlay/EmptyStateModel.h"
#include "Marbletab/Views/Overlay/OverlayRoom.h"
#include "Marbletab/Views/Overlay/OverlayRowBuilder.h"
#include "Marbletab/Views/Overlay/PanelPickerModel.h"
#include "Marbletab/Views/Overlay/SurfaceSwitcherModel.h"
#include "OverlayTestSupport.h"

#include <QPixmap>

#include <gtest/gtest.h>

using namespace overlaytest;
using Kind = SurfaceSwitcherModel::Action::Kind;

namespace {

// Filling the pixmap gives an icon that is not null. QPixmap needs a running QGuiApplication, so
// call this from inside a test and not from a static initializer.
QIcon appIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

} // namespace

// Each case starts from the history inputs and changes one situation, then the loop checks all
// three pills. A tap on an inactive pill switches to its target, and a tap on an active one opens
// its picker.
TEST(SurfaceSwitcher, PillsAndTapsForEachSituation)
{
    const auto saved = savedGroup();
    const auto work = group(QStringLiteral("Work"), QStringLiteral("tag.fill"));
    const auto currentApp = smartList(QStringLiteral("Current App"), true, QStringLiteral("app.badge"));
    const auto receipts = smartList(QStringLiteral("Receipts"), false, QStringLiteral("doc.text"));

    // The expected width is a plain int although the model holds an optional, so a pill with no
    // limit at all fails the comparison too.
    struct Case {
        const char* name;
        SurfaceSwitcherModel::Inputs inputs;
        bool historyActive;
        QString savedTitle, savedSymbol, savedLabel;
        int savedWidth;
        Kind savedTap;
        QString listsTitle, listsSymbol, listsLabel;
        bool listsAppIcon;
        Kind listsTap;
    };
    // Both the default targets and their alternatives are filled in, each with its own title and
    // symbol. A pill that picks the wrong source therefore shows a text that no longer matches its
    // case.
    SurfaceSwitcherModel::Inputs history;
    history.savedGroup = saved;
    history.lastUsedReservoir = work;
    history.currentAppList = currentApp;
    history.lastOpenedSmartList = receipts;
    history.frontmostAppContext = QStringLiteral("Mail");
    history.frontmostAppIcon = appIcon();

    auto lastGroup = history;
    // With Work as the last used reservoir, this flag alone turns the pill from Saved with
    // bookmark.fill into Work with tag.fill. Nothing is selected, so it stays inactive and keeps
    // the width of 90.
    lastGroup.savedOpensLastGroup = true;
    auto savedShown = history;
    // A selected collection makes the Saved pill active: its title limit grows from 90 to 160, its
    // label ends in "selected" and its tap opens the picker instead of showing a group.
    savedShown.selectedCollection = saved;
    auto workShown = history;
    workShown.selectedCollection = work;
    auto listShown = history;
    // The selected list follows the frontmost application, so the label reads "Lists, Mail
    // selected" with the application's name and not the list's own "Current App".
    listShown.selectedSmartList = currentApp;
    auto lastList = history;
    lastList.listsOpensLastList = true;
    auto unnamedApp = history;
    // Without a name the title falls back to the list's own, "Current App", and without an icon
    // the pill keeps just the list's symbol. The tap still shows the same list.
    unnamedApp.frontmostAppContext = QString();
    unnamedApp.frontmostAppIcon.reset();
    // With no Saved group there is nothing to switch to, so the Saved tap goes to history. With no
    // list to open, the Lists tap opens the picker under a general title and symbol.
    SurfaceSwitcherModel::Inputs empty;

    // The label adds "opens" and a name when the pill is inactive and its target goes by another
    // title than the pill. The Saved group shows as "Saved", although the group itself is named
    // "Saved Items".
    const std::vector<Case> cases{
        {"history, defaults", history, true, "Saved", "bookmark.fill", "Saved", 90, Kind::showGroup, "Mail",
         "app.badge", "Lists, opens Mail", true, Kind::showSmartList},
        {"saved opens the last group", lastGroup, true, "Work", "tag.fill", "Saved, opens Work", 90, Kind::showGroup,
         "Mail", "app.badge", "Lists, opens Mail", true, Kind::showSmartList},
        {"the Saved group shown", savedShown, false, "Saved", "bookmark.fill", "Saved, Saved selected", 160,
         Kind::openGroupPicker, "Mail", "app.badge", "Lists, opens Mail", true, Kind::showSmartList},
        {"a named group shown", workShown, false, "Work", "tag.fill", "Saved, Work selected", 160,
         Kind::openGroupPicker, "Mail", "app.badge", "Lists, opens Mail", true, Kind::showSmartList},
        {"the current-app list shown", listShown, false, "Saved", "bookmark.fill", "Saved", 90, Kind::showGroup,
         "Mail", "app.badge", "Lists, Mail selected", true, Kind::openListPicker},
        {"lists open the last list", lastList, true, "Saved", "bookmark.fill", "Saved", 90, Kind::showGroup,
         "Receipts", "doc.text", "Lists, opens Receipts", false, Kind::showSmartList},
        {"no application name or icon", unnamedApp, true, "Saved", "bookmark.fill", "Saved", 90, Kind::showGroup,
         "Current App", "app.badge", "Lists, opens Current App", false, Kind::showSmartList},
        {"no groups and no lists", empty, true, "Saved", "bookmark.fill", "Saved", 90, Kind::showHistory, "Lists",
         "line.3.horizontal.decrease.circle", "Lists", false, Kind::openListPicker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SurfaceSwitcherModel model = SurfaceSwitcherModel::make(c.inputs);
        EXPECT_EQ(model.history.isActive, c.historyActive);
        EXPECT_EQ(model.history.accessibleName, "History surface");
        EXPECT_FALSE(model.history.maxTitleWidth) << "the History title is never cut";
        // The expectation comes from the inputs and not from a column of the table, so a new case
        // needs no extra value for it.
        EXPECT_EQ(model.saved.isActive, c.inputs.selectedCollection != nullptr);
        EXPECT_EQ(model.saved.title, c.savedTitle);
        EXPECT_EQ(model.saved.symbol, c.savedSymbol);
        EXPECT_EQ(model.saved.accessibleName, c.savedLabel);
        EXPECT_EQ(model.saved.maxTitleWidth, c.savedWidth);
        EXPECT_EQ(model.savedLabelTap().kind, c.savedTap);
        EXPECT_EQ(model.lists.isActive, c.inputs.selectedSmartList != nullptr);
        EXPECT_EQ(model.lists.title, c.listsTitle);
        EXPECT_EQ(model.lists.symbol, c.listsSymbol);
        EXPECT_EQ(model.lists.accessibleName, c.listsLabel);
        EXPECT_EQ(model.lists.appIcon.has_value(), c.listsAppIcon);
        EXPECT_EQ(model.listsLabelTap().kind, c.listsTap);
        // Exactly one pill may be active. Adding the three flags catches both a state with none
        // and a state with two, which the single checks would miss if a case were filled in
        // wrongly.
        EXPECT_EQ(int(model.history.isActive) + int(model.saved.isActive) + int(model.lists.isActive), 1);
    }

    // Label taps switch to the pill's own target; chevrons always open the picker.
    EXPECT_EQ(SurfaceSwitcherModel::make(lastGroup).savedLabelTap().group, work);
    // The table compares just the kind of tap, so the target object is checked here. The
    // current-app list is also set in these inputs, and the setting must pick Receipts over it.
    EXPECT_EQ(SurfaceSwitcherModel::make(lastList).listsLabelTap().list, receipts);
    EXPECT_EQ(SurfaceSwitcherModel::savedChevronTap().kind, Kind::openGroupPicker);
    EXPECT_EQ(SurfaceSwitcherModel::listsChevronTap().kind, Kind::openListPicker);
    // The surface shortcuts pick as the pills do, whatever is shown.
    EXPECT_EQ(SurfaceSwitcherModel::savedShortcutTarget(workShown), saved);
    // The shown surface plays no part: workShown has Work selected, yet its target is the Saved
    // group. Here the last-list setting decides, and with no lists at all the target is null.
    EXPECT_EQ(SurfaceSwitcherModel::listsShortcutTarget(lastList), receipts);
    EXPECT_EQ(SurfaceSwitcherModel::listsShortcutTarget(empty), nullptr);
}

// The room is worked out from the selected collection and the selected smart list. A list wins
// when both are given, and neither means history.
TEST(SurfaceSwitcher, CurrentRoomPrefersTheSmartList)
{
    const auto work = group(QStringLiteral("Work"));
    const auto receipts = smartList(QStringLiteral("Receipts"));
    const auto follows = smartList(QStringLiteral("From the App"), true);
    EXPECT_EQ(OverlayRoom::current(nullptr, nullptr), (OverlayRoom{OverlayRoom::Kind::history, {}}));
    EXPECT_EQ(OverlayRoom::current(work, nullptr), (OverlayRoom{OverlayRoom::Kind::group, "Work"}));
    EXPECT_EQ(OverlayRoom::current(work, receipts), (OverlayRoom{OverlayRoom::Kind::smartList, "Receipts"}));
    EXPECT_EQ(OverlayRoom::current(nullptr, follows).name, "From the App") << "the list's own name, not the app's";
    // The history room carries an empty name, as the first check shows, so the visible word has to
    // come from displayName() and not from the name field.
    EXPECT_EQ(OverlayRoom::current(nullptr, nullptr).displayName(), "History");
}

namespace {

// Turns rows into short lines so that a whole picker can be compared at once, order and dividers
// included. Just titles and symbols survive, so groups, lists and actions need checks of their
// own.
QStringList describe(const std::vector<PanelPickerModel::Row>& rows)
{
    QStringList lines;
    for (const auto& row : rows) {
        switch (row.kind) {
        case PanelPickerModel::Row::Kind::divider: lines << "—"; break;
        case PanelPickerModel::Row::Kind::note: lines << "note " + row.title; break;
        case PanelPickerModel::Row::Kind::row: lines << row.title + " [" + row.symbol + "]"; break;
        }
    }
    return lines;
}

} // namespace

// The body depends on which groups exist, while the footer, the width and the insets must stay the
// same in each case, even with no groups.
TEST(Pickers, GroupPickerRows)
{
    const auto saved = savedGroup();
    const auto older = group(QStringLiteral("Clients & Co"), QStringLiteral("star.fill"));
    const auto newer = group(QStringLiteral("Work"), QStringLiteral("tag.fill"));
    struct Case {
        const char* name;
        std::shared_ptr<ClipboardCollection> saved;
        std::vector<std::shared_ptr<ClipboardCollection>> named;
        QStringList body;
    };
    // The divider belongs to the named groups and not to the Saved row. Saved alone has no
    // divider, while Work without Saved still starts with one. Named groups keep the order in
    // which they were passed.
    const std::vector<Case> cases{
        {"saved and two groups", saved, {older, newer},
         {"Saved [bookmark.fill]", "—", "Clients & Co [star.fill]", "Work [tag.fill]"}},
        {"only saved", saved, {}, {"Saved [bookmark.fill]"}},
        {"groups without saved", nullptr, {newer}, {"—", "Work [tag.fill]"}},
        {"nothing", nullptr, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PanelPickerModel model = PanelPickerModel::groups(c.saved, c.named);
        EXPECT_EQ(describe(model.body), c.body);
        EXPECT_EQ(describe(model.footer),
                  QStringList({"—", "New Group… [plus]", "Manage… [slider.horizontal.3]"}));
        EXPECT_EQ(model.minimumWidth, 200);
        EXPECT_EQ(model.bodyInsets, QMargins(8, 8, 8, 4));
        EXPECT_EQ(model.footerInsets, QMargins(8, 0, 8, 8));
    }
    // Dividers count as rows when indexing. The body is Saved at 0, the divider at 1 and Clients &
    // Co at 2, and the footer is a divider at 0, New Group… at 1 and Manage… at 2.
    const PanelPickerModel model = PanelPickerModel::groups(saved, {older});
    EXPECT_EQ(model.body[0].group, saved);
    EXPECT_EQ(model.body[0].action, PanelPickerModel::Row::Action::showGroup);
    EXPECT_EQ(model.body[2].group, older);
    // New Group… and Manage… lead to the same action, so the two rows differ in title and symbol
    // but not in what they open.
    EXPECT_EQ(model.footer[1].action, PanelPickerModel::Row::Action::manageGroups);
    EXPECT_EQ(model.footer[2].action, PanelPickerModel::Row::Action::manageGroups);
}

// A list that follows the frontmost application gets the special first row, and the other lists
// come after a divider.
TEST(Pickers, SmartListPickerRows)
{
    const auto follows = smartList(QStringLiteral("From the App"), true, QStringLiteral("app.badge"));
    const auto follows2 = smartList(QStringLiteral("Also the App"), true);
    const auto receipts = smartList(QStringLiteral("Receipts"), false, QStringLiteral("doc.text"));
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<SmartList>> lists;
        std::optional<QString> app;
        QStringList body;
    };
    // The first row takes neither the name nor the symbol of its list: "From the App" with
    // app.badge shows as "Current App" with app.dashed. An empty application name and a missing
    // one both drop the part after the dash. The note stands in when no ordinary list is left, and
    // the divider appears just when there is a follower.
    const std::vector<Case> cases{
        {"current app with its name", {follows, receipts}, QStringLiteral("Mail"),
         {"Current App — Mail [app.dashed]", "—", "Receipts [doc.text]"}},
        {"empty application name", {follows, receipts}, QString(), {"Current App [app.dashed]", "—", "Receipts [doc.text]"}},
        {"a second follower is shown nowhere", {follows, follows2, receipts}, std::nullopt,
         {"Current App [app.dashed]", "—", "Receipts [doc.text]"}},
        {"no follower", {receipts}, QStringLiteral("Mail"), {"Receipts [doc.text]"}},
        {"only the follower", {follows}, std::nullopt, {"Current App [app.dashed]", "—", "note No smart lists yet"}},
        {"no lists", {}, std::nullopt, {"note No smart lists yet"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PanelPickerModel model = PanelPickerModel::lists(c.lists, c.app);
        EXPECT_EQ(describe(model.body), c.body);
        EXPECT_EQ(describe(model.footer),
                  QStringList({"—", "New Smart List… [plus]", "Manage… [slider.horizontal.3]"}));
        EXPECT_EQ(model.minimumWidth, 220);
    }
    // The row's title doesn't tell which list it opens, so the pointer is compared.
    EXPECT_EQ(PanelPickerModel::lists({follows, receipts}, std::nullopt).body[0].list, follows);
}

// Runs the presenter through its two steps: opening the window with a count, and later adding the
// items once a group has been created. The history changes in between, so the second step has to
// look at it again.
TEST(Pickers, GroupManagementGetsDistinctItemsThatStillExist)
{
    ItemList history = items(3);
    // No real count is -1, so a window that was never opened can't pass for one opened with zero
    // items.
    int shownCount = -1;
    GroupManagementPresenter::GroupCreated created;
    std::vector<std::pair<ItemList, QUuid>> added;
    GroupManagementPresenter::Dependencies d;
    // The callback is kept and not called at once, which lets the test delete an item while the
    // window would still be open.
    d.showWindow = [&](int count, GroupManagementPresenter::GroupCreated onCreated) {
        shownCount = count;
        created = std::move(onCreated);
    };
    // History is captured by reference, so a later call sees the erased item gone. A copy would
    // still hold it and hide a presenter that adds deleted items.
    d.currentItems = [&] { return history; };
    d.addToGroup = [&](const ItemList& items, const QUuid& id) { added.emplace_back(items, id); };
    const GroupManagementPresenter presenter(d);

    // Items 2, 0 and 2 are given, so two are distinct. Erasing the first entry removes Item 0 and
    // leaves Items 1 and 2, which makes history[1] the former history[2], the one item that was
    // both given and still exists.
    presenter.present({history[2], history[0], history[2]});
    EXPECT_EQ(shownCount, 2) << "an item given twice counts once";
    history.erase(history.begin()); // deleted before a group was made
    const QUuid groupID = QUuid::createUuid();
    // Calling an empty std::function throws, so the test stops here if the window never handed
    // over a callback.
    ASSERT_TRUE(created);
    created(groupID);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].first, ItemList({history[1]})) << "in history order, the deleted one dropped";
    EXPECT_EQ(added[0].second, groupID);

    // This second call replaces the stored callback. If no add followed, added.back() would still
    // be the entry with one item and the last check would fail.
    presenter.present({});
    EXPECT_EQ(shownCount, 0);
    created(groupID);
    EXPECT_TRUE(added.back().first.empty()) << "the call is made even with nothing left";
}

// Search comes before the type filter, and the filter before the room. The room's own text appears
// when there is no search and the filter is set to all.
TEST(EmptyState, StateByPrecedence)
{
    // A default-constructed room is the history room.
    const OverlayRoom history;
    const OverlayRoom work{OverlayRoom::Kind::group, QStringLiteral("Work")};
    const OverlayRoom receipts{OverlayRoom::Kind::smartList, QStringLiteral("Receipts")};
    using K = EmptyStateModel::Kind;
    struct Case {
        bool search;
        OverlayFilter filter;
        OverlayRoom room;
        K kind;
        QString glyph, title;
        std::optional<QString> message, button;
    };
    const QString searchMessage = "Nothing in History, Saved groups, or Smart Lists matches this search";
    // The first case has all three in play: a search, the images filter and the Work room. The
    // search decides the title and glyph, and the filter shows through just in the "Show All
    // Types" button, which is gone in the second case where the filter is all.
    const std::vector<Case> cases{
        {true, OverlayFilter::images, work, K::search, "magnifyingglass", "No matches anywhere", searchMessage,
         QString("Show All Types")},
        {true, OverlayFilter::all, history, K::search, "magnifyingglass", "No matches anywhere", searchMessage,
         std::nullopt},
        {false, OverlayFilter::links, work, K::filter, "link", "No Links items", std::nullopt, QString("Show All")},
        {false, OverlayFilter::text, history, K::filter, "textformat", "No Text items", std::nullopt, QString("Show All")},
        {false, OverlayFilter::files, history, K::filter, "doc", "No Files items", std::nullopt, QString("Show All")},
        {false, OverlayFilter::images, history, K::filter, "photo", "No Images items", std::nullopt, QString("Show All")},
        {false, OverlayFilter::all, history, K::room, "doc.on.clipboard", "No clipboard history",
         QString("Copy something to get started"), std::nullopt},
        {false, OverlayFilter::all, work, K::room, "doc.on.clipboard", "No items in Work",
         QString("Save items to keep them here"), std::nullopt},
        {false, OverlayFilter::all, receipts, K::room, "doc.on.clipboard", "No items in Receipts",
         QString("Nothing matches this list yet"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        const EmptyStateModel model = EmptyStateModel::make(c.search, c.filter, c.room);
        EXPECT_EQ(model.kind, c.kind);
        EXPECT_EQ(model.glyph, c.glyph);
        // glyphFor() takes no room, so the glyph can be had from search and filter alone and must
        // agree with the one in the full model.
        EXPECT_EQ(model.glyph, EmptyStateModel::glyphFor(c.search, c.filter));
        EXPECT_EQ(model.title, c.title);
        EXPECT_EQ(model.message, c.message);
        EXPECT_EQ(model.buttonTitle, c.button);
    }
    EXPECT_EQ(EmptyStateModel::roomTitle(work), "No items in Work") << "the room title, whatever state is in force";
}

// One item is placed at different positions under different contexts, to check selection, image
// size and row number together.
TEST(RowBuilder, InputsFromStateAndSettings)
{
    const auto it = item(QStringLiteral("x"));
    // The image width is the list width less 76, but at least 60: 400 gives 324, 300 gives 224,
    // and 120 would give 44 and so becomes 60. The height limit is 150 at full density and 90 at
    // compact.
    struct Case {
        const char* name;
        OverlayRowContext context;
        qreal listWidth;
        int index, count;
        bool selected;
        qreal maxImageHeight, imageWidth;
        PanelDensity density;
        int rowNumber;
        bool showNumber;
        RowNumberBadgeStyle badge;
    };
    OverlayRowContext plain;
    plain.selectedIndex = 2;
    auto multi = plain;
    // The row is at index 5 and the selected index is 2, so it can be selected just through its id
    // in this set.
    multi.multiSelection = {it->id()};
    auto others = plain;
    // The id belongs to no row here. A set that isn't empty takes over from the selected index, so
    // row 2 is no longer selected.
    others.multiSelection = {QUuid::createUuid()};
    auto compact = plain;
    // Even with numbers always on, they stop at 9: index 3 shows 4, while index 9 would be number
    // 10 and stays hidden.
    compact.appearance = {.density = PanelDensity::compact, .alwaysShowRowNumbers = true,
                          .badgeStyle = RowNumberBadgeStyle::bareDigit};
    auto armed = plain;
    // Arming shows the numbers although the setting for showing them always is left at its
    // default.
    armed.badgesArmed = true;
    auto reversed = plain;
    // Reversed rows are numbered as count minus index: with 12 rows, index 11 is number 1 and
    // index 0 is number 12. Badges are armed as well, so that number 12 is hidden by the limit of
    // 9 and not for want of arming.
    reversed.listReversed = true;
    reversed.badgesArmed = true;

    const std::vector<Case> cases{
        {"plain row", plain, 400, 0, 12, false, 150, 324, PanelDensity::full, 1, false, RowNumberBadgeStyle::chip},
        {"selected index", plain, 400, 2, 12, true, 150, 324, PanelDensity::full, 3, false, RowNumberBadgeStyle::chip},
        {"in the multi-selection", multi, 400, 5, 12, true, 150, 324, PanelDensity::full, 6, false,
         RowNumberBadgeStyle::chip},
        {"selected index ignored while a multi-selection exists", others, 400, 2, 12, false, 150, 324,
         PanelDensity::full, 3, false, RowNumberBadgeStyle::chip},
        {"compact, numbers always", compact, 300, 3, 12, false, 90, 224, PanelDensity::compact, 4, true,
         RowNumberBadgeStyle::bareDigit},
        {"number 10 never shows", compact, 300, 9, 12, false, 90, 224, PanelDensity::compact, 10, false,
         RowNumberBadgeStyle::bareDigit},
        {"Ctrl held, narrow list", armed, 120, 8, 12, false, 150, 60, PanelDensity::full, 9,
         true, RowNumberBadgeStyle::chip},
        {"reversed counts from the bottom", reversed, 400, 11, 12, false, 150, 324, PanelDensity::full, 1, true,
         RowNumberBadgeStyle::chip},
        {"reversed top row", reversed, 400, 0, 12, false, 150, 324, PanelDensity::full, 12, false,
         RowNumberBadgeStyle::chip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OverlayRowInputs inputs = OverlayRowBuilder::inputs(c.context, c.listWidth, c.index, c.count, *it);
        EXPECT_EQ(inputs.isSelected, c.selected);
        EXPECT_EQ(inputs.maxImageHeight, c.maxImageHeight);
        EXPECT_EQ(inputs.imageWidth, c.imageWidth);
        EXPECT_EQ(inputs.appearance.density, c.density);
        EXPECT_EQ(inputs.rowNumber, c.rowNumber);
        EXPECT_EQ(inputs.showRowNumber, c.showNumber);
        EXPECT_EQ(inputs.appearance.badgeStyle, c.badge);
    }
}
