#pragma once

#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QWidget>

class QVariantAnimation;
class SettingsRouter;

// The glow behind an anchored control of the settings window. attach() gives the control its
// anchor id, the identity the window scrolls to, and lays a rounded accent rectangle behind it
// that clicks pass through. When a deep link names the anchor, the glow rises, holds, fades, and
// then clears the pending anchor, unless a newer link came meanwhile; a control shown while its
// anchor is still pending pulses as it appears.
class SettingsHighlight : public QWidget {
    Q_OBJECT
public:
    // The pulse: rises for 0.2 s to 0.28, stays lit until 0.7 s, fades out by 1.4 s, and the
    // pending anchor is cleared at 1.5 s.
    static constexpr double litOpacity = 0.28;
    static constexpr int riseMs = 200;
    static constexpr int fadeStartMs = 700;
    static constexpr int fadeMs = 700;
    static constexpr int clearMs = 1500;

    static SettingsHighlight* attach(QWidget* control, const QString& id, SettingsRouter& router);
    // The anchor id a control carries, if any.
    static QString anchor(const QWidget* control);
    // A widget whose margins leave room for the glows of the controls inside it: the glow of a
    // control is laid on the nearest such widget around it.
    static void makeHost(QWidget* widget);
    static bool isHost(const QWidget* widget);

    const QString& id() const { return id_; }
    double opacity() const { return opacity_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SettingsHighlight(QWidget* control, QString id, SettingsRouter& router);
    void run();
    void cancel();
    void animateTo(double opacity, int ms, bool easeOut);
    void setOpacity(double opacity);
    void follow();

    QPointer<QWidget> control_;
    QString id_;
    SettingsRouter& router_;
    QVariantAnimation* animation_;
    QTimer fade_;
    QTimer clear_;
    QUuid request_;
    double opacity_ = 0.0;
};
