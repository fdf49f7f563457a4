#pragma once

#include <QWidget>

// The toast's window: frameless, above other windows, never focused or activated, and
// transparent to the mouse so clicks reach the window beneath. Paints its own rounded,
// translucent background.
class PasteFeedbackPanel : public QWidget {
    Q_OBJECT
public:
    explicit PasteFeedbackPanel(QWidget* parent = nullptr);

    static constexpr qreal kCornerRadius = 12;

protected:
    void paintEvent(QPaintEvent* event) override;
};
