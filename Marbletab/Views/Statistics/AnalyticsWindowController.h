#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class AnalyticsManager;
class AnalyticsView;
class QWidget;

namespace platform {
class UserDefaults;
}

// Owns the one "Analytics" window: an ordinary resizable window, at least 480 × 360, whose frame
// is kept under "TovanAnalytics". Asking again brings the open window forward with its page (and
// chosen period) as it is; after a close the next show builds a new page. While open the window
// is registered with the window coordinator. Main thread only.
class AnalyticsWindowController : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        AnalyticsManager* manager = nullptr;
        platform::UserDefaults* settings = nullptr;
        // The window coordinator's registration and retirement.
        std::function<void(QWidget*)> registerOpen;
        std::function<void(QWidget*)> retire;
        // Brings the window to the user (live: de-minimise, raise, activate).
        std::function<void(QWidget*)> present;
        static Dependencies live();
    };

    static QString windowID() { return QStringLiteral("com.kestrelworks.Tovan.analytics"); }

    static AnalyticsWindowController& shared();
    explicit AnalyticsWindowController(Dependencies dependencies, QObject* parent = nullptr);
    ~AnalyticsWindowController() override;

    void show();
    QWidget* window() const { return window_; }
    AnalyticsView* view() const;

private:
    void windowWillClose(QWidget* window);

    Dependencies d_;
    QPointer<QWidget> window_;
    QPointer<AnalyticsView> view_;
};
