#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// A floating panel of the app shell (the overlay, the paste-queue panel): frameless, out of the
// task bar, above other windows while its level is floating, and on every desktop while shown.
// It paints its own chrome: rounded corners, a hairline border in the colour pushed onto it (on
// top of the content), and a backdrop behind the content: the theme's translucent glass fill
// while glass is wanted and a compositor can show it, else an opaque fill. Without a compositor
// a rounded mask cuts the corners.
class FloatingPanel : public QWidget {
    Q_OBJECT
public:
    // Window levels: floating keeps the panel above ordinary windows.
    static constexpr int kNormalLevel = 0;
    static constexpr int kFloatingLevel = 3;

    FloatingPanel(qreal cornerRadius, QWidget* parent = nullptr);

    int level() const { return level_; }
    void setLevel(int level);

    qreal cornerRadius() const { return cornerRadius_; }
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color);

    // The fills behind the content, resolved by the chrome for the current theme.
    void setBackdrop(const QColor& opaqueFill, const QColor& glassFill);
    QColor opaqueFill() const { return opaqueFill_; }
    // Whether the glass fill is in place (the chrome decides, from the theme and the compositor).
    bool hasGlass() const { return glass_; }
    void setGlass(bool on);
    // Whether a compositor shows translucent pixels; false cuts the corners with a mask.
    void setCompositing(bool on);
    // Cuts the corners with the mask also while compositing: for content that fills its whole
    // rectangle.
    void setClipsContent(bool on);

    // Shows the panel above other windows on every desktop; with `makeKey` it also takes the
    // keyboard focus (past the window manager's focus-stealing prevention).
    void orderFront(bool makeKey);
    void orderOut() { hide(); }
    bool isKeyWindow() const { return isActiveWindow(); }

Q_SIGNALS:
    // The panel became or stopped being the window with the keyboard focus.
    void keyStatusChanged(bool isKey);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Called after the content changed: keeps the border above it.
    void raiseChrome();

private:
    void updateMask();
    // Whether a mask cuts the corners (no compositor, or content that fills the whole rectangle).
    bool isMasked() const { return !compositing_ || clipsContent_; }

    class BorderLayer;
    qreal cornerRadius_;
    int level_ = kFloatingLevel;
    QColor borderColor_;
    QColor opaqueFill_;
    QColor glassFill_;
    bool glass_ = false;
    bool compositing_ = false;
    bool clipsContent_ = false;
    // Asks for the focus again until it arrives.
    static constexpr int kKeyRetryInterval = 50;
    static constexpr int kKeyRequestLimit = 10;
    void retryKey();
    QTimer keyRetry_;
    int keyRequests_ = 0;
    BorderLayer* border_;
};
