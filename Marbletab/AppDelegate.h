#pragma once

#include "Chordwell/GlobalHotkeyBinder.h"
#include "Marbletab/Models/GlobalHotkeyAction.h"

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
    chordwell::GlobalHotkeyBinder<GlobalHotkeyAction>* hotkeyBinder() const { return hotkeyBinder_.get(); }

    // Builds the global hot key from the stored (or default) shortcut and registers it.
    void setupHotKey();

    // Opens the store and starts capturing: history, Saved group, poll, volumes, retention.
    void startCapture();
    // One-shot: files every pinned item under the Saved group.
    static void migratePinnedToSavedIfNeeded();
    // Arms or defers the retention sweep once, from whether any history exists.
    static void migrateHistoryCleanupIfNeeded();

private:
    void createStatusItem();

    std::unique_ptr<QMenu> statusMenu_;
    std::unique_ptr<QSystemTrayIcon> statusItem_;
    std::unique_ptr<chordwell::ShortcutStore<GlobalHotkeyAction>> hotkeyStore_;
    std::unique_ptr<chordwell::GlobalHotkeyBinder<GlobalHotkeyAction>> hotkeyBinder_;
};
