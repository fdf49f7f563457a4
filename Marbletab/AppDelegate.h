#pragma once

#include <QObject>

#include <memory>

class QMenu;
class QSystemTrayIcon;

// Sets the application up once the event loop is about to start: for now, the status item.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    void applicationDidFinishLaunching();

    QSystemTrayIcon* statusItem() const { return statusItem_.get(); }

private:
    void createStatusItem();

    std::unique_ptr<QMenu> statusMenu_;
    std::unique_ptr<QSystemTrayIcon> statusItem_;
};
