// Widgets of the overlay's surfaces: the switcher's pills, the modal and floating layer, the
// footer, the empty state and the count card, driven offscreen.
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Overlay/CountDetailCard.h"
#include "Marbletab/Views/Overlay/CountIndicator.h"
#include "Marbletab/Views/Overlay/EmptyStateView.h"
#include "Marbletab/Views/Overlay/FilterSegment.h"
#include "Marbletab/Views/Overlay/FloatingCard.h"
#include "Marbletab/Views/Overlay/FooterView.h"
#include "Marbletab/Views/Overlay/PanelFloatingLayer.h"
#include "Marbletab/Views/Overlay/PanelModalCardLayout.h"
#include "Marbletab/Views/Overlay/PanelPickerView.h"
#include "Marbletab/Views/Overlay/SurfacePill.h"
#include "Marbletab/Views/Overlay/SurfacePillStyle.h"
#include "Marbletab/Views/Overlay/SurfaceSwitchView.h"
#include "OverlayTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace overlaytest;

// The saved pill has two tap areas: the label asks for the group itself, the chevron for the
// picker. The areas depend on the layout, so events are processed before the clicks. The second
// half changes the model on the same view and reads the pills again.
TEST(SurfaceSwitchView, TapAreasAccessibilityAndTruncation)
{
    SurfaceSwitcherModel::Inputs inputs;
    inputs.savedGroup = savedGroup();
    auto* view = new SurfaceSwitchView;
    ThemedContainer container(ThemeManager::shared(), view);
    view->setModel(SurfaceSwitcherModel::make(inputs));
    container.resize(480, 40);
    container.show();
    processEvents();

    QSignalSpy groups(view, &SurfaceSwitchView::groupRequested);
    QSignalSpy pickers(view, &SurfaceSwitchView::groupPickerRequested);
    QSignalSpy history(view, &SurfaceSwitchView::historyRequested);
    SurfaceMenuPill* saved = view->savedPill();
    QTest::mouseClick(saved, Qt::LeftButton, {}, saved->labelArea().center());
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].at(0).value<std::shared_ptr<ClipboardCollection>>(), inputs.savedGroup);
    QTest::mouseClick(saved, Qt::LeftButton, {}, saved->chevronArea().center());
    EXPECT_EQ(pickers.size(), 1);
    // Two pixels from the left edge lies in neither area, so the total stays at one group and one
    // picker request.
    QTest::mouseClick(saved, Qt::LeftButton, {}, QPoint(2, saved->height() / 2));
    EXPECT_EQ(groups.size() + pickers.size(), 2) << "the capsule's margin is no tap area";
    QTest::mouseClick(view->historyPill(), Qt::LeftButton);
    EXPECT_EQ(history.size(), 1);

    // The shown surface's pill says so to assistive technology.
    QAccessibleInterface* pill = QAccessible::queryAccessibleInterface(view->historyPill());
    ASSERT_TRUE(pill);
    EXPECT_EQ(pill->role(), QAccessible::Button);
    EXPECT_EQ(pill->text(QAccessible::Name), "History surface");
    EXPECT_TRUE(pill->state().selected);
    // With a group selected, the selected state moves from the history pill to the saved one. The
    // interface fetched before setModel() is asked again after it, so a model change has to update
    // the pills in place, not replace them.
    inputs.selectedCollection = group(QString(40, QChar('W')));
    view->setModel(SurfaceSwitcherModel::make(inputs));
    EXPECT_FALSE(pill->state().selected);
    QAccessibleInterface* savedAccessible = QAccessible::queryAccessibleInterface(saved);
    EXPECT_TRUE(savedAccessible->state().selected);
    EXPECT_EQ(savedAccessible->text(QAccessible::Name), "Saved, " + QString(40, QChar('W')) + " selected");

    // A long name is cut at 160 points while its group is shown, at 90 while it is not.
    processEvents();
    EXPECT_TRUE(saved->shownTitle().endsWith(QChar(0x2026)));
    const QFontMetrics metrics(SurfacePillStyle::font());
    EXPECT_LE(metrics.horizontalAdvance(saved->shownTitle()), 160);
    // More than 90 shows that the wide limit applied, not just that the title was cut. Forty W's
    // are broad enough to pass both limits.
    EXPECT_GT(metrics.horizontalAdvance(saved->shownTitle()), 90);
    inputs.selectedCollection.reset();
    inputs.savedOpensLastGroup = true;
    inputs.lastUsedReservoir = group(QString(40, QChar('W')));
    view->setModel(SurfaceSwitcherModel::make(inputs));
    processEvents();
    EXPECT_LE(metrics.horizontalAdvance(saved->shownTitle()), 90);
}

