#pragma once

#include <QColor>
#include <QPushButton>

// The prominent and plain button looks: a prominent button is filled with `tint`, with bold text
// that reads on it (dimmed while disabled); a plain one shows the tint's text on a faint wash of
// it.
void adaptiveGlassButton(QPushButton& button, bool prominent, const QColor& tint);
// The text (and symbol) colour on a prominent button of `tint`.
QColor prominentTextColor(const QColor& tint);

// A window's main action in the prominent look, filled with its theme's accent and following the
// theme as it changes.
class ProminentButton : public QPushButton {
    Q_OBJECT
public:
    explicit ProminentButton(const QString& text, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
};
