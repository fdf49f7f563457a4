#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class SnippetManager;
namespace platform {
class UserDefaults;
}

// Whether capture may run at all, and which copies the privacy settings keep out: privacy mode,
// the excluded applications, the password and banking filters, the clipboard's own markers.
// Main thread only, except the static filters.
class CapturePrivacy : public QObject {
    Q_OBJECT

public:
    CapturePrivacy(platform::UserDefaults& settings, SnippetManager& snippets,
                   std::function<void(const QString&)> notify, QObject* parent = nullptr);

    bool isPrivacyMode() const { return isPrivacyMode_; }
    // The user's switch. Turning it off while capture is held is the user choosing to capture
    // without the settings that could not be read.
    void setPrivacyMode(bool on);
    bool isCaptureHeld() const { return captureHold_.has_value(); }
    // Holds capture, or lifts the hold, as the readability of the privacy settings asks; false
    // when this capture must not run.
    bool settingsAllowCapture();
    // What of the user's privacy settings cannot be read (worded for the user), or nothing. Tries
    // the rules again when their last read failed.
    std::optional<QString> unreadableSettings();

    bool isExcludedApp(const QString& appName) const;
    bool shouldBlockContent(const QString& text) const;
    bool blocksPasswords() const;
    bool blocksBanking() const;

    static const QSet<QString>& skipPasteboardMarkers();
    static bool shouldSkipForMarkers(const QStringList& types);
    // The same test as shouldBlockContent() under the settings given; any thread.
    static bool blocksContent(const QString& text, bool blockPasswords, bool blockBanking);
    // The words whose presence anywhere in a copied text, in any letter case, blocks it while
    // "blockPasswords" is on.
    static const QStringList& passwordKeywords();

Q_SIGNALS:
    void willChange();
    void privacyModeChanged(bool on);

private:
    void applyPrivacyMode(bool on);

    platform::UserDefaults& settings_;
    SnippetManager& snippets_;
    std::function<void(const QString&)> notify_;
    bool isPrivacyMode_ = false;
    // Why capture is held (the message the user got), while it is.
    std::optional<QString> captureHold_;
    // The user turned capture back on over unreadable settings; cleared once they read again.
    bool captureHoldOverridden_ = false;
};
