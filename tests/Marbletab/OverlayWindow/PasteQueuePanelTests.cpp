#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/OverlayWindow/KeyableHUDPanel.h"
#include "Marbletab/OverlayWindow/OverlayPanel.h"
#include "Marbletab/OverlayWindow/OverlayWindowController.h"
#include "Marbletab/Views/PasteQueue/PasteQueueHUD.h"
#include "Marbletab/Views/PasteQueue/PasteQueueRowView.h"
#include "OverlayWindowTestSupport.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace overlaytest;

namespace {

class PasteQueuePanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        controller = std::make_unique<OverlayWindowController>(h.environment(), h.dependencies());
        controller->setupOverlayPanel();
    }
    PasteQueuePanelController& hud() { return controller->pasteQueuePanel(); }
    KeyableHUDPanel* panel() { return hud().panel(); }
    QRectF frame() { return h.screens.frame(*panel()); }
    void startQueue(const QString& text = QStringLiteral("one, two, three"))
    {
        h.pasteQueue->splitAndEnqueue(std::make_shared<ClipboardItem>(QUuid::createUuid(), text, ContentType::text),
                                      QStringLiteral(","), true);
        ASSERT_TRUE(panel() && panel()->isVisible()) << "adding entries shows the panel";
    }
    void setPosition(const QVariant& value)
    {
        value.isValid() ? h.settings->set(QStringLiteral("pasteQueueHUDPosition"), value)
                        : h.settings->removeObject(QStringLiteral("pasteQueueHUDPosition"));
    }

    Harness h;
    std::unique_ptr<OverlayWindowController> controller;
};

} // namespace

TEST_F(PasteQueuePanel, ItsOriginFollowsThePositionSetting)
{
    const QSizeF size(320, 80);
    h.frontmost = app(42, QStringLiteral("Editor"), 7);
    h.targetWindowFrame = QRectF(200, 300, 800, 500);
    const struct {
        QVariant setting;
        std::optional<QRectF> window;
        std::optional<QRectF> caret;
        QPointF origin;
    } cases[] = {
        // Inside the top-right corner of the focused window; the match is exact.
        {{}, QRectF(200, 300, 800, 500), {}, {664, 704}},
        {QString(), QRectF(200, 300, 800, 500), {}, {664, 704}},
        {QStringLiteral("NearWindow"), QRectF(200, 300, 800, 500), {}, {664, 704}},
        {QStringLiteral("nearWindow"), QRectF(1300, 800, 300, 200), {}, {1120, 795}},
        {QStringLiteral("nearWindow"), {}, {}, {1104, 779}},
        {QStringLiteral("topRight"), QRectF(200, 300, 800, 500), {}, {1104, 779}},
        // Placed like the overlay, by the caret or the mouse.
        {QStringLiteral("nearCaret"), {}, QRectF(500, 700, 0, 18), {500, 612}},
        {QStringLiteral("nearCaret"), {}, {}, {800, 412}},
        {QStringLiteral("nearMouse"), {}, QRectF(500, 700, 0, 18), {800, 412}},
    };
    for (const auto& c : cases) {
        setPosition(c.setting);
        h.targetWindowFrame = c.window;
        h.caret = c.caret;
        EXPECT_EQ(hud().pasteQueueHUDOrigin(size), c.origin) << c.setting.toString().toStdString();
    }

    // While our own overlay is in front, the window it pastes into is the one.
    controller->toggleOverlay();
    h.frontmost = app(1, QStringLiteral("Tovan"));
    h.targetWindowFrame = QRectF(0, 0, 500, 400);
    setPosition(QStringLiteral("nearWindow"));
    EXPECT_EQ(hud().pasteQueueHUDOrigin(size), QPointF(164, 304));
}

TEST_F(PasteQueuePanel, IsSizedToItsContentPlacedWhenHiddenAndLeftWhereTheUserDraggedIt)
{
    setPosition(QStringLiteral("topRight"));
    startQueue();
    EXPECT_FALSE(panel()->isActiveWindow()) << "shown without the keyboard";
    const QSize fitting = panel()->fittingSize();
    EXPECT_EQ(frame().size(), QSizeF(fitting));
    EXPECT_EQ(frame().topLeft(), QPointF(1440 - fitting.width() - 16, 875 - fitting.height() - 16));

    // Dragged, then shown again: resized, not moved.
    h.screens.setFrame(*panel(), QRectF(100, 100, fitting.width(), fitting.height()));
    hud().showPasteQueueHUD();
    EXPECT_EQ(frame().topLeft(), QPointF(100, 100));
    // Hidden and shown: placed by the setting again.
    hud().closePasteQueueHUD();
    hud().showPasteQueueHUD();
    EXPECT_EQ(frame().topLeft(), QPointF(1440 - fitting.width() - 16, 875 - fitting.height() - 16));

    // Content taller than the screen: as tall as the visible frame less 8 points on each side.
    h.screens = ScreenSpace({{QRect(0, 0, 1440, 100), QRect(0, 0, 1440, 100)}}, 0, 0);
    hud().applyPasteQueueSize();
    EXPECT_EQ(frame().height(), std::min(84.0, double(fitting.height())));
    EXPECT_GE(frame().top(), 8);
    EXPECT_LE(frame().bottom(), 92);
}

