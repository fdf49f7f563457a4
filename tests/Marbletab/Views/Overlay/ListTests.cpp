// The overlay list: its rows and ids, and the virtualised view over 100 to 100 000 items.
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Overlay/OverlayListModel.h"
#include "Marbletab/Views/Overlay/OverlayListPointer.h"
#include "Marbletab/Views/Overlay/OverlayListScrollModel.h"
#include "Marbletab/Views/Overlay/OverlayListView.h"
#include "Marbletab/Views/Overlay/OverlayRowHeights.h"
#include "Marbletab/Views/Overlay/SearchSectionHeader.h"
#include "Marbletab/Views/Rows/ClipboardItemDelegate.h"
#include "OverlayTestSupport.h"
#include "support/EventCounter.h"
#include "support/WaitUntil.h"
#include "Platform/ObjectStore/FieldValue.h"

#include <QBuffer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <map>
#include <utility>

#include <gtest/gtest.h>

using namespace overlaytest;

namespace {

// Makes the history, a group without items and a list with its own items. The group and list ids
// are new at each call, so row ids from two calls do not match in those sections.
std::vector<SearchSection> sections(const ItemList& history, const ItemList& listed)
{
    const QUuid groupID = QUuid::createUuid();
    const QUuid listID = QUuid::createUuid();
    return {{"history", "History", "clock", history},
            {"group-" + platform::uuidText(groupID), "Work", "folder", {}},
            {"list-" + platform::uuidText(listID), "Receipts", "doc.text", listed}};
}

} // namespace

// gtest finds this by argument-dependent lookup when a failed check has to print a Move, so it
// must stay out of the unnamed namespace, which that lookup does not search.
void PrintTo(const OverlayListScrollModel::Move& move, std::ostream* out)
{
    *out << (move.animated ? "eased to " : "jump to ") << move.offset;
}

// Headers take rows but no global index. Row 0 is a header, 1 to 3 are history items, 4 is the
// header of the empty group, 5 that of the list, 6 and 7 its items. The global index counts items
// alone, so it goes from 2 at row 3 to 3 at row 6.
TEST(OverlayListModel, SectionedRowsKeepOneIdPerSection)
{
    const ItemList history = items(3);
    const ItemList listed{history[1], item("only listed")};
    OverlayListModel model;
    model.setContent({}, sections(history, listed));

    ASSERT_EQ(model.rows(), 3 + 3 + 2);
    EXPECT_EQ(model.displayCount(), 5);
    EXPECT_EQ(model.headerRows(), std::vector<int>({0, 4, 5}));
    struct Row {
        int row;
        bool header;
        int global;
    };
    for (const Row& r : {Row{0, true, -1}, Row{1, false, 0}, Row{3, false, 2}, Row{4, true, -1}, Row{5, true, -1},
                         Row{6, false, 3}, Row{7, false, 4}}) {
        EXPECT_EQ(model.isHeader(r.row), r.header) << r.row;
        EXPECT_EQ(model.globalIndex(r.row), r.global) << r.row;
        if (r.global >= 0) {
            EXPECT_EQ(model.rowForGlobalIndex(r.global), r.row);
        }
    }
    EXPECT_EQ(model.data(model.index(4), OverlayListModel::SectionCountRole).toInt(), 0);

    // The same item in two sections: two rows, two ids, each found by its own.
    const OverlayRowID inHistory = *model.rowIDForGlobalIndex(1);
    // The item of global index 1 is listed again as index 3. A row id joins section and item, so
    // the two ids differ while their itemID is the same; a lookup by item alone would mix up rows
    // 2 and 6.
    const OverlayRowID inList = *model.rowIDForGlobalIndex(3);
    EXPECT_EQ(inHistory.itemID, inList.itemID);
    EXPECT_NE(inHistory, inList);
    EXPECT_EQ(inHistory.toString(), "history#" + platform::uuidText(history[1]->id()));
    EXPECT_TRUE(inList.toString().startsWith("list-"));
    EXPECT_EQ(model.rowForID(inList), 6);
    EXPECT_EQ(model.rowForID(inHistory), 2);
    EXPECT_FALSE(model.rowIDForGlobalIndex(5));
    EXPECT_FALSE(model.rowIDForGlobalIndex(-1));

    // Without sections the row id is the item's id alone, so ids kept from the sectioned list find
    // nothing here.
    model.setContent(history);
    EXPECT_FALSE(model.isSectioned());
    EXPECT_EQ(*model.rowIDForGlobalIndex(2), OverlayRowID::flat(history[2]->id()));
    EXPECT_EQ(model.rowIDForGlobalIndex(2)->toString(), platform::uuidText(history[2]->id()));
    EXPECT_FALSE(model.rowForID(inList)) << "a sectioned id names no flat row";
}

