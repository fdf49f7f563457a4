#pragma once

#include <QStringList>
#include <QWidget>

// The tag completer's list, floating over the top of the overlay's list: one row per tag, "#" in
// the accent colour before the tag, the highlighted row on an accent tint, on a rounded card with a
// hairline outline and a soft shadow. It takes no keyboard focus, so clicking it leaves the
// search field focused. Hovering a row and clicking it go out as signals.
class TagCompleterView : public QWidget {
    Q_OBJECT
public:
    explicit TagCompleterView(QWidget* parent = nullptr);

    void setEntries(const QStringList& tags, int selection);
    const QStringList& entries() const { return tags_; }

    // Where the card is drawn inside the widget; the rest is room for the shadow.
    QRect cardRect() const;
    // The row at a point of the widget, or −1.
    int rowAt(const QPoint& point) const;
    QRect rowRect(int row) const;

    QSize sizeHint() const override;

    // The card's distance from the widget's edges, holding the shadow.
    static constexpr QMargins kShadowMargins{8, 4, 8, 12};

Q_SIGNALS:
    void rowHovered(int row);
    void rowClicked(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFont rowFont() const;
    int rowHeight() const;

    QStringList tags_;
    int selection_ = 0;
};
