#pragma once

#include "Marbletab/Views/Common/TextStyle.h"

#include <QColor>
#include <QString>

class QAbstractItemModel;
class QFrame;
class QHBoxLayout;
class QLabel;
class QListView;
class QPushButton;
class QVBoxLayout;
class QWidget;

// Pieces shared by the library's windows and sheets.
namespace LibraryWidgets {

// A window's title: title-2, bold.
QLabel* title(const QString& text, QWidget* parent);
// User data or a fixed text, never read as markup.
QLabel* plainLabel(const QString& text, TextStyle style, QWidget* parent);
// A caption in the secondary colour.
QLabel* caption(const QString& text, QWidget* parent);
// A one-point line in the theme's hairline colour.
QWidget* divider(QWidget* parent);
// A push button that never takes Return from the window's default button.
QPushButton* button(const QString& text, QWidget* parent);
// The tinted symbol of a group or list, in its 22-point frame.
QLabel* rowIcon(const QString& symbol, const QColor& tint, QWidget* parent);

// A sheet's header row: its title in the headline style, then Cancel and the sheet's default
// action on the right.
struct SheetHeader {
    QHBoxLayout* layout;
    QPushButton* cancel;
    QPushButton* action;
};
SheetHeader sheetHeader(const QString& title, const QString& actionTitle, QWidget* parent);
// A scrolling grouped form filling a sheet below its header: the column its sections go into.
QVBoxLayout* scrollingForm(QVBoxLayout* sheetColumn, QWidget* sheet);
// A rounded fill in the theme's control colour behind its children.
QFrame* roundedBox(int radius, QWidget* parent);

// A section of a grouped form: its heading, then a rounded box on the control colour whose
// layout is returned.
QVBoxLayout* formSection(const QString& heading, QVBoxLayout* parent, QWidget* owner);
// A caption in the monospaced design on a rounded control-coloured fill, for previews.
QLabel* previewLabel(QWidget* parent);

// Shows a sheet window-modal over `parent`; it deletes itself when closed and then gives the
// keyboard back to the window it opened over.
void presentSheet(QWidget* sheet, QWidget* parent);
// Gives the keyboard back to a window that is still shown.
void giveKeyboardBack(QWidget* window);

// A list of painted rows 4 points apart, with no frame, selection or focus of its own.
QListView* rowList(QAbstractItemModel* model, QWidget* parent);
// Makes the list as high as its rows, within the bounds; beyond them it scrolls.
void fitRowList(QListView* list, int minimumHeight, int maximumHeight);

} // namespace LibraryWidgets