// A row stands at the first item's height until it is measured. The count per row tells a
// remembered height from a real call of the measuring function, which the checks on reuse below
// rely on.
TEST(OverlayRowHeights, RowsStandAtTheEstimateUntilMeasuredAndMeasurementsAreKept)
{
    OverlayListModel model;
    model.setContent(items(3000));
    // Even rows take 30, odd ones 50; the first item row gives the estimate.
    std::map<int, int> measurements;
    OverlayRowHeights heights([&](int row) {
        ++measurements[row];
        return row % 2 ? 50 : 30;
    });
    heights.setModel(&model);
    heights.rebuildHeights();
    // 30 + 4 = 34 per row at the estimate. Row 10 therefore starts at 340, and the total leaves
    // out the spacing after the last row.
    constexpr qint64 pitch = 30 + OverlayRowHeights::kRowSpacing;
    EXPECT_EQ(heights.rowTop(10), 10 * pitch);
    EXPECT_EQ(heights.naturalHeight(), 3000 * pitch - OverlayRowHeights::kRowSpacing);

    // A measured row moves the rows below it, not itself.
    EXPECT_EQ(heights.measure(5), 50);
    EXPECT_EQ(heights.rowTop(5), 5 * pitch);
    EXPECT_EQ(heights.rowTop(6), 6 * pitch + 20);
    EXPECT_EQ(heights.rowTop(2999), 2999 * pitch + 20);
    struct Case {
        qint64 y;
        int row;
    };
    // With a pitch of 34 and row 5 measured, row 5 starts at 170 and ends at 220, and row 6 starts
    // at 224. So 223 lies in the gap, which belongs to the row above it. A point far past the end
    // gives the last row; the cast keeps the shift from overflowing an int.
    for (const Case& c : {Case{0, 0}, Case{6 * pitch + 19, 5}, Case{6 * pitch + 20, 6}, Case{qint64(1) << 40, 2999}})
        EXPECT_EQ(heights.rowAtContentY(c.y), c.row) << c.y;

    // Started over, the row stands at the estimate again, and its height comes back without a
    // second measurement; a row that changed is measured again, and so is every row at another width.
    heights.rebuildHeights();
    EXPECT_EQ(heights.rowTop(6), 6 * pitch);
    heights.measure(5);
    EXPECT_EQ(heights.rowTop(6), 6 * pitch + 20);
    EXPECT_EQ(measurements[5], 1);
    // rebuildHeights() resets where the rows stand but keeps the measured heights, while
    // rowChanged() and a new list width make the kept height unusable. The count for row 5
    // therefore goes 1, 2, 3.
    heights.rowChanged(5);
    EXPECT_EQ(heights.rowTop(6), 6 * pitch);
    heights.measure(5);
    EXPECT_EQ(measurements[5], 2);
    model.setListWidth(300);
    heights.rebuildHeights();
    heights.measure(5);
    EXPECT_EQ(measurements[5], 3);

    // A list filled afresh with the same items (a search typed and erased) keeps the heights; an
    // item edited since, or another object with the same id, is measured again.
    heights.measure(7);
    // The copied list holds the same items, so the first refill finds the kept heights and the
    // counts stay at 3 and 1. Then row 5 has new content and row 7 a new object with the old id:
    // an id alone is not enough to reuse a height.
    ItemList refilled;
    for (int row = 0; row < model.rows(); ++row)
        refilled.push_back(model.itemAt(row));
    // The times rows 5 and 7 were measured, after the list was filled with `refilled`.
    const auto refill = [&] {
        model.setContent(refilled);
        heights.rebuildHeights();
        heights.measure(5);
        heights.measure(7);
        return std::pair(measurements[5], measurements[7]);
    };
    EXPECT_EQ(refill(), std::pair(3, 1));
    refilled[5]->setContent(QStringLiteral("Edited"));
    refilled[7] = std::make_shared<ClipboardItem>(refilled[7]->id(), refilled[7]->content(), ContentType::text);
    EXPECT_EQ(refill(), std::pair(4, 2));

    // Past the bound, the measured rows go back to the estimate; up to it they stay.
    for (int row = 0; row < OverlayRowHeights::kMeasuredLimit; ++row)
        heights.measure(row);
    heights.forgetFarRowsIfTooMany();
    // Each odd row among those measured adds 20, and there are kMeasuredLimit / 2 of them, all
    // before row 2000. At the limit nothing is dropped; the one extra measurement that follows
    // tips it over and puts the rows back at 34 each.
    EXPECT_EQ(heights.rowTop(2000), 2000 * pitch + 20 * (OverlayRowHeights::kMeasuredLimit / 2));
    heights.measure(OverlayRowHeights::kMeasuredLimit);
    heights.forgetFarRowsIfTooMany();
    EXPECT_EQ(heights.rowTop(2000), 2000 * pitch);

    // Section headers stand at their own height between the items.
    const ItemList shown = items(3);
    model.setContent({}, sections(shown, {shown[0]}));
    heights.rebuildHeights();
    ASSERT_FALSE(model.headerRows().empty());
    for (int row = 0; row + 1 < model.rows(); ++row) {
        if (model.isHeader(row)) {
            EXPECT_EQ(heights.rowHeight(row), SearchSectionHeader::height()) << row;
        }
        EXPECT_EQ(heights.rowTop(row + 1), heights.rowTop(row) + heights.measure(row) + OverlayRowHeights::kRowSpacing)
            << row;
    }
}

