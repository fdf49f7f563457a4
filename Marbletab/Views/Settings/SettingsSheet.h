#pragma once

#include <QDialog>

class QPushButton;
class QVBoxLayout;

// An editor sheet of the settings window: a headline title, the editor's form, and "Cancel"
// (Escape) at the leading end with the confirming button (Return) at the trailing end, in a fixed
// width and the window's theme. The subclass fills form() and decides when confirming is allowed.
class SettingsSheet : public QDialog {
    Q_OBJECT
public:
    SettingsSheet(const QString& title, const QString& confirmTitle, int width, QWidget* parent = nullptr);

    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* confirmButton() const { return confirm_; }

Q_SIGNALS:
    // The confirming button was pressed while enabled.
    void confirmRequested();

protected:
    QVBoxLayout* form() const { return form_; }
    // Once the form is built: the keyboard starts in `first` and Tab reaches the buttons last.
    void finishForm(QWidget* first, QWidget* last);
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* form_;
    QPushButton* cancel_;
    QPushButton* confirm_;
};
