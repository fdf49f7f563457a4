/*
 * Measures the widgets of a window as they are laid out at the moment of the call and turns what a
 * viewer would find wrong into lines of text. Most checks take the window's descendants by type,
 * pass over those that shown() rejects, and add describe() and the measured numbers for each
 * fault; an empty list means nothing was found. The checks share no state and can run in any
 * order, but sizes must be settled first, since they compare actual geometry with needed geometry.
 * Comparing two pictures is separate and looks at pixels alone.
 */
#include "support/ScreenshotChecks.h"

#include "support/ContrastChecks.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace screenshotchecks {

namespace {

// A pixel of slack for rounding in layouts.
constexpr int kSlack = 1;

// Asks about visibility relative to the window, so a child counts as shown even while the window
// itself is still hidden. A widget squeezed to no width or no height is passed over by every check
// that asks here.
bool shown(const QWidget* widget, const QWidget& window)
{
    return widget->isVisibleTo(&window) && widget->width() > 0 && widget->height() > 0;
}

// The first matching type decides, so a button with empty text gives an empty string and does not
// fall back to its accessible name.
QString textOf(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    // An empty field shows its placeholder, so that is what identifies it.
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text().isEmpty() ? edit->placeholderText() : edit->text();
    return widget->accessibleName();
}

// "QPushButton "Light & Dark" in SettingsSection/QWidget", enough to find it.
QString describe(const QWidget* widget)
{
    // Line breaks and runs of spaces become single spaces, which keeps the description on one
    // line.
    QString text = textOf(widget).simplified();
    if (text.size() > 60)
        text = text.left(57) + QStringLiteral("…");
    // Nearest parent first; each adds one slash, so the walk ends after three ancestors.
    QString where;
    for (const QWidget* parent = widget->parentWidget(); parent && where.count(u'/') < 3; parent = parent->parentWidget())
        where += QLatin1String(parent->metaObject()->className()) + u'/';
    QString name = QLatin1String(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += u'#' + widget->objectName();
    // The path ends in a slash, which is cut off here; a widget without a parent has an empty path
    // and nothing to cut.
    return name + QStringLiteral(" \"") + text + QStringLiteral("\" in ") + where.chopped(where.isEmpty() ? 0 : 1);
}

// Whether a text marks a mnemonic, that is loses one of its "&"s when shown.
bool marksMnemonic(const QString& text)
{
    // Pairs are consumed from left to right: "Light && Dark" marks nothing, "Light & Dark" does,
    // and so does a single "&" at the very end.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (i + 1 < text.size() && text[i + 1] == u'&')
            ++i;
        else
            return true;
    }
    return false;
}

// A plain-text tooltip (one Qt would not take for HTML) shows entities as typed.
bool showsEntity(const QString& toolTip)
{
    // Matches named entities made of letters, and decimal ones such as "&#39;". A bare "&" or one
    // without a closing semicolon does not count.
    static const QRegularExpression entity(QStringLiteral("&(#[0-9]+|[a-zA-Z]+);"));
    return !toolTip.isEmpty() && !Qt::mightBeRichText(toolTip) && entity.match(toolTip).hasMatch();
}

// Drops each "&" and keeps the character after it: "&Open" becomes "Open" and "A && B" becomes "A
// & B". Matches do not overlap, so the second "&" of a pair survives. An "&" with nothing behind
// it stays.
QString visibleText(QString text)
{
    text.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
    return text;
}

// The room a button's text and icon need, without the style's extra minimum width.
int neededWidth(const QAbstractButton* button)
{
    // A push button's size hint may include a minimum width from the style, which would report
    // short texts that fit, so the width is added up by hand. A text of 80 px with a 16 px icon
    // needs 80 + 20 + 4 = 104 px, without the icon 84. Other buttons, such as check boxes with
    // their indicator, rely on their hint.
    if (qobject_cast<const QPushButton*>(button)) {
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        return button->fontMetrics().horizontalAdvance(visibleText(button->text())) + icon + 4;
    }
    return button->sizeHint().width();
}

// Where a wrapping label can break no further: its widest word. A plain label's words are
// measured; QLabel's own hint is kept from an earlier width while the label is narrowed.
int widestWord(const QLabel* label)
{
    // Splitting rich text at spaces would measure its tags as words, so here the label's own hint
    // has to do.
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
        return label->minimumSizeHint().width();
    static const QRegularExpression space(QStringLiteral("\\s+"));
    int widest = 0;
    for (const QString& word : label->text().split(space, Qt::SkipEmptyParts))
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(word));
    // Contents margins and the label's margin both take room from the text, the latter on each
    // side, so the result compares directly with the label's full width.
    const QMargins margins = label->contentsMargins();
    return widest + margins.left() + margins.right() + 2 * label->margin();
}

} // namespace

