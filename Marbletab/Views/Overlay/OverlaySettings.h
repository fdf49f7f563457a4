#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class UserDefaults;
}

// The overlay's settings, read from the user's settings with their defaults every time they are
// asked for (the settings window writes the same keys), and the chrome rule that decides which of
// the four chrome elements show.
class OverlaySettings {
public:
    // The four chrome elements, each with its own show setting.
    enum class Chrome { tabs, search, filterBar, toolbar };

    explicit OverlaySettings(platform::UserDefaults& defaults);

    platform::UserDefaults& defaults() const { return defaults_; }
    // The keys whose change re-renders the open overlay: those the settings table marks so.
    static const QStringList& keys();

    // 1 light, 2 dark, anything else follows the system.
    qint64 appearanceRaw() const;
    bool autoPasteOnEnter() const;
    bool singleClickToPaste() const;
    void setSingleClickToPaste(bool on);
    bool keepOverlayOpen() const;
    void setKeepOverlayOpen(bool on);
    bool rememberOverlayFilter() const;
    bool allowQuit() const;
    bool stickyHistory() const;
    bool stickySaved() const;
    bool stickyLists() const;
    bool savedOpensLastGroup() const;
    bool listsOpensLastList() const;
    bool showSetting(Chrome element) const;
    // 1 hides every chrome element, 2 shows every one, anything else lets each follow its setting.
    qint64 chromeOverride() const;
    void setChromeOverride(qint64 value);
    bool resetChromeOnReopen() const;

    // Whether an element shows by the settings alone; transient reveals are the caller's.
    bool isChromeVisible(Chrome element) const;
    static bool isChromeVisible(qint64 chromeOverride, bool showSetting);
    // The search field is hidden by the settings (the type-ahead gate).
    bool isSearchHidden() const { return !isChromeVisible(Chrome::search); }

private:
    platform::UserDefaults& defaults_;
};
