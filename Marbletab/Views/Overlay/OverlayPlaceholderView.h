#pragma once

#include <QWidget>

class OverlayController;

// Stands in for the overlay's content until the overlay view exists: a quiet title, and Escape
// closes the overlay as the real content does. Paints no window background.
class OverlayPlaceholderView : public QWidget {
    Q_OBJECT
public:
    explicit OverlayPlaceholderView(OverlayController& overlay, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    OverlayController& overlay_;
};
