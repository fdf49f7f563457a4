/*
 * Makes the program start at login by writing, reading and removing one desktop entry in the
 * autostart folder. The file is the only record: status() parses it afresh on each call, so edits
 * made by others count at once. registerItem() writes the program path through execValue(), and
 * status() takes it back out with programOf(), so a change to the quoting in one needs the
 * matching change in the other.
 */
#include "Platform/LoginItemService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const QString kEntryName = QStringLiteral("com.marbletab.app.desktop");
// An autostart entry is a few hundred bytes; anything far larger is not ours.
constexpr qint64 kMaxEntryBytes = 64 * 1024;

// Reads a small regular file without waiting on it (a FIFO in its place would block).
std::optional<QByteArray> readSmallRegularFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    // Checks the opened descriptor and not the path, so the file examined is the one that is read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxEntryBytes) {
        ::close(fd);
        return std::nullopt;
    }
    QFile file;
    // From here the QFile closes the descriptor; when opening fails it is still ours to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    // The cap holds even if the file has grown since its size was checked.
    return file.read(kMaxEntryBytes);
}

// The Desktop Entry string escapes: \s \n \t \r \\.
QString unescapeString(const QString& value)
{
    QString result;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A lone backslash at the end has nothing to escape and is kept.
        if (c != u'\\' || i + 1 == value.size()) {
            result += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's': result += u' '; break;
        case 'n': result += u'\n'; break;
        case 't': result += u'\t'; break;
        case 'r': result += u'\r'; break;
        default: result += next; break; // "\\" and anything unknown
        }
    }
    return result;
}

} // namespace

LoginItemService::Dependencies LoginItemService::Dependencies::live()
{
    return {QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart"),
            QCoreApplication::applicationFilePath()};
}

LoginItemService& LoginItemService::shared()
{
    // Never deleted, so the reference stays valid until the process ends.
    static auto* service = new LoginItemService(Dependencies::live());
    return *service;
}

LoginItemService::LoginItemService(Dependencies dependencies)
    : d_(std::move(dependencies))
{
}

QString LoginItemService::entryPath() const
{
    return QDir(d_.autostartDirectory).filePath(kEntryName);
}

// Enabled means that the entry names this very executable path; an entry for a copy elsewhere
// counts as not registered.
LoginItemService::Status LoginItemService::status() const
{
    const std::optional<QByteArray> bytes = readSmallRegularFile(entryPath());
    if (!bytes)
        return Status::notRegistered;
    bool inEntry = false;
    bool startsUs = false;
    for (const QByteArray& rawLine : bytes->split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(u'[')) {
            // Other groups of the file may have an Exec key of their own, so keys count only under
            // this header.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inEntry || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("Hidden") && value == QLatin1String("true"))
            return Status::notRegistered;
        if (key == QLatin1String("X-GNOME-Autostart-enabled") && value == QLatin1String("false"))
            return Status::notRegistered;
        // Not returned at once, because a later line can still switch the entry off. With several
        // Exec lines the last decides, and a value without a closing quote compares unequal.
        if (key == QLatin1String("Exec"))
            startsUs = programOf(value) == d_.executablePath;
    }
    return startsUs ? Status::enabled : Status::notRegistered;
}

// Returns nullopt on success and otherwise the error text.
std::optional<QString> LoginItemService::registerItem()
{
    if (!QDir().mkpath(d_.autostartDirectory))
        return QStringLiteral("Cannot create the folder %1").arg(d_.autostartDirectory);
    // Writes to a temporary file that commit() renames into place, so a failure leaves an earlier
    // entry untouched.
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    const QByteArray text = entryText(d_.executablePath);
    if (file.write(text) != text.size() || !file.commit()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    return std::nullopt;
}

std::optional<QString> LoginItemService::unregisterItem()
{
    QFile file(entryPath());
    // exists() follows links and reports a dangling one as missing; the second test lets such a
    // link be removed too. With nothing there, the call succeeds.
    if (!file.exists() && !QFileInfo(entryPath()).isSymLink())
        return std::nullopt;
    if (!file.remove())
        return file.errorString();
    return std::nullopt;
}

// Applies two layers in turn, first the quoting of Exec and then the string escapes. The path
// /opt/a$b becomes "/opt/a\$b" with its quotes, then "/opt/a\\$b". A percent sign is doubled,
// since a single one would start a field code.
QString LoginItemService::execValue(const QString& program)
{
    QString quoted;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    quoted = u'"' + quoted + u'"';
    // The string escapes come last: the quoting's backslashes are escaped again.
    QString escaped;
    for (const QChar c : quoted) {
        switch (c.unicode()) {
        case '\\': escaped += QStringLiteral("\\\\"); break;
        case '\n': escaped += QStringLiteral("\\n"); break;
        case '\t': escaped += QStringLiteral("\\t"); break;
        case '\r': escaped += QStringLiteral("\\r"); break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

// Undoes execValue() from the outside in: "/opt/a\\$b" loses its string escapes to give
// "/opt/a\$b", and the loop then yields /opt/a$b. Arguments after the program are ignored.
std::optional<QString> LoginItemService::programOf(const QString& execValue)
{
    const QString command = unescapeString(execValue);
    if (command.isEmpty())
        return std::nullopt;
    QString program;
    // Unquoted, the program ends at the first space.
    if (command.front() != u'"') {
        program = command.section(u' ', 0, 0);
        return program.replace(QStringLiteral("%%"), QStringLiteral("%"));
    }
    for (qsizetype i = 1; i < command.size(); ++i) {
        const QChar c = command.at(i);
        if (c == u'"')
            return program.replace(QStringLiteral("%%"), QStringLiteral("%"));
        // Takes the escaped character along with its backslash, so an escaped quote does not end
        // the program.
        if (c == u'\\' && i + 1 < command.size())
            program += command.at(++i);
        else
            program += c;
    }
    return std::nullopt; // no closing quote
}

QByteArray LoginItemService::entryText(const QString& program)
{
    // The path goes in with a single arg() call, so percent signs in it are not taken for further
    // placeholders.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Tovan\n"
                          "Comment=Clipboard history at your cursor\n"
                          "Exec=%1\n"
                          "Icon=com.marbletab.app\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execValue(program))
        .toUtf8();
}

} // namespace platform
