/*
 * Styles a button through its style sheet, either filled with a tint or with the sheet cleared,
 * and can be called again when the tint changes.
 */
#include "Marbletab/Views/Onboarding/AdaptiveGlassButton.h"

#include <QPushButton>

void adaptiveGlassButton(QPushButton& button, bool prominent, const QColor& tint)
{
    button.setCursor(Qt::PointingHandCursor);
    if (!prominent) {
        button.setStyleSheet(QString());
        return;
    }
    // darker(125) divides the HSV value by 1.25, so 200 becomes 160.
    const QColor pressed = tint.darker(125);
    // name() writes #RRGGBB, so an alpha in the tint has no effect.
    button.setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border: none; "
                                        "border-radius: 6px; padding: 5px 14px; font-weight: 600; }"
                                        "QPushButton:pressed { background-color: %2; }"
                                        "QPushButton:focus { outline: none; border: 2px solid %3; }")
                             .arg(tint.name(), pressed.name(), tint.lighter(140).name()));
}
