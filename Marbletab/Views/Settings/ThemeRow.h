#pragma once

#include "Marbletab/Themes/Theme.h"

#include <QAbstractButton>

class QLabel;

// One theme in the Overlay tab's list: its palette strip, name and tagline, and a check mark when
// it is the selected theme. A click anywhere on the row, its gaps included, selects it.
class ThemeRow : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int markSize = 18;

    ThemeRow(const Theme& theme, QWidget* parent = nullptr);

    const Theme& theme() const { return theme_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    QLabel* nameLabel() const { return name_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Theme theme_;
    bool selected_ = false;
    QLabel* name_;
};