// All rows are 40 high, so each takes 44. Row 150 is centred at 10 + 6600 + 20 - 200 = 6430, and
// the range ends at 10 + 13200 - 4 + 10 - 400 = 12816. Moves of up to two viewports, 800, are
// eased; longer ones jump.
TEST(OverlayListScrollModel, RowsComeIntoViewCentredOrOnTheBottomEdgeAndFarOnesJump)
{
    OverlayListModel model;
    model.setContent(items(300));
    OverlayRowHeights heights([](int) { return 40; });
    heights.setModel(&model);
    heights.rebuildHeights();
    OverlayListScrollModel scroll(heights);
    // Row r starts at 10 + 44 r; the last one ends 10 above the end of the range.
    constexpr int viewport = 400;
    const int bottom = scroll.maximumOffset(viewport);
    ASSERT_EQ(bottom, 10 + 300 * 44 - 4 + 10 - viewport);
    const int centred150 = 10 + 150 * 44 + 20 - viewport / 2;

    struct Case {
        const char* what;
        int row;
        bool alignBottom;
        int offset;
        OverlayListScrollModel::Move move;
    };
    // moveToRow() returns the target, and the current offset comes in as an argument, so one model
    // serves the whole table. Row 2 would centre at -82 and row 299 at 12986; both are clamped.
    // Row 100 on the bottom edge gives 4460 - 400 = 4060.
    for (const Case& c : {
             Case{"far away: jumps, centred", 150, false, 0, {centred150, false}},
             Case{"two viewports away: eases", 150, false, centred150 - 2 * viewport, {centred150, true}},
             Case{"a point further: jumps", 150, false, centred150 - 2 * viewport - 1, {centred150, false}},
             Case{"near the top: clamped to it", 2, false, 300, {0, true}},
             Case{"near the end: clamped to it", 299, false, bottom - 100, {bottom, true}},
             Case{"bottom edge: the row and its margin end there", 100, true, 4000,
                  {10 + 100 * 44 + 40 + 10 - viewport, true}},
         }) {
        EXPECT_EQ(scroll.moveToRow(c.row, c.alignBottom, c.offset, viewport), c.move) << c.what;
    }
}

