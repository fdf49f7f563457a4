#pragma once

#include "Marbletab/Views/Overlay/ActionBarModel.h"

#include <QWidget>

#include <array>

class QToolButton;

// The footer's seven icon controls as an ActionBarModel describes them, 12 apart. Tints come from
// the theme in effect. Every control only asks; the overlay's root view acts.
class ActionBarView : public QWidget {
    Q_OBJECT
public:
    explicit ActionBarView(QWidget* parent = nullptr);

    void setModel(const ActionBarModel& model);
    const ActionBarModel& model() const { return model_; }
    QToolButton* button(ActionBarModel::Control control) const { return buttons_[size_t(control)]; }

Q_SIGNALS:
    // Any control but More.
    void triggered(ActionBarModel::Control control);
    // More, with where its menu opens.
    void moreRequested(const QPoint& globalPos);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshLook();

    ActionBarModel model_;
    std::array<QToolButton*, 7> buttons_{};
};
