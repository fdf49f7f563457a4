#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class StoreSpaceWarning;

// The banner at the top of the overlay while the history cannot be saved because its disk is
// full (StoreSpaceWarning): a warning triangle, the warning and what it means for the copies
// made meanwhile, on a tint of the theme's warning colour. Hidden the rest of the time, and
// always without a warning to follow.
class StoreSpaceBanner : public QWidget {
    Q_OBJECT
public:
    explicit StoreSpaceBanner(const StoreSpaceWarning* warning, QWidget* parent = nullptr);

    QString title() const;
    QString body() const;

Q_SIGNALS:
    // Shown or hidden: the overlay's height changes.
    void shownChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void refresh();
    void refreshLook();

    QPointer<const StoreSpaceWarning> warning_;
    QLabel* icon_;
    QLabel* title_;
    QLabel* body_;
};