// The click at (1, 1) is inside the widget's rectangle but outside the rounded shape, so the
// rectangle alone must not decide what is hit. A click without a position goes to the middle of
// the widget, which has its hint size here.
TEST(FilterSegment, CapsuleIsTheHitAreaAndNamesItsFilter)
{
    FilterSegment segment(OverlayFilter::links);
    segment.resize(segment.sizeHint());
    segment.setActive(true);
    QSignalSpy requested(&segment, &FilterSegment::filterRequested);
    QTest::mouseClick(&segment, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_TRUE(requested.isEmpty()) << "the corner lies outside the capsule";
    QTest::mouseClick(&segment, Qt::LeftButton);
    ASSERT_EQ(requested.size(), 1);
    EXPECT_EQ(requested[0].at(0).value<OverlayFilter>(), OverlayFilter::links);
    EXPECT_EQ(segment.toolTip(), "Links");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&segment);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Links");
    EXPECT_TRUE(accessible->state().selected);
}

// The expected margins fit (height - 120) / 2, held between 8 and 44 at the top and between 8 and
// 40 at the bottom: 208 gives 44, cut to 40 below; 160 gives 20; 100 would give -10 and stays at
// 8.
TEST(PanelModal, CardMarginsAndForms)
{
    using L = PanelModalCardLayout;
    struct Margin {
        int height, top, bottom;
    };
    for (const Margin& m : {Margin{400, 44, 40}, Margin{208, 44, 40}, Margin{200, 40, 40}, Margin{160, 20, 20},
                            Margin{136, 8, 8}, Margin{100, 8, 8}})
        EXPECT_EQ(L::margins(m.height), (L::Margins{m.top, m.bottom, 12, 12})) << m.height;
    // Here 100 + 60 just fills 160, which still counts as fitting. With 300 something must scroll:
    // 104 - 60 leaves 44 and the body scrolls, while one less, 43, switches to scrolling the whole
    // card.
    EXPECT_EQ(L::form(100, 60, 160), L::Form::natural);
    EXPECT_EQ(L::form(300, 60, 160), L::Form::scrollingBody);
    EXPECT_EQ(L::form(300, 60, 104), L::Form::scrollingBody);
    EXPECT_EQ(L::form(300, 60, 103), L::Form::scrollingCard);
}

namespace {

// Builds a panel with a search field and a floating layer over it. Members are destroyed in
// reverse order: the container goes before the controller, and the controller before the two
// members its callbacks write and read. Keep that order when adding members.
struct ModalFixture : ::testing::Test {
    QStringList delegateCalls;
    bool ctrlHeld = false;
    std::unique_ptr<PanelModalController> controller;
    std::unique_ptr<ThemedContainer> container;
    QWidget* panel = nullptr;
    QLineEdit* search = nullptr;
    PanelFloatingLayer* layer = nullptr;

    void SetUp() override
    {
        // The callbacks are the controller's link to its surroundings: one records each
        // presentation change as text, the other reads ctrlHeld at the moment it is called, so a
        // test can flip the flag after setup.
        PanelModalController::Dependencies d;
        d.setOverlayModalPresented = [this](bool presented, bool refit) {
            delegateCalls << QStringLiteral("presented %1 refit %2").arg(presented).arg(refit);
        };
        d.ctrlHeld = [this] { return ctrlHeld; };
        controller = std::make_unique<PanelModalController>(d);
        panel = new QWidget;
        auto* layout = new QVBoxLayout(panel);
        search = new QLineEdit(panel);
        layout->addWidget(search);
        layout->addStretch();
        layer = new PanelFloatingLayer(*controller, panel);
        layer->setPickerModels(PanelPickerModel::groups(savedGroup(), {group("Work"), group("Clients")}),
                               PanelPickerModel::lists({}, std::nullopt));
        container = std::make_unique<ThemedContainer>(ThemeManager::shared(), panel);
        container->resize(420, 400);
        container->show();
        controller->installEscapeFilter(container.get());
        processEvents();
    }
};

} // namespace

