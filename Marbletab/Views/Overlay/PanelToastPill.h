#pragma once

#include <QWidget>

// The panel toast: a check mark and a short text in a capsule of the theme's control colour with
// a hairline outline and a soft shadow, 16 above the panel's bottom edge.
class PanelToastPill : public QWidget {
    Q_OBJECT
public:
    explicit PanelToastPill(const QString& text, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;
    QSize pillSize() const;

    QString text_;
};
