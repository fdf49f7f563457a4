/*
 * Shows an optional caption as an icon beside wrapped text and announces new messages through
 * shown(). setCaption() updates visibility, icon, colour and accessible names together, while
 * resizeEvent() keeps the minimum height in step with the wrapping.
 */
#include "Chordwell/ShortcutCaptionLabel.h"

#include "Platform/IconTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>

namespace chordwell {

ShortcutCaptionLabel::ShortcutCaptionLabel(QWidget* parent)
    : QWidget(parent)
    , icon_(new QLabel(this))
    , text_(new QLabel(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(icon_, 0, Qt::AlignTop);
    layout->addWidget(text_, 1);
    text_->setWordWrap(true);
    text_->setTextFormat(Qt::PlainText);
    QFont small = text_->font();
    // Scales the inherited font, so a 10 point font gives 8.5.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    text_->setFont(small);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    hide();
}

void ShortcutCaptionLabel::setCaption(const std::optional<ShortcutRowCaption>& caption, const QColor& warning,
                                      bool withPrefix)
{
    // Must be worked out before caption_ is overwritten. Only the message is compared, so the same
    // message with another icon isn't announced again, but one that returns after an empty caption
    // is.
    const bool isNew = caption && (!caption_ || caption_->message != caption->message);
    caption_ = caption;
    setVisible(caption.has_value());
    if (!caption)
        return;
    // The icon is sized to one line of text, so it sits level with the first line when the message
    // wraps.
    const int side = text_->fontMetrics().height();
    icon_->setPixmap(platform::IconTheme::icon(caption->symbolName()).pixmap(side, side));
    text_->setText(caption->message);
    QPalette p = text_->palette();
    p.setColor(QPalette::WindowText, caption->isRejection() ? refusalRed() : warning);
    text_->setPalette(p);
    setAccessibleName(withPrefix ? caption->accessibilityPrefix() + caption->message : caption->message);
    text_->setAccessibleName(accessibleName());
    if (isNew)
        Q_EMIT shown(accessibleName());
}

void ShortcutCaptionLabel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A parent laid out without asking for the height at this width (a scroll area's page sized
    // from its hint) would otherwise leave a wrapped second line outside the caption.
    if (const int needed = heightForWidth(width()); needed > 0 && needed != minimumHeight())
        setMinimumHeight(needed);
}

QColor ShortcutCaptionLabel::textColour() const
{
    return text_->palette().color(QPalette::WindowText);
}

} // namespace chordwell
