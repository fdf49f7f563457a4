#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QPushButton;

// The question asked before a shorter retention window is stored: what the next cleanup would
// remove, "Cancel" (Escape) and the confirming button (Return). Without a confirming title, as
// while the items are counted or when they could not be, there is nothing to confirm.
class RetentionNarrowingSheet : public QDialog {
    Q_OBJECT
public:
    explicit RetentionNarrowingSheet(QWidget* parent = nullptr);

    void setContent(const QString& message, const std::optional<QString>& confirmTitle);

    QLabel* messageLabel() const { return message_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* confirmButton() const { return confirm_; }

Q_SIGNALS:
    void confirmed();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The settings window's theme: its surface, hairline and the destructive colour.
    void refreshColors();

    QLabel* message_;
    QWidget* divider_;
    QPushButton* cancel_;
    QPushButton* confirm_;
};
