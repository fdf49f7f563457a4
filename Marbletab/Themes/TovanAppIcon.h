#pragma once

#include <QWidget>

// The full-colour app icon, drawn at any size (the About view shows it).
class TovanAppIcon : public QWidget {
    Q_OBJECT
public:
    explicit TovanAppIcon(qreal size, QWidget* parent = nullptr);

    qreal iconSize() const { return size_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal size_;
};
