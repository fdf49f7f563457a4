#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace platform {

// The settings domain "com.marbletab.app": one typed JSON document on disk.
//
// Values keep their types: Booleans, integers (qint64), doubles, strings, arrays (QVariantList)
// and dictionaries (QVariantMap) map to the JSON types; bytes (QByteArray) and dates (QDateTime)
// are stored as tagged objects {"$bytes": base64} and {"$date": ISO-8601 UTC}. Every change is
// written at once, atomically, with mode 0600; a write that fails (a full disk) leaves the file as
// it was, and the change holds in memory until a later write succeeds. A change that would make
// the file one the next load refuses (past maxFileBytes or maxNesting) is not made at all: the
// file and the value stay as they were. A missing file is an empty domain; an unreadable,
// corrupt, oversized or too deeply nested one is moved aside (never overwritten) and the domain
// starts empty.
class UserDefaults : public QObject {
    Q_OBJECT
public:
    // The user's domain at Paths::settingsFile(), created on first use.
    static UserDefaults& standard();

    // A domain on any file; tests use one in a temporary folder.
    explicit UserDefaults(QString filePath, QObject* parent = nullptr);

    QString filePath() const { return filePath_; }

    bool contains(const QString& key) const;
    // The stored value with its type, or an invalid QVariant when absent.
    QVariant object(const QString& key) const;
    QStringList keys() const;

    // Typed reads: a value of another type counts as absent and gives false / 0 / 0.0. Numbers
    // are numbers whether written with a fraction or not (integer() truncates).
    bool boolValue(const QString& key) const;
    qint64 integer(const QString& key) const;
    double doubleValue(const QString& key) const;
    // Exact-type reads: nullopt when absent or of another type.
    std::optional<bool> storedBool(const QString& key) const;
    std::optional<QString> string(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;
    std::optional<QStringList> stringArray(const QString& key) const;

    // Stores a value (bool, integer, double, QString, QByteArray, QDateTime, QVariantList,
    // QStringList, QVariantMap). An invalid QVariant removes the key.
    void set(const QString& key, const QVariant& value);
    void removeObject(const QString& key);

    // Re-reads the file (for tests and for edits made by another process).
    void reload();

    // Bounds of a readable file: settings are small, and a file past these is taken as damaged
    // rather than read for seconds or until the stack runs out.
    static constexpr qint64 maxFileBytes = 4 * 1024 * 1024;
    static constexpr int maxNesting = 64;

    // Path of the file a corrupt domain was moved to, if that happened at the last load.
    std::optional<QString> lastQuarantinedFile() const { return quarantined_; }

Q_SIGNALS:
    void valueChanged(const QString& key);
    // A change could not be written; `error` says why. The file keeps its previous contents.
    void writeFailed(const QString& error);
    // A change to `key` was refused: with it the file would be too large or too deeply nested to
    // load. The file and the key keep their previous contents.
    void writeRefused(const QString& key);

private:
    enum class SaveResult { saved, failed, refused };
    void load();
    SaveResult save();

    QString filePath_;
    QVariantMap values_;
    std::optional<QString> quarantined_;
};

} // namespace platform
