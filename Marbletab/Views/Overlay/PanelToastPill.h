#pragma once

#include <QWidget>

// The panel toast: a check mark and a short text in a capsule of the theme's control colour with
// a hairline outline and a soft shadow, 16 above the panel's bottom edge. A text wider than the
// widget's maximum width wraps (a long path anywhere), in a rounded box rather than a capsule.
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
    // Where the text goes inside a pill of `pill`'s size.
    QRectF textRect(const QRectF& pill) const;
    int textFlags() const;

    QString text_;
};
