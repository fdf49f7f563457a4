#pragma once

#include <QWidget>

// The look every card floating inside the overlay panel shares (the count detail card and the
// in-panel modal cards): a rounded rectangle of radius 10 filled with the theme's surface, nearly
// opaque (X11 has no blur behind windows), edged by a hairline, casting a soft black shadow at
// opacity 0.33, 4 points down. Its content is laid out inside with no margin.
class FloatingCard : public QWidget {
    Q_OBJECT
public:
    explicit FloatingCard(QWidget* parent = nullptr);

    // Replaces the content (the previous one is deleted once control returns to the event loop).
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    // The card's controls that take the keyboard, in focus order.
    QList<QWidget*> focusableControls() const;

    static constexpr qreal kCornerRadius = 10;

protected:
    void paintEvent(QPaintEvent* event) override;
    // A click on the card's own surface stays with the card.
    void mousePressEvent(QMouseEvent* event) override;
    // Tab and Shift+Tab go round the card's own controls: the keyboard stays on the card.
    bool focusNextPrevChild(bool next) override;

private:
    QWidget* content_ = nullptr;
};
