#include "Marbletab/Views/Common/FittingScrollArea.h"

#include <QEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {

// The least the area shows of its content: a few lines.
constexpr int kLeastHeight = 80;
// Between the content and the scroll bar, once there is one.
constexpr int kBarGap = 4;

} // namespace

FittingScrollArea::FittingScrollArea(QWidget* content, QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(content);
    // After setWidget(), which turns it on: the window's background shows through.
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(content->hasHeightForWidth());
    setSizePolicy(policy);
}

int FittingScrollArea::gutter() const
{
    return scrolls_ ? verticalScrollBar()->sizeHint().width() + kBarGap : 0;
}

int FittingScrollArea::contentHeight(int areaWidth) const
{
    const QWidget* content = widget();
    const int width = std::max(areaWidth - gutter(), content->minimumSizeHint().width());
    const int height = content->hasHeightForWidth() ? content->heightForWidth(width) : -1;
    return height >= 0 ? height : content->sizeHint().height();
}

QSize FittingScrollArea::sizeHint() const
{
    const int width = widget()->sizeHint().expandedTo(widget()->minimumSizeHint()).width() + gutter();
    return {width, contentHeight(width)};
}

QSize FittingScrollArea::minimumSizeHint() const
{
    const int width = widget()->minimumSizeHint().width() + gutter();
    return {width, std::min(kLeastHeight, contentHeight(width))};
}

bool FittingScrollArea::hasHeightForWidth() const
{
    return widget()->hasHeightForWidth();
}

int FittingScrollArea::heightForWidth(int width) const
{
    return contentHeight(width);
}

bool FittingScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    // A scroll area keeps its content's new size to itself; this one asks its window for it.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

void FittingScrollArea::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // The scroll bar comes and goes with the height: the area asks for its width meanwhile.
    const bool scrolls = height() < contentHeight(width());
    if (scrolls != scrolls_) {
        scrolls_ = scrolls;
        setViewportMargins(0, 0, scrolls_ ? kBarGap : 0, 0);
        updateGeometry();
    }
}
