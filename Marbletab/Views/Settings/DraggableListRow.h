#pragma once

#include <QWidget>

class QListWidget;
class QToolButton;

// A row of a reorderable settings list: a drag cue, the row's content, and one borderless icon
// button at the trailing end (edit, remove).
class DraggableListRow : public QWidget {
public:
    DraggableListRow(QWidget* content, const QString& buttonSymbol, const QString& buttonHelp, QListWidget* list);

    QToolButton* button() const { return button_; }

private:
    QToolButton* button_;
};
