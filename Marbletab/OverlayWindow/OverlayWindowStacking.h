#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QWidget;

// Keeps every window the application shows while the overlay is up above the overlay, which
// floats above ordinary windows: library windows, settings, help, statistics, welcome, file
// dialogs and message boxes alike, through one application-wide watch instead of a fix per
// window. Such a window floats too, for as long as the overlay is up; brought forward while the
// overlay is up, it floats as well. When the last of them closes with the overlay still up, the
// overlay takes the keyboard back, so no key goes to the application behind: also from another
// window of ours that the window manager activates in its place. Main thread only.
class OverlayWindowStacking : public QObject {
    Q_OBJECT
public:
    // `takeKeyboard` gives the overlay the keyboard again.
    OverlayWindowStacking(QWidget* overlay, std::function<void()> takeKeyboard, QObject* parent = nullptr);
    ~OverlayWindowStacking() override;

    // Whether a window of the application goes above the overlay while it is up: ordinary windows
    // and dialogs, not menus, tool tips or the floating panels.
    static bool floatsAboveOverlay(const QWidget& window, const QWidget& overlay);
    // The windows floating above the overlay now.
    QList<QWidget*> floatingWindows() const;
    // The user clicked into another application: the keyboard is not taken back from it.
    void userWentElsewhere() { reclaim_.stop(); }
    // Whether a focus loss now is the window manager's doing after such a window closed: the
    // keyboard comes back to the overlay.
    bool isReclaimingKeyboard() const { return reclaim_.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void lift(QWidget* window);
    bool isLifted(const QWidget* window) const;
    void windowHidden(QWidget* window);
    void takeKeyboardBack();
    // Each window back to the level it asked for itself.
    void settleAll();

    // How long after such a window closed a focus loss is the window manager's doing (it hands the
    // keyboard on to another application, sometimes only after the overlay took it).
    static constexpr int kReclaimMs = 2000;
    static constexpr int kFocusSettleMs = 150;

    QPointer<QWidget> overlay_;
    std::function<void()> takeKeyboard_;
    QList<QPointer<QWidget>> lifted_;
    QTimer reclaim_;
};