QStringList clippedTexts(const QWidget& window)
{
    QStringList faults;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (!shown(label, window) || label->text().isEmpty())
            continue;
        // A wrapping label can fail in two ways that are tested apart: too little height for its
        // lines at the present width, or a single word wider than the label, which no extra height
        // would cure. One label can give both faults.
        if (label->wordWrap()) {
            const int height = label->heightForWidth(label->width());
            if (height > label->height() + kSlack)
                faults << describe(label) + QStringLiteral(": needs %1 px of height, has %2").arg(height).arg(label->height());
            const int widest = widestWord(label);
            if (widest > label->width() + kSlack)
                faults << describe(label) + QStringLiteral(": a word needs %1 px, has %2").arg(widest).arg(label->width());
        } else {
            // Without wrapping the text has one fixed size, so the hint must fit in both
            // directions.
            const QSize hint = label->sizeHint();
            if (hint.width() > label->width() + kSlack || hint.height() > label->height() + kSlack)
                faults << describe(label) +
                              QStringLiteral(": needs %1×%2, has %3×%4")
                                  .arg(hint.width()).arg(hint.height()).arg(label->width()).arg(label->height());
        }
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!shown(button, window) || button->text().isEmpty())
            continue;
        // Such a tool button may carry a text, but does not paint it, so there is nothing to clip.
        if (const auto* tool = qobject_cast<const QToolButton*>(button);
            tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            continue;
        // A button with a layout of its own shows its text in labels, checked above.
        if (button->layout())
            continue;
        // Only the width is compared for buttons, not the height.
        const int needed = neededWidth(button);
        if (needed > button->width() + kSlack)
            faults << describe(button) + QStringLiteral(": needs %1 px, has %2").arg(needed).arg(button->width());
    }
    return faults;
}

// Follows each control up through its ancestors to the window and reports the first one it sticks
// out of, so a control gives at most one fault.
QStringList controlsOutside(const QWidget& window)
{
    QStringList faults;
    const QRect windowRect = window.rect();
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        // Plain container widgets are not reported themselves; they matter only as ancestors that
        // clip.
        const bool isControl = qobject_cast<const QAbstractButton*>(control) || qobject_cast<const QLabel*>(control) ||
                               qobject_cast<const QLineEdit*>(control) || qobject_cast<const QComboBox*>(control) ||
                               qobject_cast<const QAbstractScrollArea*>(control);
        if (!isControl || !shown(control, window))
            continue;
        // Each ancestor clips: past one that scrolls, only the other direction still counts.
        bool checkX = true;
        bool checkY = true;
        QString fault;
        for (const QWidget* ancestor = control->parentWidget(); ancestor && fault.isEmpty();
             ancestor = ancestor->parentWidget()) {
            // A control inside a scroll area's viewport can be scrolled into sight, so a direction
            // is dropped unless its scroll bar is switched off for good. The flags change before
            // this viewport is compared and stay dropped for all ancestors above. With only the
            // horizontal bar off, sideways overflow still counts while vertical overflow no longer
            // does.
            if (const auto* area = qobject_cast<const QAbstractScrollArea*>(ancestor->parentWidget());
                area && area->viewport() == ancestor) {
                checkX = checkX && area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff;
                checkY = checkY && area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff;
            }
            const QRect inAncestor(control->mapTo(ancestor, QPoint(0, 0)), control->size());
            const QRect bounds = ancestor == &window ? windowRect : ancestor->rect();
            // QRect's right() and bottom() name the last pixel inside, on both sides of the
            // comparison. In an ancestor 800 px wide the last column is 799: a control at 700 that
            // is 101 wide ends at 800 and passes by the slack, one 102 wide does not.
            const bool outX = inAncestor.left() < bounds.left() - kSlack || inAncestor.right() > bounds.right() + kSlack;
            const bool outY = inAncestor.top() < bounds.top() - kSlack || inAncestor.bottom() > bounds.bottom() + kSlack;
            if ((checkX && outX) || (checkY && outY))
                fault = describe(control) +
                        QStringLiteral(": at %1,%2 %3×%4 in %5 of %6×%7")
                            .arg(inAncestor.x()).arg(inAncestor.y()).arg(inAncestor.width()).arg(inAncestor.height())
                            .arg(QLatin1String(ancestor->metaObject()->className()))
                            .arg(bounds.width()).arg(bounds.height());
            // The window is the last ancestor to compare; a parent of the window itself does not
            // clip it.
            if (ancestor == &window)
                break;
        }
        if (!fault.isEmpty())
            faults << fault;
    }
    return faults;
}

