#pragma once

#include <QWidget>

class OverlayWindowPort;

// Stands in for the overlay's content until the overlay view exists: a quiet title, and Escape
// closes the overlay as the real content does. Paints no window background.
class OverlayPlaceholderView : public QWidget {
    Q_OBJECT
public:
    explicit OverlayPlaceholderView(OverlayWindowPort& window, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    OverlayWindowPort& window_;
};
