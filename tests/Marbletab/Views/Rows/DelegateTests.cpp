// The rows' delegate in a real list view: the pointing hand of single-click paste, the hover
// hint, clicks on tag chips and on the link card's open button, the loading card's spinner.
#include "Marbletab/Views/Rows/ClipboardItemDelegate.h"
#include "RowTestSupport.h"
#include "support/WaitUntil.h"

#include <QGuiApplication>
#include <QListView>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

using Delegate = ClipboardItemDelegate;
using Part = RowLayout::Part;
using rowtest::makeItem;

namespace {

struct DelegateFixture : ::testing::Test {
    rowtest::TestStore store;
    rowtest::RowServices services{[](const QUrl& url, LinkMetadataFetcher::Completion completion) {
        QTimer::singleShot(0, [url, completion] {
            completion({LinkMetadataFetcher::Metadata{QStringLiteral("Guide"), url}, std::nullopt});
        });
    }};
    QStandardItemModel model;
    QListView view;
    Delegate delegate{*services.states, *services.thumbnails};
    std::vector<std::shared_ptr<ClipboardItem>> items;

    void SetUp() override
    {
        auto tagged = store.insert(makeItem(ContentType::text, QStringLiteral("tagged text")));
        tagged->setTags({QStringLiteral("Work"), QStringLiteral("home")});
        items = {tagged, store.insert(makeItem(ContentType::url, QStringLiteral("https://docs.example.org/guide"))),
                 store.insert(makeItem(ContentType::text, QStringLiteral("last")))};
        for (const auto& item : items) {
            auto* row = new QStandardItem;
            row->setData(QVariant::fromValue(item), Delegate::ItemRole);
            model.appendRow(row);
        }
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        delegate.attach(&view);
        Delegate::Environment environment;
        environment.appearance.singleClickToPaste = true;
        delegate.setEnvironment(environment);
        view.resize(420, 500);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        // The link card settles into its preview.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                view.viewport()->repaint();
                const auto state = services.states->state(items[1]->id());
                return state && state->linkCard && state->linkCard->face() == LinkPreviewView::Face::preview;
            },
            testsupport::kPatienceMs));
        view.doItemsLayout();
    }

    void TearDown() override
    {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    // A part of a row, in viewport coordinates.
    QPoint pointOf(int row, Part part)
    {
        const QModelIndex index = model.index(row, 0);
        QStyleOptionViewItem option;
        option.initFrom(view.viewport());
        option.rect = view.visualRect(index);
        option.widget = &view;
        const RowLayout layout = delegate.layout(index, option);
        const RowLayout::Element* element = layout.find(part);
        EXPECT_TRUE(element) << "row " << row << " part " << int(part);
        return element ? (element->rect.center() + option.rect.topLeft()).toPoint() : QPoint();
    }

    bool pointingHand() const
    {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor && cursor->shape() == Qt::PointingHandCursor;
    }
};

} // namespace

TEST_F(DelegateFixture, SingleClickPastePushesOneHandAndPopsOnlyItsOwn)
{
    QTest::mouseMove(view.viewport(), view.visualRect(model.index(0, 0)).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return delegate.hoveredRow() == items[0]->id(); }, testsupport::kPatienceMs));
    EXPECT_TRUE(delegate.hasPushedCursor());
    EXPECT_TRUE(pointingHand());
    EXPECT_TRUE(delegate.layout(model.index(0, 0), QStyleOptionViewItem()).find(Part::hoverHint));

    // Moving to another row keeps one push; switching the setting off pops it, on pushes again.
    QTest::mouseMove(view.viewport(), view.visualRect(model.index(2, 0)).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return delegate.hoveredRow() == items[2]->id(); }, testsupport::kPatienceMs));
    Delegate::Environment environment = delegate.environment();
    environment.appearance.singleClickToPaste = false;
    delegate.setEnvironment(environment);
    EXPECT_FALSE(QGuiApplication::overrideCursor()) << "exactly one push was owed";
    EXPECT_FALSE(delegate.layout(model.index(2, 0), QStyleOptionViewItem()).find(Part::hoverHint));
    environment.appearance.singleClickToPaste = true;
    delegate.setEnvironment(environment);
    EXPECT_TRUE(pointingHand());

    // The hovered row goes away: its push is popped once.
    model.removeRow(2);
    EXPECT_FALSE(delegate.hasPushedCursor());
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}

TEST_F(DelegateFixture, ChipsToggleTagsAndTheOpenButtonOpensTheLink)
{
    QSignalSpy toggled(&delegate, &Delegate::tagToggled);
    QList<QUrl> opened;
    delegate.setOpener([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    view.setCurrentIndex(model.index(2, 0));

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pointOf(0, Part::chip));
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_EQ(toggled.first().first().toString(), "Work");
    EXPECT_EQ(view.currentIndex().row(), 2) << "a chip's click is not a click on the row";

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pointOf(1, Part::cardOpenButton));
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://docs.example.org/guide")});
    EXPECT_EQ(view.currentIndex().row(), 2);

    // Elsewhere on a row the click is the list's.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pointOf(1, Part::previewText));
    EXPECT_EQ(view.currentIndex().row(), 1);
    EXPECT_EQ(toggled.count(), 1);
    EXPECT_EQ(opened.size(), 1);
}

// A link card still loading turns its spinner 20 times a second: each frame repaints the spinner,
// not every row in view (which would lay out and draw a long list's rows again each time).
TEST(DelegateSpinner, AFrameRepaintsTheSpinnerAlone)
{
    rowtest::TestStore store;
    // The preview never comes: the card keeps loading.
    std::vector<LinkMetadataFetcher::Completion> unanswered;
    rowtest::RowServices services{[&](const QUrl&, LinkMetadataFetcher::Completion completion) {
        unanswered.push_back(std::move(completion));
    }};
    QStandardItemModel model;
    for (const auto& [type, content] : {std::pair{ContentType::text, "first"},
                                        {ContentType::url, "https://docs.example.org/slow"},
                                        {ContentType::text, "last"}}) {
        auto* row = new QStandardItem;
        row->setData(QVariant::fromValue(store.insert(makeItem(type, QString::fromLatin1(content)))),
                     Delegate::ItemRole);
        model.appendRow(row);
    }
    QListView view;
    Delegate delegate{*services.states, *services.thumbnails};
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    delegate.attach(&view);
    view.resize(420, 500);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    const QModelIndex link = model.index(1, 0);
    const auto spinnerRect = [&]() -> std::optional<QRect> {
        QStyleOptionViewItem option;
        option.initFrom(view.viewport());
        option.rect = view.visualRect(link);
        option.widget = &view;
        const RowLayout layout = delegate.layout(link, option);
        const RowLayout::Element* spinner = layout.find(Part::cardSpinner);
        if (!spinner)
            return std::nullopt;
        return spinner->rect.translated(option.rect.topLeft()).toAlignedRect();
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            view.viewport()->repaint();
            return spinnerRect().has_value();
        },
        testsupport::kPatienceMs));

    struct PaintRecorder : QObject {
        QList<QRect> painted;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted.append(static_cast<QPaintEvent*>(event)->rect());
            return false;
        }
    } recorder;
    view.viewport()->installEventFilter(&recorder);
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.painted.size() >= 2; })) << "the spinner does not turn";
    for (const QRect& painted : recorder.painted)
        EXPECT_TRUE(spinnerRect()->contains(painted)) << "a frame repainted " << painted.width() << "x"
                                                      << painted.height() << " of the viewport";
}
