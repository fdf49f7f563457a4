/*
 * Styles push buttons from a single tint by building a style sheet with the normal, pressed and
 * focus colours derived from it. ProminentButton applies the prominent look to itself from its
 * theme's accent, and does so again at each theme change.
 */
#include "Marbletab/Views/Common/AdaptiveGlassButton.h"

#include "Marbletab/Themes/Contrast.h"
#include "Marbletab/Views/Common/ThemedContainer.h"

void adaptiveGlassButton(QPushButton& button, bool prominent, const QColor& tint)
{
    button.setCursor(Qt::PointingHandCursor);
    QFont font = button.font();
    // Set for both looks, so a button restyled from prominent to plain loses its bold text.
    font.setBold(prominent);
    button.setFont(font);
    if (!prominent) {
        // The tint's text on a faint wash of it: reads on light and dark windows alike, where the
        // style's own button would keep the system's colours.
        QColor wash = tint, pressed = tint;
        wash.setAlphaF(0.14);
        pressed.setAlphaF(0.26);
        // The transparent border holds its 2px at all times, so gaining focus only colours it and
        // the text does not shift. The wash and pressed colours are written with HexArgb because
        // the default name() drops the alpha.
        button.setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: 2px solid transparent; "
                                            "border-radius: 6px; padding: 3px 12px; }"
                                            "QPushButton:pressed { background-color: %3; }"
                                            "QPushButton:focus { border-color: %2; }")
                                 .arg(wash.name(QColor::HexArgb), tint.name(), pressed.name(QColor::HexArgb)));
        return;
    }
    const QColor text = prominentTextColor(tint);
    QColor faded = tint, fadedText = text;
    faded.setAlphaF(0.35);
    fadedText.setAlphaF(0.7);
    // The disabled rule comes last because, among rules equally specific, the later one wins. The
    // border matches the fill until focus lightens it, which keeps the button's size the same in
    // every state.
    button.setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: 2px solid %1; "
                                        "border-radius: 6px; padding: 3px 12px; }"
                                        "QPushButton:pressed { background-color: %3; border-color: %3; }"
                                        "QPushButton:focus { border-color: %4; }"
                                        "QPushButton:disabled { background-color: %5; border-color: transparent; "
                                        "color: %6; }")
                             .arg(tint.name(), text.name(), tint.darker(125).name(), tint.lighter(150).name(),
                                  faded.name(QColor::HexArgb), fadedText.name(QColor::HexArgb)));
}

QColor prominentTextColor(const QColor& tint)
{
    return contrast::readableInk(tint);
}

ProminentButton::ProminentButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

bool ProminentButton::event(QEvent* event)
{
    // Qt sends Polish before the button is first shown, which gives it its first look; the theme
    // event renews it. The base class still gets both events.
    if (event->type() == ThemedContainer::themeChangeEvent() || event->type() == QEvent::Polish)
        adaptiveGlassButton(*this, true, ThemedContainer::theme(this).accent.resolved());
    return QPushButton::event(event);
}
