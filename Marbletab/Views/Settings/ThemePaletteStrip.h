#pragma once

#include "Marbletab/Themes/Theme.h"

#include <QWidget>

// Five swatches of a theme in a row: its surface (ringed with the hairline, so a pale surface
// still shows), its accent, and its text, code and link type colours (the secondary text colour
// where the theme has none). Colours resolve in the appearance in effect.
class ThemePaletteStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int swatchSize = 14;
    static constexpr int spacing = 4;

    explicit ThemePaletteStrip(const Theme& theme, QWidget* parent = nullptr);

    // The swatches' colours in order, and whether each has a ring.
    QList<std::pair<QColor, bool>> swatches() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Theme theme_;
};
