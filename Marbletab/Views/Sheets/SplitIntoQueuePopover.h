#pragma once

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Services/SplitDelimiter.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace platform {
class UserDefaults;
}

// The in-panel card that cuts one item's text into fragments and appends them to the paste queue
// as separate entries. It starts afresh each time it is opened: on the Paste settings' default
// delimiter and custom delimiter, trimming on. Split and Cancel end it through dismissed(); the
// overlay's modal layer removes it then, as it does when the dimmed area around it is clicked.
class SplitIntoQueuePopover : public QWidget {
    Q_OBJECT
public:
    // The choice the card opens on.
    struct StartingChoice {
        SplitDelimiter delimiter = SplitDelimiter::newline;
        QString customDelimiter;
    };

    struct Dependencies {
        // The choice the card opens on, read as it opens (live: the Paste settings' defaults).
        std::function<StartingChoice()> startingChoice;
        // Splits the item's text and appends the fragments to the queue, showing its panel.
        std::function<void(const std::shared_ptr<ClipboardItem>&, const QString& separator, bool trim)> splitAndEnqueue;
        // The "keepOverlayOpen" setting, read when Split is pressed.
        std::function<bool()> keepOverlayOpen;
        // Hides the overlay and ends its paste session.
        std::function<void()> closeOverlay;

        // The shared paste queue and the user's settings; closing the overlay is the app
        // shell's and does nothing until it is connected.
        static Dependencies live();
    };

    explicit SplitIntoQueuePopover(std::shared_ptr<ClipboardItem> item, Dependencies dependencies = Dependencies::live(),
                                   QWidget* parent = nullptr);

    static constexpr int kWidth = 280;

    // The Paste settings' default delimiter and custom delimiter as a starting choice; a stored
    // delimiter that names no choice (or another letter case of one) starts on Newline.
    static StartingChoice startingChoice(const platform::UserDefaults& settings);

    // The separator a choice stands for: "\n", ",", "\t", or the custom text exactly as typed.
    static QString separator(SplitDelimiter delimiter, const QString& customDelimiter);
    // "1 entry", "0 entries", "7 entries".
    static QString countText(qsizetype count);

    SplitDelimiter delimiter() const { return delimiter_; }
    // How many entries Split would append.
    qsizetype count() const { return count_; }

    QComboBox* delimiterPicker() const { return delimiterPicker_; }
    QLineEdit* customField() const { return customField_; }
    QCheckBox* trimToggle() const { return trimToggle_; }
    QLabel* countLabel() const { return countLabel_; }
    QPushButton* splitButton() const { return splitButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

    void split();

Q_SIGNALS:
    // Split or Cancel: the card is done.
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();

    std::shared_ptr<ClipboardItem> item_;
    Dependencies d_;
    SplitDelimiter delimiter_ = SplitDelimiter::newline;
    qsizetype count_ = 0;
    QComboBox* delimiterPicker_;
    QLineEdit* customField_;
    QCheckBox* trimToggle_;
    QLabel* countLabel_;
    QPushButton* splitButton_;
    QPushButton* cancelButton_;
};
