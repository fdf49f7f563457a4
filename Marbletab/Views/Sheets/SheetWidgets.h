#pragma once

#include <QColor>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QString>

// Small pieces shared by the item sheets and cards.
namespace SheetWidgets {

// The sheet's title in the headline style.
QLabel* title(const QString& text, QWidget* parent);
// A caption in the secondary colour, plain text, optionally wrapping.
QLabel* caption(const QString& text, QWidget* parent, bool wrap = false);
// Gives a label the secondary text colour of the palette in effect.
void makeSecondary(QLabel* label);
// A one-point line across a sheet; setDividerColor() paints it.
QWidget* divider(QWidget* parent);
void setDividerColor(QWidget* divider, const QColor& color);

// Cancel and the sheet's default action (Return), on the right; `cancelAtLeft` moves Cancel to the
// left edge.
struct ButtonRow {
    QHBoxLayout* layout;
    QPushButton* cancel;
    QPushButton* action;
};
ButtonRow buttonRow(const QString& actionTitle, QWidget* parent, bool cancelAtLeft);

// Shows a dialog as a sheet of its parent window: window-modal, deleted once closed, with a
// title bar that offers closing only, and above its parent, which may float above other windows.
void presentAsSheet(QDialog* sheet);

} // namespace SheetWidgets

// A label on a rounded fill (the edit sheet's image notice).
class RoundedNotice : public QLabel {
    Q_OBJECT
public:
    RoundedNotice(const QString& text, QWidget* parent = nullptr);
    void setFill(const QColor& fill);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
};

// A plain-text editor that grows with its text between a minimum and a maximum number of lines
// and scrolls beyond that.
class GrowingTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    GrowingTextEdit(int minLines, int maxLines, QWidget* parent = nullptr);

private:
    void fit();

    int minLines_;
    int maxLines_;
};
