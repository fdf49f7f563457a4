// A window as large as its content (platform::ScreenFit::followContent) with its content in a
// FittingScrollArea, on Qt's offscreen platform with the small screens: it is as tall as its
// content while the screen has room, never taller than the screen's room once the content grows
// while it shows, and then its content scrolls while its button stays in sight, none of the content
// hidden under the scroll bar.
#include "Marbletab/Views/Common/FittingScrollArea.h"
#include "Platform/ScreenFit.h"
#include "support/ScopedScreen.h"
#include "support/ScreenshotChecks.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class Sheet : public QDialog {
public:
    Sheet()
    {
        auto* column = new QVBoxLayout(this);
        auto* body = new QWidget;
        lines_ = new QVBoxLayout(body);
        lines_->setContentsMargins(0, 0, 0, 0);
        area = new FittingScrollArea(body, this);
        column->addWidget(area);
        done = new QPushButton(QStringLiteral("Done"), this);
        done->setDefault(true);
        column->addWidget(done);
        addLines(3);
        platform::ScreenFit::followContent(*this);
    }
    void addLines(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto* label = new QLabel(QStringLiteral("A line of text that wraps where the sheet is narrow, number %1")
                                         .arg(lines_->count() + 1));
            label->setWordWrap(true);
            lines_->addWidget(label);
        }
    }
    int contentHeight() const { return area->widget()->heightForWidth(area->viewport()->width()); }

    FittingScrollArea* area;
    QPushButton* done;

private:
    QVBoxLayout* lines_;
};

void settle()
{
    for (int i = 0; i < 5; ++i)
        QTest::qWait(1);
}

} // namespace

TEST(FittingWindow, IsAsTallAsItsContentWithinTheScreenAndScrollsTheRestWithItsButtonInSight)
{
    for (const qreal scale : {1.0, 2.0}) {
        ScopedScreen screen(QSize(800, 500), scale);
        const int room = 500 - platform::ScreenFit::assumedFrame().top() - platform::ScreenFit::assumedFrame().bottom();
        Sheet sheet;
        sheet.show();
        settle();
        EXPECT_FALSE(sheet.area->scrolls()) << scale;
        EXPECT_EQ(sheet.area->viewport()->height(), sheet.contentHeight()) << "as tall as its content";
        EXPECT_LT(sheet.height(), room);

        // The content grows while the sheet shows: the sheet grows with it up to the room, then
        // the content scrolls.
        const int before = sheet.height();
        sheet.addLines(2);
        settle();
        EXPECT_GT(sheet.height(), before) << scale;
        sheet.addLines(30);
        settle();
        EXPECT_EQ(sheet.height(), room) << scale;
        EXPECT_TRUE(sheet.area->scrolls());
        EXPECT_GT(sheet.area->verticalScrollBar()->maximum(), 0);
        EXPECT_LE(sheet.area->widget()->width(), sheet.area->viewport()->width()) << "nothing under the scroll bar";
        const QStringList faults = screenshotchecks::buttonsOutOfSight(sheet) + screenshotchecks::controlsOutside(sheet);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    }
}