QStringList mangledTexts(const QWidget& window)
{
    QStringList faults;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!shown(widget, window))
            continue;
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        const auto* label = qobject_cast<const QLabel*>(widget);
        // A label treats "&" as a mnemonic only when it has a buddy, while a button does so
        // regardless. The message shows the text as it appears on screen, with the "&" gone.
        if ((button && marksMnemonic(button->text())) || (label && label->buddy() && marksMnemonic(label->text())))
            faults << describe(widget) + QStringLiteral(": shows \"%1\"").arg(visibleText(textOf(widget)));
        if (showsEntity(widget->toolTip()))
            faults << describe(widget) + QStringLiteral(": tooltip shows \"%1\"").arg(widget->toolTip());
        // Item tooltips live in the model, not in widgets, so they are asked for by role. Only the
        // first column directly under the view's root is read, and at most 500 rows, which bounds
        // the time spent on a long model.
        if (const auto* view = qobject_cast<const QAbstractItemView*>(widget); view && view->model()) {
            const QAbstractItemModel* model = view->model();
            for (int row = 0; row < std::min(model->rowCount(view->rootIndex()), 500); ++row) {
                const QString tip = model->index(row, 0, view->rootIndex()).data(Qt::ToolTipRole).toString();
                if (showsEntity(tip))
                    faults << describe(widget) + QStringLiteral(": row %1's tooltip shows \"%2\"").arg(row).arg(tip);
            }
        }
    }
    return faults;
}

QStringList unnamedIconButtons(const QWidget& window)
{
    QStringList faults;
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!shown(button, window))
            continue;
        const auto* tool = qobject_cast<const QToolButton*>(button);
        // A tool button set to show only its icon counts even when it has a text, because that
        // text is not visible.
        const bool iconOnly = button->text().isEmpty() || (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly);
        // A button with neither text nor icon still counts when it is at most 48 px in both
        // directions; a larger one is left out.
        const bool showsIcon = !button->icon().isNull() || (button->width() <= 48 && button->height() <= 48);
        if (!iconOnly || !showsIcon)
            continue;
        // The tooltip and the accessible name are judged separately, so one button can give two
        // faults.
        if (button->toolTip().isEmpty())
            faults << describe(button) + QStringLiteral(": no tooltip");
        // What a screen reader reads: the accessible name, else what Qt makes of the button.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(const_cast<QAbstractButton*>(button));
        if (!accessible || accessible->text(QAccessible::Name).trimmed().isEmpty())
            faults << describe(button) + QStringLiteral(": no accessible name");
    }
    return faults;
}

QStringList indistinctSegments(const QWidget& window)
{
    // The least difference, in RGB, between the checked segment's average colour and any other's:
    // the choice must read at a glance, not only to a careful eye.
    constexpr double kLeastDistance = 60;
    QStringList faults;
    for (QWidget* picker : window.findChildren<QWidget*>()) {
        // Matched by class name, so the picker's type need not be known here.
        if (!picker->inherits("SegmentedPicker") || !shown(picker, window))
            continue;
        // Direct children only: their positions are then relative to the picker, as the pixels of
        // its picture are.
        const QList<QAbstractButton*> segments = picker->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
        const QImage image = picker->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // Widget positions are logical while the picture holds device pixels. At scale 2 a segment
        // at x 40 and 50 wide covers 100 pixels starting at pixel 80.
        const qreal scale = image.devicePixelRatio();
        const auto average = [&](const QAbstractButton* segment) {
            const QRect area(QPoint(int(segment->x() * scale), int(segment->y() * scale)), segment->size() * scale);
            double r = 0, g = 0, b = 0;
            int count = 0;
            // Stops at the picture's edge, because rounding the scaled size could otherwise lead
            // past the last row or column.
            for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y) {
                for (int x = area.left(); x <= area.right() && x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    r += c.red(), g += c.green(), b += c.blue();
                    ++count;
                }
            }
            // With no pixels counted the divisor is 1, so the average is black instead of a
            // division by zero.
            return std::array<double, 3>{r / std::max(count, 1), g / std::max(count, 1), b / std::max(count, 1)};
        };
        const QAbstractButton* checked = nullptr;
        for (const QAbstractButton* segment : segments)
            if (segment->isChecked())
                checked = segment;
        // With nothing chosen there is no segment to compare the others with.
        if (!checked)
            continue;
        const auto chosen = average(checked);
        for (const QAbstractButton* segment : segments) {
            if (segment == checked)
                continue;
            const auto other = average(segment);
            // Straight-line distance between the two averages: (50, 100, 200) against (80, 140,
            // 200) gives the root of 30² + 40², that is 50, which is under the limit and reported.
            const double distance = std::hypot(chosen[0] - other[0], chosen[1] - other[1], chosen[2] - other[2]);
            if (distance < kLeastDistance)
                faults << describe(checked) +
                              QStringLiteral(": looks like \"%1\" (colour distance %2)").arg(segment->text()).arg(distance, 0, 'f', 1);
        }
    }
    return faults;
}