// Three ways to close the card are told apart by the recorded calls: a click beside it and a
// footer row close without a refit, a choice in the body closes with one.
TEST_F(ModalFixture, OpeningCommittingAndDismissing)
{
    QSignalSpy closed(controller.get(), &PanelModalController::closed);
    QSignalSpy chosen(layer, &PanelFloatingLayer::groupChosen);
    controller->openGroupsPicker();
    processEvents();
    EXPECT_TRUE(layer->dim()->isVisible());
    EXPECT_EQ(layer->modalCard()->width(), PanelFloatingLayer::kPickerWidth);
    EXPECT_EQ(layer->modalCard()->y(), 44) << "a tall panel: top margin 44";
    EXPECT_EQ(layer->cardForm(), PanelModalCardLayout::Form::natural);

    // A click on the card is the card's; one beside it closes the card without a refit.
    QTest::mouseClick(layer->modalCard(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(controller->isOpen());
    // Set while the card is already open, so the flag sent with closed must be read at closing
    // time, not at opening.
    ctrlHeld = true;
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(4, 300));
    EXPECT_FALSE(controller->isOpen());
    ASSERT_EQ(closed.size(), 1);
    EXPECT_TRUE(closed[0].at(0).toBool()) << "closing with Ctrl held arms the badges";
    EXPECT_EQ(delegateCalls, QStringList({"presented 1 refit 0", "presented 0 refit 0"}));
    processEvents();
    EXPECT_FALSE(layer->dim()->isVisible());
    EXPECT_TRUE(layer->testAttribute(Qt::WA_TransparentForMouseEvents)) << "closed, the layer takes no clicks";

    // A committed choice: the surface switches first, then the card closes with a refit.
    delegateCalls.clear();
    ctrlHeld = false;
    controller->openGroupsPicker();
    processEvents();
    PanelPickerView* body = nullptr;
    for (auto* view : layer->modalCard()->findChildren<PanelPickerView*>()) {
        // The card holds more than one picker view, so the body is found by its part. Taking the
        // first view found could yield the footer with its own buttons.
        if (view->part() == PanelPickerView::Part::body)
            body = view;
    }
    ASSERT_TRUE(body);
    // The saved group, Work and Clients, in that order, so index 1 is Work.
    ASSERT_EQ(body->buttons().size(), 3);
    body->buttons()[1]->click();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0].at(0).value<std::shared_ptr<ClipboardCollection>>()->name(), "Work");
    EXPECT_FALSE(controller->isOpen());
    EXPECT_FALSE(closed.last().at(0).toBool());
    EXPECT_EQ(delegateCalls, QStringList({"presented 1 refit 0", "presented 0 refit 1"}));
    // If the flag stayed set, the next close without a choice would ask for a refit too. The
    // footer row below expects refit 0.
    EXPECT_FALSE(controller->selectionCommitted()) << "reset after the close";

    // A footer row closes without a commit, then asks for the window.
    delegateCalls.clear();
    QSignalSpy manage(layer, &PanelFloatingLayer::groupManagementRequested);
    controller->openGroupsPicker();
    processEvents();
    PanelPickerView* footer = nullptr;
    for (auto* view : layer->modalCard()->findChildren<PanelPickerView*>()) {
        if (view->part() == PanelPickerView::Part::footer)
            footer = view;
    }
    ASSERT_TRUE(footer);
    footer->buttons()[0]->click();
    EXPECT_EQ(manage.size(), 1);
    EXPECT_EQ(delegateCalls, QStringList({"presented 1 refit 0", "presented 0 refit 0"}));
}

