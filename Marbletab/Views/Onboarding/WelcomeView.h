#pragma once

#include "Marbletab/Views/Onboarding/AccessibilityCheck.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
namespace platform {
class UserDefaults;
}

// The welcome window's content: where Tovan lives and the global shortcut that summons it, the
// accessibility gate with its switch, the three steps of a first paste, and the way to help.
// Every text is worked out again when the shortcut, the accessibility switch or "autoPasteOnEnter"
// change. Main thread only.
class WelcomeView : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        platform::UserDefaults* settings = nullptr;
        // The global shortcut's current text; none before the shortcuts exist.
        std::function<std::optional<QString>()> currentHotkey;
        // Calls `changed` whenever the global shortcut changes, while `receiver` exists.
        std::function<void(QObject* receiver, std::function<void()> changed)> observeHotkey;
        std::function<bool()> isTrayAvailable;
        AccessibilityCheck::Dependencies accessibility;
        // Opens the help window on its welcome topic.
        std::function<void()> openHelp;
    };

    static constexpr int fixedWidth = 460;

    // `hotkeyDisplay` stands in until the shortcuts exist; `onClose` closes the window.
    WelcomeView(QString hotkeyDisplay, std::function<void()> onClose, Dependencies dependencies,
                QWidget* parent = nullptr);

    AccessibilityCheck& accessibility() { return accessibility_; }
    QSize sizeHint() const override;
    QString hotkeyText() const;

    // Parts, for tests and screenshots.
    QLabel* headline() const { return headline_; }
    QLabel* trayHint() const { return trayHint_; }
    QLabel* gateTitle() const { return gateTitle_; }
    QLabel* gateExplanation() const { return gateExplanation_; }
    QLabel* accessibilitySwitch() const { return switchExplanation_; }
    QPushButton* gateButton() const { return gateButton_; }
    QLabel* openStep() const { return openStep_; }
    QLabel* commitStep() const { return commitStep_; }
    QPushButton* helpButton() const { return helpButton_; }
    QPushButton* getStartedButton() const { return getStarted_; }

    // The "Get Started" action: records the welcome as completed, then closes.
    void getStarted();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Return and Enter are "Get Started" wherever the focus is.
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeTrayHint();
    QWidget* makeGate();
    QWidget* makeFirstPaste();
    QWidget* makeFooter();
    QLabel* makeStepRow(QVBoxLayout* into, const QString& number);
    void render();
    void applyTheme();

    QString hotkeyDisplay_;
    std::function<void()> onClose_;
    Dependencies d_;
    AccessibilityCheck accessibility_;
    QLabel* headline_ = nullptr;
    QLabel* trayIcon_ = nullptr;
    QLabel* trayHint_ = nullptr;
    QFrame* gate_ = nullptr;
    // The accessibility card's fill and border, painted behind it.
    QColor gateFill_;
    QColor gateBorder_;
    QLabel* gateIcon_ = nullptr;
    QLabel* gateTitle_ = nullptr;
    QLabel* gateExplanation_ = nullptr;
    QLabel* switchExplanation_ = nullptr;
    QPushButton* gateButton_ = nullptr;
    QFrame* divider_ = nullptr;
    QLabel* firstPasteHeading_ = nullptr;
    QLabel* openStep_ = nullptr;
    QLabel* commitStep_ = nullptr;
    QList<QLabel*> stepTexts_;
    QList<QLabel*> stepNumbers_;
    QLabel* title_ = nullptr;
    QPushButton* helpButton_ = nullptr;
    QPushButton* getStarted_ = nullptr;
};
