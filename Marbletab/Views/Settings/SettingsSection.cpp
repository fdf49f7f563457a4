/*
 * Builds one block of a settings form: an optional header above a painted card whose layout takes
 * the rows. addRow() and addCaption() append to that layout, so rows appear in the order of the
 * calls. The card looks up its colours at each paint and stores none, so a repaint is enough to
 * show a new theme.
 */
#include "Marbletab/Views/Settings/SettingsSection.h"

#include "Marbletab/Themes/AppearanceManager.h"
#include "Marbletab/Views/Common/TextStyle.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Settings/SettingsHighlight.h"
#include "Marbletab/Views/Sheets/SheetWidgets.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Blends linearly per channel: 0.1 and 0.9 at a share of 0.07 give 0.156. Alpha is not carried
// over, so the result is opaque.
QColor mixed(const QColor& a, const QColor& b, float share)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * share, a.greenF() + (b.greenF() - a.greenF()) * share,
                            a.blueF() + (b.blueF() - a.blueF()) * share);
}

// The rounded card with a hairline edge: the theme's control colour in light, and in dark a
// surface raised a little towards the text, so that the controls' own dark fields stand out.
class Card : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Theme& theme = ThemedContainer::theme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // Inset by half a pixel because the 1-wide pen is centred on the path; on the bare
        // rectangle, half of the line would fall outside the widget and be cut off.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        const QColor fill = AppearanceManager::isDarkTheme()
                                ? mixed(theme.solidSurface.resolved(), theme.textPrimary.resolved(), 0.07f)
                                : theme.control.resolved();
        // Filled before the outline is drawn, so the hairline stays on top.
        painter.fillPath(path, fill);
        painter.setPen(QPen(theme.hairline.resolved(), 1));
        painter.drawPath(path);
    }
};

} // namespace

SettingsSection::SettingsSection(const QString& header, QWidget* parent)
    : QWidget(parent)
    , card_(new Card(this))
    , rows_(new QVBoxLayout(card_))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // With an empty header header_ stays null, so callers of header() must expect that.
    if (!header.isEmpty()) {
        header_ = SheetWidgets::title(header, this);
        header_->setContentsMargins(4, 0, 0, 0);
        layout->addWidget(header_);
    }
    rows_->setContentsMargins(14, 10, 14, 10);
    SettingsHighlight::makeHost(card_);
    rows_->setSpacing(8);
    layout->addWidget(card_);
}

void SettingsSection::addRow(QWidget* row)
{
    // Adding the row to the card's layout also makes it a child of the card, which then owns it.
    rows_->addWidget(row);
}

QLabel* SettingsSection::addCaption(const QString& text)
{
    QLabel* caption = SheetWidgets::caption(text, card_, true);
    rows_->addWidget(caption);
    return caption;
}