TEST_F(ModalFixture, EscapeClosesOnlyTheCardAndRequestsResolveInOrder)
{
    // Focus starts in the search field, so that there is a control to hand it back to when the
    // card closes.
    search->setFocus();
    controller->openSplitCard(item("one\ntwo"));
    // Both requests stand at once: the list picker covers the split card without cancelling it, so
    // closing the list brings the split card up.
    controller->openListsPicker();
    EXPECT_EQ(controller->card(), PanelModalController::Card::listsPicker) << "the list picker wins over the split card";
    controller->closeListsPicker();
    EXPECT_EQ(controller->card(), PanelModalController::Card::splitIntoQueue);
    processEvents();
    EXPECT_EQ(layer->modalCard()->width(), PanelFloatingLayer::kSplitCardWidth);

    // The card has the keyboard: typing reaches its controls, never the search field behind the
    // dim, and Tab goes round the card's own controls.
    QWidget* focused = QApplication::focusWidget();
    // focusWidget() is null when nothing has the focus, and the key clicks below need a widget, so
    // the test stops here in that case.
    ASSERT_TRUE(focused && layer->modalCard()->isAncestorOf(focused)) << "the card's first control has the keyboard";
    QTest::keyClick(focused, Qt::Key_A);
    EXPECT_EQ(search->text(), "") << "no type-ahead into the hidden search field";
    const QList<QWidget*> controls = layer->modalCard()->focusableControls();
    ASSERT_FALSE(controls.isEmpty());
    // Focus moves with each Tab, so the target is looked up again for every key. With n controls,
    // n Tabs end where they began; one Backtab from the first then reaches the last.
    for (int i = 0; i < controls.size(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), focused) << "Tab came round the card";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), controls.last());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(controller->isOpen());
    processEvents();
    EXPECT_EQ(QApplication::focusWidget(), search) << "the control that had the keyboard has it back";
    QTest::keyClick(search, Qt::Key_Escape);
    EXPECT_FALSE(controller->isOpen()) << "with no card up Escape is not ours";
    EXPECT_EQ(delegateCalls.last(), "presented 0 refit 0");
}

// Thirty groups overflow the 400 high panel, so the body scrolls and the card ends above the
// bottom margin of 40. At 110 the margins have shrunk to 8 and the whole card scrolls instead.
TEST_F(ModalFixture, ShortPanelsScrollTheBodyThenTheCard)
{
    std::vector<std::shared_ptr<ClipboardCollection>> many;
    for (int i = 0; i < 30; ++i)
        many.push_back(group(QStringLiteral("Group %1").arg(i)));
    layer->setPickerModels(PanelPickerModel::groups(savedGroup(), many), PanelPickerModel::lists({}, std::nullopt));
    controller->openGroupsPicker();
    processEvents();
    EXPECT_EQ(layer->cardForm(), PanelModalCardLayout::Form::scrollingBody);
    EXPECT_LE(layer->modalCard()->geometry().bottom(), layer->height() - 40);
    container->resize(420, 110);
    processEvents();
    EXPECT_EQ(layer->cardForm(), PanelModalCardLayout::Form::scrollingCard);
    EXPECT_EQ(layer->modalCard()->y(), 8);
}

// childAt() passes over widgets that are transparent for the mouse, so it finds what a click would
// hit; it expects the container's coordinates, hence mapTo(). A QPushButton as the toast is a
// strict check, since it would take clicks by itself.
TEST_F(ModalFixture, CountCardAndToastNeverTakeClicks)
{
    CountDetailModel::Inputs inputs;
    inputs.surfaceName = "History";
    layer->countCard()->setModel(CountDetailModel::make(inputs));
    layer->setCountCardShown(true);
    auto* toast = new QPushButton("Copied to clipboard");
    layer->setToast(toast);
    processEvents();
    EXPECT_TRUE(layer->countCard()->isVisible());
    EXPECT_EQ(layer->countCard()->x(), 10);
    EXPECT_EQ(layer->countCard()->geometry().bottom() + 1, layer->height() - 30);
    const QPoint onCard = layer->mapTo(container.get(), layer->countCard()->geometry().center());
    EXPECT_NE(container->childAt(onCard), layer->countCard());
    EXPECT_NE(container->childAt(layer->mapTo(container.get(), toast->geometry().center())), toast);
}

TEST(CountDetailCard, ShowsTheLargestVariantThatFits)
{
    CountDetailModel::Inputs inputs;
    inputs.surfaceName = "History";
    inputs.surfaceCount = 3;
    inputs.filteredCount = 3;
    CountDetailCard card;
    card.setModel(CountDetailModel::make(inputs));
    card.setAvailableHeight(1000);
    EXPECT_EQ(card.variant(), CountDetailCard::Variant::typesAndDisk);
    // Taken while the largest variant is shown, before the next height is set. Measuring it here
    // frees the test from the font's size: one less than this is just too small for the variant,
    // and the disk part must go.
    const int full = card.sizeHint().height();
    card.setAvailableHeight(full - 1);
    EXPECT_EQ(card.variant(), CountDetailCard::Variant::typesOnly);
    card.setAvailableHeight(full / 2);
    EXPECT_EQ(card.variant(), CountDetailCard::Variant::countsOnly);
    card.setAvailableHeight(10);
    EXPECT_EQ(card.variant(), CountDetailCard::Variant::countsOnly) << "the smallest even when it does not fit";
    EXPECT_EQ(card.width(), CountDetailCard::kPaneWidth);
}

