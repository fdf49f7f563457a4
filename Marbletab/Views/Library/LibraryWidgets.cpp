/*
 * Builds the common pieces of the library's windows and sheets, so that fonts, margins and
 * keyboard behaviour are set in one place. Widgets are created under the parent passed in, and the
 * functions that build a form hand back the layout the caller fills. The small classes at the top
 * ask for the theme on each paint and store no colour, so a repaint is enough to follow a theme
 * change.
 */
#include "Marbletab/Views/Library/LibraryWidgets.h"

#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Views/Common/AdaptiveGlassButton.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Platform/WindowSystem.h"

#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

class Hairline : public QWidget {
public:
    explicit Hairline(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Filling the whole widget makes a line, as its height is fixed at 1.
        QPainter(this).fillRect(rect(), ThemedContainer::theme(this).hairline.resolved());
    }
};

// A rounded fill in the theme's control colour behind its children.
class RoundedBox : public QFrame {
public:
    RoundedBox(int radius, QWidget* parent)
        : QFrame(parent)
        , radius_(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The base class's painting is not called, so a frame shape set on the box would not
        // appear.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ThemedContainer::theme(this).control.resolved());
        painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
    }

private:
    int radius_;
};

class PreviewLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The inner scope ends this painter before `QLabel` opens its own: a widget can have
            // just one active painter at a time. The fill comes first so that the text lands on
            // top.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(ThemedContainer::theme(this).control.resolved());
            painter.drawRoundedRect(QRectF(rect()), 4, 4);
        }
        QLabel::paintEvent(event);
    }
};

} // namespace

namespace LibraryWidgets {

SheetHeader sheetHeader(const QString& title, const QString& actionTitle, QWidget* parent)
{
    // The layout has no parent yet, so the caller must add it to the sheet's own. Neither button
    // is connected here.
    SheetHeader header{new QHBoxLayout, button(QStringLiteral("Cancel"), parent), new ProminentButton(actionTitle, parent)};
    header.layout->setContentsMargins(16, 16, 16, 16);
    header.layout->addWidget(plainLabel(title, TextStyle::headline, parent));
    header.layout->addStretch(1);
    // Enter in a dialog triggers the action; Cancel, made by `button`, does not compete for it.
    header.action->setDefault(true);
    header.layout->addWidget(header.cancel);
    header.layout->addWidget(header.action);
    return header;
}

QVBoxLayout* scrollingForm(QVBoxLayout* sheetColumn, QWidget* sheet)
{
    auto* scroll = new QScrollArea(sheet);
    // The form takes the width of the viewport and grows in height as rows are added, which is why
    // no horizontal bar is needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* form = new QWidget(scroll);
    // `QScrollArea` needs the layout in place before `setWidget`; rows may be added to it later.
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);
    scroll->setWidget(form);
    sheetColumn->addWidget(scroll, 1);
    return column;
}

QFrame* roundedBox(int radius, QWidget* parent)
{
    return new RoundedBox(radius, parent);
}

// `parent` is the column that receives heading and box, `owner` the widget they are created under.
// The layout returned is the one inside the box.
QVBoxLayout* formSection(const QString& heading, QVBoxLayout* parent, QWidget* owner)
{
    QLabel* label = plainLabel(heading, TextStyle::subheadline, owner);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    parent->addWidget(label);
    auto* box = new RoundedBox(8, owner);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(6);
    parent->addWidget(box);
    return layout;
}

QLabel* previewLabel(QWidget* parent)
{
    auto* label = new PreviewLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(textStyleFont(TextStyle::caption, true));
    label->setWordWrap(true);
    label->setMargin(8);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}


QLabel* title(const QString& text, QWidget* parent)
{
    QFont font = textStyleFont(TextStyle::title2);
    font.setBold(true);
    // `plainLabel` sets the regular weight, so the bold font has to be applied after it.
    auto* label = plainLabel(text, TextStyle::title2, parent);
    label->setFont(font);
    return label;
}

QLabel* plainLabel(const QString& text, TextStyle style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // By default a label guesses the format, and a text such as "<b>x</b>" would be shown as
    // markup instead of as typed.
    label->setTextFormat(Qt::PlainText);
    label->setFont(textStyleFont(style));
    return label;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    QLabel* label = plainLabel(text, TextStyle::caption, parent);
    // A role, not a colour: it follows the light or dark palette in effect.
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QWidget* divider(QWidget* parent)
{
    return new Hairline(parent);
}

QPushButton* button(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    // Push buttons in a dialog otherwise take over Enter when focused, away from the default
    // button.
    button->setAutoDefault(false);
    return button;
}

QLabel* rowIcon(const QString& symbol, const QColor& tint, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // The same 22 pixel column and 16 pixel symbol as in `LibraryRowDelegate`, so icons line up
    // between painted rows and row widgets.
    label->setFixedWidth(22);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(SymbolImage::tinted(symbol, QSize(16, 16), tint, label->devicePixelRatioF()));
    return label;
}

void presentSheet(QWidget* sheet, QWidget* parent)
{
    // The sheet deletes itself once closed, and its end is what returns the keyboard, so callers
    // must not hold a plain pointer to it beyond that.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Takes effect when the window is shown, so it has to be set before `show()`.
    sheet->setWindowModality(Qt::WindowModal);
    // The opener may be gone before the sheet is; the pointer is then null and `giveKeyboardBack`
    // does nothing.
    QPointer<QWidget> opener = parent ? parent->window() : nullptr;
    QObject::connect(sheet, &QObject::destroyed, [opener] { giveKeyboardBack(opener); });
    sheet->show();
}

void giveKeyboardBack(QWidget* window)
{
    if (!window || !window->isVisible())
        return;
    window->activateWindow();
    // A widget without a native window has no handle to pass on.
    if (QWindow* handle = window->windowHandle())
        platform::WindowSystem::activate(handle);
}

QListView* rowList(QAbstractItemModel* model, QWidget* parent)
{
    auto* list = new QListView(parent);
    list->setModel(model);
    list->setFrameShape(QFrame::NoFrame);
    list->setSpacing(2);
    // With no selection and no focus, the list leaves the keyboard to the fields around it.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setMouseTracking(true);
    // Transparent without a style sheet: one would keep the scroll bar in the colours it had when it
    // was first styled.
    list->viewport()->setAutoFillBackground(false);
    return list;
}

void fitRowList(QListView* list, int minimumHeight, int maximumHeight)
{
    int height = 0;
    const int rows = list->model()->rowCount();
    // Stops measuring once the maximum is reached, so a long list costs no more than what fits.
    // The spacing counts above and below each row: with rows of 34 and spacing 2, limits of 60 and
    // 200 give 60 for one row, 114 for three and 200 for a thousand, after measuring six. An empty
    // list gets the minimum.
    for (int row = 0; row < rows && height < maximumHeight; ++row)
        height += list->sizeHintForRow(row) + 2 * list->spacing();
    list->setFixedHeight(qBound(minimumHeight, height, maximumHeight));
    // Places the rows now instead of in a delayed layout, so their positions already match the new
    // height on return.
    list->doItemsLayout();
}

} // namespace LibraryWidgets
