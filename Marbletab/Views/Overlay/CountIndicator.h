#pragma once

#include <QWidget>

// The footer's count indicator: the symbol "number" and "<today> (<shown>)". Resting the pointer
// on it (its whole rectangle) asks for the count detail card. One accessible element named by
// the spoken count text.
class CountIndicator : public QWidget {
    Q_OBJECT
public:
    explicit CountIndicator(QWidget* parent = nullptr);

    void setCounts(int today, int shown, const QString& accessibleLabel);
    QString text() const { return text_; }
    bool isHovering() const { return hovering_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void hoverChanged(bool hovering);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void setHovering(bool hovering);

    QString text_;
    bool hovering_ = false;
};
