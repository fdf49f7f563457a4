/*
 * Turns trouble with the settings file into notices sent through the callback given at
 * construction. Failed and refused writes arrive as signals from the settings object, while an
 * unreadable file is looked up only when reportUnreadableFile() is called. Each of the three cases
 * has its own flag, so one never silences another.
 */
#include "Marbletab/App/SettingsFileNotices.h"

#include "Platform/UserDefaults.h"

SettingsFileNotices::SettingsFileNotices(platform::UserDefaults& settings, Post post, QObject* parent)
    : QObject(parent), settings_(settings), post_(std::move(post))
{
    connect(&settings_, &platform::UserDefaults::writeFailed, this, [this](const QString& error) {
        // The flag is set before posting, so a failure signalled while the notice goes out adds no
        // second one; later errors are dropped even if their text differs.
        if (std::exchange(toldWriteFailed_, true))
            return;
        post_(writeFailedTitle(), writeFailedBody(error));
    });
    connect(&settings_, &platform::UserDefaults::writeRefused, this, [this] {
        if (std::exchange(toldWriteRefused_, true))
            return;
        post_(writeRefusedTitle(), writeRefusedBody());
    });
}

void SettingsFileNotices::reportUnreadableFile()
{
    const std::optional<QString> kept = settings_.lastQuarantinedFile();
    // With no kept file the flag stays false, so a later call can still report one.
    if (!kept || std::exchange(toldUnreadable_, true))
        return;
    post_(unreadableTitle(), unreadableBody(*kept));
}

QString SettingsFileNotices::unreadableTitle()
{
    return QStringLiteral("Tovan couldn’t read your settings");
}

QString SettingsFileNotices::unreadableBody(const QString& keptFile)
{
    return QStringLiteral("Tovan started with its default settings. The unreadable settings file was kept as %1.")
        .arg(keptFile);
}

QString SettingsFileNotices::writeFailedTitle()
{
    return QStringLiteral("Tovan couldn’t save your settings");
}

QString SettingsFileNotices::writeFailedBody(const QString& error)
{
    // Chaining a second arg() here would also replace a %1 that came in with the error text.
    return QStringLiteral("The settings file could not be written (%1), so it keeps its previous contents. Changes "
                          "you make now last until Tovan quits; free up disk space to keep them.")
        .arg(error);
}

QString SettingsFileNotices::writeRefusedTitle()
{
    return QStringLiteral("Tovan didn’t save a change to its settings");
}

QString SettingsFileNotices::writeRefusedBody()
{
    return QStringLiteral("With it, the settings file would have been too large to read at the next start, so the "
                          "file keeps its previous contents. Your other settings are saved as usual.");
}
