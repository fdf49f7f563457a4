#pragma once

#include "Marbletab/Views/Settings/KeyboardShortcutRow.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QPushButton;
class SettingsRouter;

namespace chordwell {
class ShortcutCaptionLabel;
class ShortcutRecorder;
} // namespace chordwell

namespace platform {
class UserDefaults;
}

// The Keyboard tab: the global hot key that summons the overlay with its caption and the
// "Auto-paste on Enter" switch; one row per rebindable overlay action by category; resetting every
// overlay shortcut; and the fixed keys of the overlay. Every change goes through the app's two
// binders; before the app has made them the tab shows the global hot key read-only.
class KeyboardSettingsView : public QWidget {
    Q_OBJECT
public:
    using GlobalBinder = KeyboardShortcutRow::GlobalBinder;
    using LocalBinder = KeyboardShortcutRow::LocalBinder;

    struct Dependencies {
        platform::UserDefaults* settings = nullptr;
        // The app's binders; nullptr (or an empty entry) while they do not exist.
        std::function<GlobalBinder*()> hotkeyBinder;
        std::function<LocalBinder*()> localShortcutBinder;
        // Reserves the stored global combination in the overlay's binder.
        std::function<void()> syncReservedGlobalHotkey;
        static Dependencies live();
    };

    // The local sections, in order.
    static const QStringList& categoryOrder();
    // The overlay actions of a category, in their set's order.
    static std::vector<TovanShortcutAction> actions(const QString& category);

    KeyboardSettingsView(Dependencies dependencies, SettingsRouter& router, QWidget* parent = nullptr);
    ~KeyboardSettingsView() override;

    // The anchors of the controls this tab shows.
    static QStringList anchors(const Dependencies& dependencies);

    // The global hot key's recorder; nullptr in the read-only state.
    chordwell::ShortcutRecorder* globalRecorder() const { return globalRecorder_; }
    chordwell::ShortcutCaptionLabel* globalCaption() const { return globalCaption_; }
    QCheckBox* autoPasteToggle() const { return autoPaste_; }
    QPushButton* resetAllButton() const { return resetAll_; }
    const std::vector<KeyboardShortcutRow*>& rows() const { return rows_; }
    KeyboardShortcutRow* row(TovanShortcutAction action) const;

protected:
    bool event(QEvent* event) override;

private:
    QWidget* makeGlobalSection();
    QWidget* makeFixedKeysSection();
    void globalRecordingChanged(bool recording);
    void refreshGlobal();
    void refreshAutoPaste();
    // Enabled only while resetting would change something.
    void refreshResetAll();

    Dependencies d_;
    SettingsRouter& router_;
    QPointer<GlobalBinder> globalBinder_;
    QPointer<LocalBinder> localBinder_;
    chordwell::ShortcutRecorder* globalRecorder_ = nullptr;
    chordwell::ShortcutCaptionLabel* globalCaption_ = nullptr;
    std::optional<chordwell::CustomKeyboardShortcut> globalCandidate_;
    bool globalRecording_ = false;
    QCheckBox* autoPaste_ = nullptr;
    QPushButton* resetAll_ = nullptr;
    std::vector<KeyboardShortcutRow*> rows_;
};