// Measuring rows above the view changes where the rows below them start. layOut() returns a new
// offset that makes up for this, so the row at the top does not jump; in a reversed list the
// bottom edge is held instead.
TEST(OverlayListScrollModel, LayoutKeepsTheFirstVisibleRowInPlaceOrTheBottomEdge)
{
    OverlayListModel model;
    model.setContent(items(300));
    // The first row gives the estimate (40); the others measure taller.
    OverlayRowHeights heights([](int row) { return row == 0 ? 40 : 60; });
    heights.setModel(&model);
    heights.rebuildHeights();
    OverlayListScrollModel scroll(heights);
    constexpr int viewport = 400;

    // Row 100 starts 15 above the viewport; the rows above it grow as they are measured.
    const int offset = 10 + 100 * 44 + 15;
    ASSERT_EQ(scroll.rowTopInViewport(100, offset), -15);
    const std::optional<int> kept = scroll.layOut(offset, viewport);
    ASSERT_TRUE(kept);
    EXPECT_GT(*kept, offset);
    EXPECT_EQ(scroll.rowTopInViewport(100, *kept), -15);
    EXPECT_EQ(scroll.visibleRows(*kept, viewport).first, 100);

    // Reversed, the list starts at its bottom and stays there until the user leaves it.
    scroll.setReversed(true);
    scroll.reset();
    const std::optional<int> atBottom = scroll.layOut(0, viewport);
    EXPECT_EQ(atBottom, scroll.maximumOffset(viewport));
    EXPECT_EQ(scroll.visibleRows(*atBottom, viewport).second, 299);
    // One pixel off the bottom is enough to let go, and coming back to the end takes hold again.
    // While let go, layOut() leaves the offset as it is, so the user's position is not pulled
    // down.
    scroll.followScroll(*atBottom - 1, viewport);
    EXPECT_FALSE(scroll.sticksToBottom());
    EXPECT_EQ(scroll.layOut(*atBottom - 1, viewport), *atBottom - 1);
    scroll.followScroll(*atBottom, viewport);
    EXPECT_TRUE(scroll.sticksToBottom());
    scroll.moveToRow(10, false, *atBottom, viewport);
    EXPECT_FALSE(scroll.sticksToBottom()) << "a row brought into view lets go of the bottom";
}

namespace {

// The model is declared before the container, so it is destroyed after it. The tests read
// geometry, so the container is shown and its events are run before they start.
struct ListFixture : ::testing::Test {
    OverlayListModel model;
    OverlayListView* view = nullptr;
    std::unique_ptr<ThemedContainer> container;

    void SetUp() override
    {
        view = new OverlayListView;
        view->setModel(&model);
        container = std::make_unique<ThemedContainer>(ThemeManager::shared(), view);
        container->resize(400, 420);
        container->show();
        processEvents();
    }
    QScrollBar* bar() const { return view->verticalScrollBar(); }
    // Rows of the viewport that have any widget: the list must have none per row.
    int liveRowWidgets() const { return int(view->viewport()->findChildren<QWidget*>().size()); }
};

} // namespace