TEST(FooterView, MenuOnTheEmptyBarOnlyAndHoverOnTheIndicator)
{
    auto* footer = new FooterView;
    auto* action = new QPushButton("⋯");
    footer->setActionBar(action);
    ThemedContainer container(ThemeManager::shared(), footer);
    container.resize(400, 40);
    container.show();
    // The two numbers appear as "2 (7)", today's count first; the flag turns on the privacy badge
    // and the text becomes the indicator's accessible name.
    footer->setModel({2, 7, true, "2 shown today, 40 in history"});
    processEvents();
    EXPECT_TRUE(footer->privacyBadge()->isVisible());
    EXPECT_EQ(footer->countIndicator()->text(), "2 (7)");
    EXPECT_EQ(footer->countIndicator()->toolTip(), "Copied today: 2 of the 7 items shown");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(footer->countIndicator())->text(QAccessible::Name),
              "2 shown today, 40 in history");

    QSignalSpy menus(footer, &FooterView::chromeMenuRequested);
    // A context menu event that a child ignores goes on to its parent, so a right click on the
    // indicator, the button or the badge's children can reach the footer. The count staying at 1
    // shows that no menu is asked for then.
    const auto rightClick = [](QWidget* widget, QPoint pos) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, widget->mapToGlobal(pos));
        QApplication::sendEvent(widget, &event);
    };
    rightClick(footer, QPoint(footer->width() / 2, footer->height() / 2));
    EXPECT_EQ(menus.size(), 1) << "the empty middle of the bar";
    rightClick(footer->countIndicator(), QPoint(2, 2));
    rightClick(action, QPoint(2, 2));
    for (QWidget* child : footer->privacyBadge()->findChildren<QWidget*>())
        rightClick(child, QPoint(1, 1));
    EXPECT_EQ(menus.size(), 1) << "text and controls are not the background";

    QSignalSpy hover(footer, &FooterView::countHoverChanged);
    // Enter and leave are sent straight to the indicator, so the result does not depend on where
    // the real pointer is.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(footer->countIndicator(), &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(footer->countIndicator(), &leave);
    ASSERT_EQ(hover.size(), 2);
    EXPECT_TRUE(hover[0].at(0).toBool());
    EXPECT_FALSE(hover[1].at(0).toBool());

    footer->setModel({0, 0, false, QString()});
    EXPECT_FALSE(footer->privacyBadge()->isVisible());
    EXPECT_EQ(footer->countIndicator()->text(), "0 (0)");
}

TEST(EmptyStateView, ButtonAsksAndTheRoomTitleStaysOnOneLine)
{
    auto* view = new EmptyStateView;
    ThemedContainer container(ThemeManager::shared(), view);
    container.resize(320, 300);
    container.show();
    view->setModel(EmptyStateModel::make(true, OverlayFilter::images, {}));
    QSignalSpy showAll(view, &EmptyStateView::showAllTypesRequested);
    // isVisibleTo(view) asks for the button's own state, apart from whether the window is on
    // screen yet.
    ASSERT_TRUE(view->button()->isVisibleTo(view));
    view->button()->click();
    EXPECT_EQ(showAll.size(), 1);

    // Eighty N's cannot fit 320 pixels, so the title must end in an ellipsis and still stay within
    // the view's width. The vertical policy is fixed, so a layout keeps the view at its hint
    // height.
    view->setModel(EmptyStateModel::make(false, OverlayFilter::all, {OverlayRoom::Kind::group, QString(80, QChar('N'))}));
    processEvents();
    EXPECT_FALSE(view->button()->isVisibleTo(view));
    EXPECT_TRUE(view->titleLabel()->text().endsWith(QChar(0x2026)));
    EXPECT_LE(view->titleLabel()->fontMetrics().horizontalAdvance(view->titleLabel()->text()), view->width());
    EXPECT_EQ(view->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
}
