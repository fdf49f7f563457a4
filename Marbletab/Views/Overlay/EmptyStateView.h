#pragma once

#include "Marbletab/Views/Overlay/EmptyStateModel.h"

#include <QWidget>

class QLabel;
class QPushButton;

// The empty state in the list's place: a 48-point glyph, the title, the message and the button
// of an EmptyStateModel, centred, inset 16, as tall as it needs to be. The button only asks:
// the host sets the view model's type filter to all and re-applies the filters (without
// revealing a hidden filter bar).
class EmptyStateView : public QWidget {
    Q_OBJECT
public:
    explicit EmptyStateView(QWidget* parent = nullptr);

    void setModel(const EmptyStateModel& model);
    const EmptyStateModel& model() const { return model_; }

    QLabel* titleLabel() const { return title_; }
    QLabel* messageLabel() const { return message_; }
    QPushButton* button() const { return button_; }

Q_SIGNALS:
    void showAllTypesRequested();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshLook();
    void refreshTitle();

    EmptyStateModel model_;
    QLabel* glyph_;
    QLabel* title_;
    QLabel* message_;
    QPushButton* button_;
};
