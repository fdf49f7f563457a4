#pragma once

#include "Marbletab/Views/Overlay/SurfaceSwitcherModel.h"

#include <QAbstractButton>
#include <QWidget>

// The History pill: one button, its whole capsule the hit area. The title is never cut.
class SurfacePillButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SurfacePillButton(QWidget* parent = nullptr);

    void setPill(const SurfaceSwitcherModel::Pill& pill);
    const SurfaceSwitcherModel::Pill& pill() const { return pill_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    SurfaceSwitcherModel::Pill pill_;
};

// The Saved and Lists pills: a capsule holding two tap areas, the label (symbol and title, or an
// application icon alone) and an 18 × 16 chevron. A click on the capsule's margin around them
// does nothing.
class SurfaceMenuPill : public QWidget {
    Q_OBJECT
public:
    explicit SurfaceMenuPill(QWidget* parent = nullptr);

    void setPill(const SurfaceSwitcherModel::Pill& pill);
    const SurfaceSwitcherModel::Pill& pill() const { return pill_; }

    QRect labelArea() const;
    QRect chevronArea() const;
    // The title as drawn (cut at its tail to fit).
    QString shownTitle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void labelTapped();
    void chevronTapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Area { none, label, chevron };
    Area areaAt(const QPoint& pos) const;
    int symbolExtent() const;
    int titleWidthLimit() const;

    SurfaceSwitcherModel::Pill pill_;
    Area pressed_ = Area::none;
};