QStringList buttonsOutOfSight(const QWidget& window)
{
    QStringList faults;
    for (const QPushButton* defaultButton : window.findChildren<QPushButton*>()) {
        if (!defaultButton->isDefault() || !shown(defaultButton, window))
            continue;
        // The default button stands for the whole row: its siblings, itself included, are found
        // through their common parent.
        const QWidget* row = defaultButton->parentWidget();
        for (const QPushButton* button : row->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
            if (!shown(button, window))
                continue;
            // What every ancestor up to the window lets through.
            const QRect whole(button->mapTo(&window, QPoint(0, 0)), button->size());
            // Starts with the full button and cuts away what lies outside each ancestor, all in
            // window coordinates. A 32 px high button at y 480 in a window 500 px high keeps 20 px
            // and is reported. There is no slack here, so losing one pixel is a fault.
            QRect inSight = whole;
            for (const QWidget* ancestor = button->parentWidget(); ancestor && ancestor != &window;
                 ancestor = ancestor->parentWidget())
                inSight &= QRect(ancestor->mapTo(&window, QPoint(0, 0)), ancestor->size());
            inSight &= window.rect();
            if (inSight != whole)
                faults << describe(button) + QStringLiteral(": %1 of its %2 px of height in sight")
                                                 .arg(inSight.isEmpty() ? 0 : inSight.height())
                                                 .arg(whole.height());
        }
    }
    return faults;
}

QStringList windowFrameFaults(const QWidget& window)
{
    QStringList faults;
    // The count must be exactly one, so an empty title is a fault as much as a repeated name.
    const qsizetype names = window.windowTitle().count(QStringLiteral("Tovan"));
    if (names != 1)
        faults << QStringLiteral("the title \"%1\" names Tovan %2 times").arg(window.windowTitle()).arg(names);
    // Equal minimum and maximum sizes are what make a window fixed.
    if (window.minimumSize() == window.maximumSize() && window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint))
        faults << QStringLiteral("a window of fixed size offers to maximise");
    return faults;
}

QString imageDifference(const QImage& actual, const QImage& expected)
{
    // Has to come first: the loop below reads both pictures at the same coordinates, within the
    // first one's bounds.
    if (actual.size() != expected.size())
        return QStringLiteral("%1×%2 against %3×%4")
            .arg(actual.width()).arg(actual.height()).arg(expected.width()).arg(expected.height());
    // One common format of 32 bits per pixel lets the scan lines be read as QRgb and compared
    // channel by channel.
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage b = expected.convertToFormat(QImage::Format_ARGB32);
    // A pixel differs when any one channel is off by more than this: 12 passes, 13 counts.
    constexpr int kChannelSlack = 12;
    qsizetype differing = 0;
    QRect where;
    for (int y = 0; y < a.height(); ++y) {
        const auto* left = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* right = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = left[x], q = right[x];
            if (std::abs(qRed(p) - qRed(q)) > kChannelSlack || std::abs(qGreen(p) - qGreen(q)) > kChannelSlack ||
                std::abs(qBlue(p) - qBlue(q)) > kChannelSlack || std::abs(qAlpha(p) - qAlpha(q)) > kChannelSlack) {
                // The rectangle grows to enclose every differing pixel, so one stray pixel far
                // away widens the reported area.
                ++differing;
                where |= QRect(x, y, 1, 1);
            }
        }
    }
    // A text caret is a line of some 20 pixels; a stale colour covers an icon or more.
    constexpr qsizetype kScattered = 120;
    // Exactly 120 differing pixels still count as equal, 121 are reported.
    if (differing <= kScattered)
        return {};
    return QStringLiteral("%1 pixels differ, within %2,%3 %4×%5")
        .arg(differing).arg(where.x()).arg(where.y()).arg(where.width()).arg(where.height());
}

void expectShowsWell(const QWidget& window, const QString& shot)
{
    // All checks run while this array is built, before the first expectation. Those expectations
    // do not stop the test, so one call reports the faults of every kind.
    const std::pair<const char*, QStringList> checks[] = {
        {"clipped text", clippedTexts(window)},
        {"control outside its window", controlsOutside(window)},
        {"mangled text", mangledTexts(window)},
        {"unnamed icon button", unnamedIconButtons(window)},
        {"selected segment not told apart", indistinctSegments(window)},
        {"button out of sight", buttonsOutOfSight(window)},
        {"colours that read too faintly", contrastchecks::faintColors(window)},
    };
    for (const auto& [what, faults] : checks)
        EXPECT_TRUE(faults.isEmpty()) << shot.toStdString() << ": " << what << ":\n  "
                                      << faults.join(QStringLiteral("\n  ")).toStdString();
}

} // namespace screenshotchecks
