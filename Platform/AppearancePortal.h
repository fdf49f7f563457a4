#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace platform {

// The desktop's light/dark preference as the XDG desktop portal publishes it
// ("org.freedesktop.appearance" "color-scheme").
enum class DesktopColorScheme { noPreference = 0, preferDark = 1, preferLight = 2 };

// Reads the portal's colour scheme without blocking and follows its SettingChanged signal.
// With no portal (or no session bus) the scheme stays unknown and nothing is emitted.
class AppearancePortal : public QObject {
    Q_OBJECT
public:
    // On the session bus.
    explicit AppearancePortal(QObject* parent = nullptr);
    // On the already connected bus registered under `connectionName` (tests use a private bus).
    AppearancePortal(const QString& connectionName, QObject* parent);
    ~AppearancePortal() override;

    // nullopt until the portal has answered, or when there is none.
    std::optional<DesktopColorScheme> colorScheme() const { return scheme_; }

    // Asks the portal again; colorSchemeChanged() follows when the answer differs.
    void refresh();

Q_SIGNALS:
    void colorSchemeChanged();

private:
    class Watcher;
    void update(std::optional<DesktopColorScheme> scheme);

    std::unique_ptr<Watcher> watcher_;
    std::optional<DesktopColorScheme> scheme_;
};

} // namespace platform
