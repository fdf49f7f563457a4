/*
 * Draws a row of checkable buttons as one rounded control and maps between button ids and option
 * tags. The picker paints the shared frame and the dividers; the segments are its children,
 * painted after it, and lay their own fill and title on top. A click passes through idClicked to
 * setCurrent() and then to the picked signal, while setCurrent() called from outside changes the
 * selection without that signal.
 */
#include "Marbletab/Views/Common/SegmentedPicker.h"

#include "Marbletab/Themes/Contrast.h"
#include "Marbletab/Views/Common/Mnemonics.h"
#include "Marbletab/Views/Common/ThemedContainer.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr qreal kRadius = 6;

// One segment: its title, filled with the accent while chosen.
class Segment : public QAbstractButton {
public:
    Segment(const QString& title, QWidget* parent) : QAbstractButton(parent), title_(title)
    {
        // Only the button's own text has its "&" doubled. Measuring and painting use title_ as it
        // is, because drawText() without a mnemonic flag shows "&" as written.
        setText(Mnemonics::literal(title));
        setAccessibleName(title);
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics = fontMetrics();
        // Leaves 12 pixels on either side of the centred title and 5 above and below, with a floor
        // of 24: a font 12 pixels high gives 22 and so 24, one 17 high gives 27.
        return {metrics.horizontalAdvance(title_) + 24, std::max(metrics.height() + 10, 24)};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Theme& theme = ThemedContainer::theme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The fill stays 2 pixels inside the segment, so the frame painted beneath shows around
        // it. The corner radius shrinks by the same 2 to run parallel to the frame's.
        const QRectF inner = QRectF(rect()).adjusted(2, 2, -2, -2);
        QPainterPath shape;
        shape.addRoundedRect(inner, kRadius - 2, kRadius - 2);
        QColor text = isEnabled() ? theme.textPrimary.resolved() : theme.textSecondary.resolved();
        if (isChecked()) {
            const QColor accent = contrast::textFill(theme.accent.resolved());
            painter.fillPath(shape, isEnabled() ? accent : theme.hairline.resolved());
            text = contrast::readableInk(accent);
        } else if (underMouse() && isEnabled()) {
            QColor hover = theme.hairline.resolved();
            hover.setAlphaF(hover.alphaF() * 0.6f);
            painter.fillPath(shape, hover);
        }
        if (hasFocus()) {
            painter.setPen(QPen(theme.accent.resolved(), 2));
            painter.drawPath(shape);
        }
        painter.setPen(text);
        painter.drawText(rect(), Qt::AlignCenter, title_);
    }

private:
    QString title_;
};

} // namespace

SegmentedPicker::SegmentedPicker(const QString& label, const QList<Option>& options, QWidget* parent)
    : QWidget(parent)
    , options_(options)
    , group_(new QButtonGroup(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QLabel* title = nullptr;
    if (!label.isEmpty()) {
        title = new QLabel(Mnemonics::literal(label), this);
        layout->addWidget(title);
        layout->addStretch(1);
    }
    // Not exclusive, so that a stored value no option has can show no selection.
    group_->setExclusive(false);
    for (int i = 0; i < options_.size(); ++i) {
        auto* segment = new Segment(options_[i].first, this);
        // The option's index becomes the button's id, so button(i) and options_[id] reach each
        // other directly. The order of options_ must stay as it is once the segments exist.
        group_->addButton(segment, i);
        layout->addWidget(segment);
    }
    if (!label.isEmpty())
        setAccessibleName(label);
    if (title && !options_.isEmpty())
        title->setBuddy(group_->button(0));
    // The group is not exclusive, so a click on the chosen segment has already unchecked it when
    // this runs. setCurrent() checks it again, and picked still goes out with the same tag.
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        const QString tag = options_[id].second;
        setCurrent(tag);
        Q_EMIT picked(tag);
    });
    // Repainted when a segment is chosen, so the dividers beside it follow.
    connect(group_, &QButtonGroup::idToggled, this, [this] { update(); });
}

void SegmentedPicker::setCurrent(const QString& tag)
{
    // Every segment is written, not just the matching one, which is what clears the old choice.
    // setChecked() emits toggled but not clicked, so this repaints the dividers without reporting
    // a pick.
    for (int i = 0; i < options_.size(); ++i)
        group_->button(i)->setChecked(options_[i].second == tag);
}

QString SegmentedPicker::current() const
{
    for (int i = 0; i < options_.size(); ++i) {
        if (group_->button(i)->isChecked())
            return options_[i].second;
    }
    return {};
}

QStringList SegmentedPicker::titles() const
{
    QStringList titles;
    for (const Option& option : options_)
        titles.push_back(option.first);
    return titles;
}

QAbstractButton* SegmentedPicker::segment(const QString& tag) const
{
    for (int i = 0; i < options_.size(); ++i) {
        if (options_[i].second == tag)
            return group_->button(i);
    }
    return nullptr;
}

void SegmentedPicker::pick(const QString& tag)
{
    // A tag without a segment is ignored, and click() does nothing on a disabled segment, so
    // picked is not emitted in either case.
    if (QAbstractButton* chosen = segment(tag))
        chosen->click();
}

void SegmentedPicker::paintEvent(QPaintEvent*)
{
    if (options_.isEmpty())
        return;
    const Theme& theme = ThemedContainer::theme(this);
    const QList<QAbstractButton*> segments = group_->buttons();
    // The frame spans the segments alone, so a label and the stretch after it stay outside the
    // control.
    QRect area;
    for (const QAbstractButton* segment : segments)
        area |= segment->geometry();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // Half a pixel inward puts the 1-pixel pen on pixel centres, which keeps the outline sharp
    // under antialiasing.
    frame.addRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(frame, theme.control.resolved());
    painter.setPen(QPen(theme.hairline.resolved(), 1));
    painter.drawPath(frame);
    // A divider between two segments, unless one of them is the filled one.
    for (int i = 1; i < options_.size(); ++i) {
        const QAbstractButton* left = group_->button(i - 1);
        const QAbstractButton* right = group_->button(i);
        if (left->isChecked() || right->isChecked())
            continue;
        // The line takes the first pixel column of the right segment. QRect::bottom() is top plus
        // height minus 1, so the ends are even: in an area 28 high from 0, the line runs from 6 to
        // 27 - 5 = 22, which leaves 6 pixels at both ends.
        const qreal x = right->geometry().left() + 0.5;
        painter.drawLine(QPointF(x, area.top() + 6), QPointF(x, area.bottom() - 5));
    }
}
