#pragma once

#include "Marbletab/Views/Overlay/PanelPickerModel.h"

#include <QAbstractButton>
#include <QWidget>

class QLabel;

// One row of a picker: the symbol, then the title (wrapping, never cut) across the full width,
// padded 8 at the sides and 5 above and below; the whole rectangle is the button. No bezel, no
// hover highlight, no font or colour of its own: the symbol takes the text colour of its palette.
// It takes the keyboard: while it has it a soft accent fill marks it, Return or Space choose it,
// and the arrow keys move to the row above or below.
class PanelPickerRowButton : public QAbstractButton {
    Q_OBJECT
public:
    PanelPickerRowButton(const QString& title, const QString& symbol, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshSymbol();

    QString symbol_;
    QLabel* symbolLabel_;
    QLabel* title_;
};

// The body or the footer of a picker card: its rows, dividers and note stacked 2 apart, inset,
// at least the picker's minimum width. A tap on a row reports it.
class PanelPickerView : public QWidget {
    Q_OBJECT
public:
    enum class Part { body, footer };

    PanelPickerView(const PanelPickerModel& model, Part part, QWidget* parent = nullptr);

    Part part() const { return part_; }
    const std::vector<PanelPickerModel::Row>& rows() const { return rows_; }
    // The button of each row of kind `row`, in order.
    const QList<PanelPickerRowButton*>& buttons() const { return buttons_; }

Q_SIGNALS:
    void rowChosen(const PanelPickerModel::Row& row);

private:
    Part part_;
    std::vector<PanelPickerModel::Row> rows_;
    QList<PanelPickerRowButton*> buttons_;
};