// A press remembers its row id and whether a control in the row took it; the release gives a
// result just when it lands on the same id. Ids include the section, so the same item in another
// section is a different row. A right press or a change of rows in between cancels the press.
TEST(OverlayListPointer, ALeftPressPairsWithItsReleaseOnTheSameRowOnly)
{
    using Release = OverlayListPointer::Release;
    const OverlayRowID a = OverlayRowID::flat(QUuid::createUuid());
    const OverlayRowID b = OverlayRowID::flat(QUuid::createUuid());
    const OverlayRowID aInSection = OverlayRowID::sectioned(QStringLiteral("group-1"), a.itemID);
    enum class Between { nothing, rightPress, rowsChanged };
    struct Case {
        const char* name;
        std::optional<OverlayRowID> pressed;
        bool byControl;
        Between between;
        std::optional<OverlayRowID> released;
        Release expected;
    };
    const std::vector<Case> cases{
        {"same row", a, false, Between::nothing, a, Release::tap},
        {"another row", a, false, Between::nothing, b, Release::nothing},
        {"the same item in a section", a, false, Between::nothing, aInSection, Release::nothing},
        {"released outside the rows", a, false, Between::nothing, std::nullopt, Release::nothing},
        {"pressed outside the rows", std::nullopt, false, Between::nothing, a, Release::nothing},
        {"a control's press", a, true, Between::nothing, a, Release::control},
        {"a control's press released on another row", a, true, Between::nothing, b, Release::nothing},
        {"a right press in between", a, false, Between::rightPress, a, Release::nothing},
        {"the rows changed in between", a, false, Between::rowsChanged, a, Release::nothing},
        {"the rows changed under a control's press", a, true, Between::rowsChanged, a, Release::nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OverlayListPointer pointer;
        pointer.pressLeft(c.pressed, c.byControl);
        if (c.between == Between::rightPress)
            pointer.pressOther();
        else if (c.between == Between::rowsChanged)
            pointer.forgetPresses();
        EXPECT_EQ(pointer.release(c.released), c.expected);
        EXPECT_EQ(pointer.release(c.released), Release::nothing) << "a release ends the press";
    }

    // Hover changes with the row or with where it now stands.
    OverlayListPointer pointer;
    // hover() returns whether anything changed. The same row at a new index counts as a change,
    // since the index reported earlier would otherwise be stale.
    EXPECT_FALSE(pointer.hover(std::nullopt, -1));
    EXPECT_TRUE(pointer.hover(a, 3));
    EXPECT_FALSE(pointer.hover(a, 3));
    EXPECT_TRUE(pointer.hover(a, 4));
    EXPECT_EQ(pointer.hovered(), a);
    EXPECT_EQ(pointer.hoveredHint(), 4);
    EXPECT_TRUE(pointer.hover(std::nullopt, -1));
}

TEST_F(ListFixture, HundredThousandRowsScrollToTheEndAndBackWithBoundedState)
{
    model.setContent(items(100'000));
    processEvents();
    const auto [first, last] = view->visibleRows();
    EXPECT_EQ(first, 0);
    EXPECT_LT(last, 40);
    EXPECT_GT(bar()->maximum(), 100'000 * 20);

    const int widgetsAtStart = liveRowWidgets();
    const int childrenAtStart = int(view->findChildren<QObject*>().size());
    for (int step = 0; step < 40; ++step) {
        bar()->setValue(bar()->value() + bar()->maximum() / 40);
        QTest::qWait(0);
    }
    bar()->setValue(bar()->maximum());
    processEvents();
    const auto [endFirst, endLast] = view->visibleRows();
    EXPECT_EQ(endLast, 99'999) << "the last row is reachable";
    EXPECT_GT(endFirst, 99'950);
    const QRect lastRect = view->visualRect(model.index(99'999));
    EXPECT_LE(lastRect.bottom(), view->viewport()->height()) << "the last row is in view";

    // Page by page past what the list keeps measured: every page goes on where the last ended.
    bar()->setValue(0);
    int lastOfPrevious = view->visibleRows().second;
    for (int page = 0; page < 160; ++page) {
        // No events are processed between setting the bar and reading the rows, so the list must
        // lay itself out at once on a scroll. The pages must touch: the new first row may not lie
        // beyond the old last one, and the last row must move on.
        bar()->setValue(bar()->value() + bar()->pageStep());
        const auto [pageFirst, pageLast] = view->visibleRows();
        ASSERT_GE(lastOfPrevious, pageFirst) << "page " << page << " skipped rows";
        ASSERT_GT(pageLast, lastOfPrevious) << "page " << page;
        lastOfPrevious = pageLast;
    }

    bar()->setValue(0);
    processEvents();
    EXPECT_EQ(view->visibleRows().first, 0);
    EXPECT_EQ(view->visualRect(model.index(0)).top(), OverlayListView::kVerticalMargin);
    EXPECT_EQ(liveRowWidgets(), widgetsAtStart) << "no row gets a widget of its own";
    // This counts all child objects, so leftover helpers such as timers or animations would show
    // up too, not just widgets.
    EXPECT_EQ(int(view->findChildren<QObject*>().size()), childrenAtStart);
    EXPECT_EQ(view->indexWidget(model.index(0)), nullptr);
}

// Each keystroke of a search fills the list afresh: its rows are painted once, not again when a
// layout deferred to later runs.
TEST_F(ListFixture, AListFilledAfreshIsPaintedOnce)
{
    model.setContent(items(300));
    processEvents();
    testsupport::EventCounter paints(view->viewport(), QEvent::Paint);
    for (const int rows : {200, 3000, 250}) {
        paints.count = 0;
        model.setContent(items(rows));
        ASSERT_TRUE(testsupport::waitUntil([&] { return paints.count > 0; })) << rows << " rows are never painted";
        testsupport::letTimePass(50); // a second paint, from a layout deferred to later, must not come
        EXPECT_EQ(paints.count, 1) << rows << " rows";
    }
}

TEST_F(ListFixture, ScrollTargetsActOnChangeOnlyAndOnlyWhenTheContentOverflows)
{
    const ItemList few = items(3);
    model.setContent(few);
    processEvents();
    EXPECT_LT(view->contentHeight(), view->viewportHeight());
    view->setScrollTarget(OverlayRowID::flat(few[2]->id()));
    EXPECT_EQ(bar()->value(), 0) << "content that fits never scrolls";

    const ItemList many = items(300);
    model.setContent(many);
    view->resetScrollPosition();
    processEvents();
    const OverlayRowID target = *model.rowIDForGlobalIndex(150);
    view->setScrollTarget(target);
    QTRY_VERIFY(bar()->value() > 0);
    // Far targets jump; the row ends up centred.
    const QRect rect = view->visualRect(model.index(150));
    EXPECT_NEAR(rect.center().y(), view->viewport()->height() / 2, rect.height());
    const int settled = bar()->value();
    bar()->setValue(0);
    // The bar was moved back by hand and the same target is then set again. If that scrolled, a
    // refresh that repeats its target would pull the user back.
    view->setScrollTarget(target);
    EXPECT_EQ(bar()->value(), 0) << "the same target again does nothing";
    view->setScrollTarget(*model.rowIDForGlobalIndex(151));
    QTRY_VERIFY(bar()->value() > settled - rect.height());

    // A reversed list keeps its bottom row at the bottom edge, and starts at the bottom.
    OverlayRowContext reversed;
    reversed.listReversed = true;
    // Both sides have to be told: the row context goes to the model, the scroll behaviour to the
    // view. The reset then puts the list at its new starting end, the bottom.
    model.setRowContext(reversed);
    view->setOverlayReversed(true);
    view->resetScrollPosition();
    processEvents();
    EXPECT_EQ(bar()->value(), bar()->maximum());
    view->setScrollTarget(*model.rowIDForGlobalIndex(10));
    QTRY_VERIFY(bar()->value() < bar()->maximum());
    view->setScrollTarget(*model.lastRowID());
    QTRY_COMPARE(bar()->value(), bar()->maximum());
    EXPECT_EQ(view->visualRect(model.index(299)).bottom() + 1 + OverlayListView::kVerticalMargin,
              view->viewport()->height());
}

// Row 0 is the history header, so row 2 is the second item and has global index 1, the number the
// signals report.
TEST_F(ListFixture, TapsHoverAndRightPressesReportTheRowByItsGlobalIndex)
{
    const ItemList shown = items(30);
    model.setContent({}, sections(shown, {shown[0]}));
    processEvents();
    QSignalSpy taps(view, &OverlayListView::rowTapped);
    QSignalSpy hovers(view, &OverlayListView::hoveredRowChanged);
    QSignalSpy rightPresses(view, &OverlayListView::rowRightPressed);
    QSignalSpy menus(view, &OverlayListView::contextMenuRequested);

    const QPoint second = view->visualRect(model.index(2)).center(); // global index 1
    QTest::mouseMove(view->viewport(), second);
    ASSERT_FALSE(hovers.isEmpty());
    EXPECT_EQ(hovers.last().at(1).value<std::optional<int>>(), 1);
    EXPECT_EQ(view->hoveredRow(), model.rowID(2));

    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, second);
    ASSERT_EQ(taps.size(), 1);
    EXPECT_EQ(taps[0].at(0).toInt(), 1);
    EXPECT_EQ(taps[0].at(2).value<Qt::KeyboardModifiers>(), Qt::ControlModifier);
    // The double-click event takes the place of the second press, and the release after it
    // completes the tap. With the Ctrl click before, that makes two.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(taps.size(), 2) << "the second press of a double click is a tap of its own";

    // A press on one row released on another is no tap; a header is no row.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, view->visualRect(model.index(5)).center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model.index(0)).center());
    EXPECT_EQ(taps.size(), 2);

    // The right button reports on the press, without waiting for a release; the menu comes as an
    // event of its own, sent here by hand.
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, second);
    ASSERT_EQ(rightPresses.size(), 1);
    EXPECT_EQ(rightPresses[0].at(0).toInt(), 1);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, second, view->viewport()->mapToGlobal(second));
    QCoreApplication::sendEvent(view->viewport(), &menu);
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0].at(1).value<std::shared_ptr<ClipboardItem>>(), shown[1]);

    // The hovered row disappears under a resting pointer: a right press then does nothing.
    view->setScrollTarget(std::nullopt);
    // The rows shrink to two while the pointer has not moved, so the hovered row is gone. The next
    // press lands just above the viewport's bottom edge, below both rows, and must not report the
    // old row.
    model.setContent(items(2));
    processEvents();
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, QPoint(second.x(), view->viewport()->height() - 2));
    EXPECT_EQ(rightPresses.size(), 1);
    QCoreApplication::sendEvent(view->viewport(), &menu);
    EXPECT_EQ(menus.size(), 1);
}

// While the flag is set the list keeps the old width, and so do the model and its row inputs. When
// it clears, the viewport's width is taken at once, without processing events, and the whole
// resize gives one signal.
TEST_F(ListFixture, LiveResizeHoldsTheRowWidthUntilItEnds)
{
    model.setContent(items(50));
    processEvents();
    QSignalSpy widths(view, &OverlayListView::listWidthChanged);
    const qreal before = view->listWidth();
    view->setLiveResizing(true);
    container->resize(300, 420);
    processEvents();
    EXPECT_EQ(view->listWidth(), before);
    EXPECT_EQ(model.listWidth(), before);
    EXPECT_EQ(model.rowInputs(0).imageWidth, before - 76);
    view->setLiveResizing(false);
    EXPECT_EQ(view->listWidth(), view->viewport()->width());
    EXPECT_EQ(widths.size(), 1);
    EXPECT_EQ(model.rowInputs(0).imageWidth, view->viewport()->width() - 76);
}

TEST_F(ListFixture, RowsStandAtTheHeightTheirDelegateMeasuresInEveryDensity)
{
    // A real PNG, so that there is something to decode for the thumbnail. The buffer writes into
    // bytes, which must outlive it. The image goes between two text rows, so an error in its
    // height would also show in the place of row 2.
    QImage picture(300, 100, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    auto image = std::make_shared<ClipboardItem>(QUuid::createUuid(), QStringLiteral("Image 300×100"), ContentType::image);
    image->setImageData(bytes);
    ItemList rows = items(2);
    rows.insert(rows.begin() + 1, image);
    model.setContent(rows);
    processEvents();

    // Each row where the delegate says, the rows 4 apart.
    const auto expectDelegateGeometry = [&](PanelDensity density) {
        for (int row = 0; row < 3; ++row) {
            const QRect rect = view->visualRect(model.index(row));
            QStyleOptionViewItem option;
            option.rect = rect;
            option.widget = view;
            const qreal height = view->rowDelegate().layout(model.index(row), option).size.height();
            // The delegate's height can be a fraction while rows stand on whole pixels, so it is
            // rounded up; rounding down could cut off the row's lower edge.
            EXPECT_EQ(rect.height(), int(std::ceil(height))) << toString(density).toStdString() << " row " << row;
            if (row > 0) {
                EXPECT_EQ(rect.top(), view->visualRect(model.index(row - 1)).bottom() + 1 + OverlayListView::kRowSpacing);
            }
        }
    };
    std::vector<int> textHeights;
    for (const PanelDensity density : allPanelDensities) {
        OverlayRowContext context;
        context.appearance.density = density;
        model.setRowContext(context);
        processEvents();
        // A thumbnail can change the height of the image row, so the test waits until it is cached
        // and then runs the events that follow from it. In the list density there is no wait.
        if (density != PanelDensity::list)
            QTRY_VERIFY(view->thumbnails().cached(image->id())); // decoded off the main thread
        processEvents();
        expectDelegateGeometry(density);
        textHeights.push_back(view->visualRect(model.index(0)).height());
    }
    // The densities run from the roomiest to the tightest, so the text row must get lower at each
    // step. Reading index 2 relies on allPanelDensities having at least three entries.
    EXPECT_GT(textHeights[0], textHeights[1]);
    EXPECT_GT(textHeights[1], textHeights[2]);
}