// Every entry of the opened list is in sight, or the list scrolls to it: the panel grows with its
// list, also when the list opens while the panel shows and when entries come later.
TEST_F(PasteQueuePanel, ItsListShowsEveryEntryOrScrolls)
{
    startQueue();
    const auto* hud = panel()->findChild<PasteQueueHUD*>();
    const auto* list = hud ? hud->findChild<QScrollArea*>() : nullptr;
    ASSERT_TRUE(list);
    const auto unreachable = [&] {
        QStringList rows;
        const QRect viewport(list->viewport()->mapTo(panel(), QPoint(0, 0)), list->viewport()->size());
        if (!panel()->rect().contains(viewport))
            rows << QStringLiteral("the list's %1 px of height in a panel of %2").arg(viewport.height()).arg(panel()->height());
        const bool scrolls = list->verticalScrollBar()->maximum() > 0;
        for (const PasteQueueRowView* row : hud->rows()) {
            const QRect shown(row->mapTo(panel(), QPoint(0, 0)), row->size());
            if (!scrolls && !viewport.contains(shown))
                rows << row->entry().preview;
        }
        return rows;
    };

    h.pasteQueue->setExpanded(true);
    EXPECT_TRUE(testsupport::waitUntil([&] { return hud->rows().size() == 3 && unreachable().isEmpty(); }))
        << unreachable().join(u',').toStdString();
    startQueue(QStringLiteral("4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return hud->rows().size() == 20 && unreachable().isEmpty(); }))
        << unreachable().join(u',').toStdString();
}

TEST_F(PasteQueuePanel, KeyboardModeTakesTheKeysWhileThePanelHasTheKeyboard)
{
    // Not engaged while no queue runs or the panel is hidden; the overlay stays open then.
    h.frontmost = app(42, QStringLiteral("Editor"), 7);
    controller->toggleOverlay();
    hud().engagePasteQueueKeyboard();
    EXPECT_TRUE(controller->overlayPanel()->isVisible());

    startQueue();
    controller->engagePasteQueueKeyboard();
    EXPECT_FALSE(controller->overlayPanel()->isVisible()) << "keyboard mode takes over from the overlay";
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->isActiveWindow(); }, testsupport::kPatienceMs));
    EXPECT_TRUE(hud().hasKeyMonitor());
    EXPECT_TRUE(h.pasteQueue->keyboardModeActive());

    QWindow* window = panel()->windowHandle();
    QTest::keyClick(window, Qt::Key_R);
    EXPECT_TRUE(h.pasteQueue->isReversed());
    QTest::keyClick(window, Qt::Key_E, Qt::ShiftModifier);
    EXPECT_TRUE(h.pasteQueue->sendAfterEach());
    QTest::keyClick(window, Qt::Key_R, Qt::ControlModifier); // Ctrl passes through
    EXPECT_TRUE(h.pasteQueue->isReversed());
    const qsizetype pending = h.pasteQueue->pending().size();
    QTest::keyClick(window, Qt::Key_S);
    EXPECT_EQ(h.pasteQueue->pending().size(), pending - 1);
    QTest::keyClick(window, Qt::Key_Down); // swallowed

    // Space: out of the way and the keyboard back to the target, the paste once the target has
    // the keyboard again, and the keyboard again 0.25 s later while entries remain.
    h.frontmost.reset(); // the window manager has not handed the keyboard on yet
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_EQ(h.activated, std::vector<qint64>{42});
    h.queue.advance(0.1);
    EXPECT_FALSE(h.pasteQueue->lastRefusal().has_value()) << "no paste while the target lacks the keyboard";
    h.frontmost = app(42, QStringLiteral("Editor"), 7);
    h.queue.advance(0.02);
    EXPECT_TRUE(h.pasteQueue->lastRefusal().has_value()) << "the paste ran (and was refused offscreen)";
    h.queue.advance(0.25);
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_TRUE(panel()->keyboardModeEngaged());

    // Losing the keyboard ends keyboard mode until it is engaged again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->isActiveWindow(); }, testsupport::kPatienceMs));
    QWidget elsewhere;
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hud().hasKeyMonitor(); }, testsupport::kPatienceMs));
    EXPECT_FALSE(h.pasteQueue->keyboardModeActive());
    EXPECT_FALSE(panel()->keyboardModeEngaged());

    // Escape in keyboard mode stops the queue, which hides the panel.
    controller->engagePasteQueueKeyboard();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hud().hasKeyMonitor(); }, testsupport::kPatienceMs));
    QTest::keyClick(panel()->windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(h.pasteQueue->isActive());
    EXPECT_FALSE(panel()->isVisible());
}
