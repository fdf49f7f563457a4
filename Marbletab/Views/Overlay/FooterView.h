#pragma once

#include "Marbletab/Views/Overlay/FooterCounters.h"

#include <QWidget>

class CountIndicator;
class QHBoxLayout;
class QLabel;

// The overlay's bottom bar: the count indicator, flexible space, the privacy badge while privacy
// mode is on, and the action bar the host hands in. A secondary click on the bar's empty
// background asks for the More menu; hovering the count indicator asks for the count card.
class FooterView : public QWidget {
    Q_OBJECT
public:
    explicit FooterView(QWidget* parent = nullptr);

    void setModel(const FooterModel& model);
    const FooterModel& model() const { return model_; }
    // Placed at the trailing end, 8 points after the badge or the space; owned from then on.
    void setActionBar(QWidget* actionBar);

    CountIndicator* countIndicator() const { return indicator_; }
    QWidget* privacyBadge() const { return privacyBadge_; }

Q_SIGNALS:
    void countHoverChanged(bool hovering);
    void chromeMenuRequested(const QPoint& globalPos);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshBadge();

    FooterModel model_;
    CountIndicator* indicator_;
    QWidget* privacyBadge_;
    QLabel* badgeSymbol_;
    QLabel* badgeText_;
    QWidget* actionBarSlot_;
};
