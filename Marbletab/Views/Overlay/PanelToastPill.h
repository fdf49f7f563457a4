#pragma once

#include <QWidget>

// The panel toast: a check mark and a short text in a capsule of the theme's control colour with
// a hairline outline and a soft shadow, 16 above the panel's bottom edge. A notice that confirms
// nothing (there was nothing to do) goes without the check mark. A text wider than the widget's
// maximum width wraps (a long path anywhere), in a rounded box rather than a capsule.
class PanelToastPill : public QWidget {
    Q_OBJECT
public:
    enum class Mark { done, none };

    explicit PanelToastPill(const QString& text, Mark mark = Mark::done, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    Mark mark() const { return mark_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;
    QSize pillSize() const;
    // Where the text goes inside a pill of `pill`'s size.
    QRectF textRect(const QRectF& pill) const;
    int textFlags() const;

    // The room the mark takes before the text.
    int markWidth() const;

    QString text_;
    Mark mark_;
};
