#pragma once

#include <QProxyStyle>

// The style windows are drawn in with the application's own light or dark palette, and with the
// desktop's when the desktop's style is Fusion: the underlying style, with the border of check
// boxes, radio buttons and text fields in the palette's Dark role, which the palette keeps at 3:1
// against the windows' surfaces. Fusion derives those borders from the window colour, which
// leaves an unticked box barely visible.
class ControlStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit ControlStyle(const QString& baseStyle);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};
