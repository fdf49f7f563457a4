#pragma once

#include <QString>

#include <optional>

namespace platform {

// Launch at login through an XDG autostart entry, "$XDG_CONFIG_HOME/autostart/com.marbletab.app.desktop".
// The entry is enabled when it is a regular file whose Exec starts this very program and that
// neither hides itself nor turns itself off; anything else there is not ours to remove.
class LoginItemService {
public:
    enum class Status {
        enabled,
        // No entry, or one that is turned off, or that starts another program.
        notRegistered,
    };

    struct Dependencies {
        QString autostartDirectory;
        // The program the entry starts (an absolute path).
        QString executablePath;
        static Dependencies live();
    };

    static LoginItemService& shared();
    explicit LoginItemService(Dependencies dependencies);

    QString entryPath() const;
    Status status() const;
    // Writes the entry atomically; the error's text when it could not be written.
    std::optional<QString> registerItem();
    // Removes the entry; the error's text when it could not be removed.
    std::optional<QString> unregisterItem();

    // The Exec value starting `program`: the path in double quotes with `"`, `` ` ``, `$` and `\`
    // escaped and `%` doubled, then escaped as a Desktop Entry string.
    static QString execValue(const QString& program);
    // The program an Exec value starts (its first argument, unquoted), if it can be read.
    static std::optional<QString> programOf(const QString& execValue);
    // The whole entry for `program`.
    static QByteArray entryText(const QString& program);

private:
    Dependencies d_;
};

} // namespace platform
