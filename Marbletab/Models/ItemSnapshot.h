#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class ClipboardItem;

// What a smart-list condition reads of a history item, copied out of the item so that conditions
// can be tested on any thread while the item itself stays with the main thread. The content is
// kept a second time in canonical composition, the form "contains" compares, so that a text is
// normalised once however many counts read it.
class ItemSnapshot {
public:
    // Reads the item; main thread.
    explicit ItemSnapshot(const ClipboardItem& item);

    // The same readers as ClipboardItem's, for the conditions.
    const QString& content() const { return content_; }
    const QString& contentTypeRaw() const { return contentTypeRaw_; }
    const std::optional<QString>& sourceApp() const { return sourceApp_; }
    const QStringList& tags() const { return tags_; }
    bool isPinned() const { return isPinned_; }
    const QDateTime& timestamp() const { return timestamp_; }
    // nfc(content()); shares the content's text when that is already composed.
    const QString& normalizedContent() const { return normalizedContent_; }

private:
    QString content_;
    QString normalizedContent_;
    QString contentTypeRaw_;
    std::optional<QString> sourceApp_;
    QStringList tags_;
    QDateTime timestamp_;
    bool isPinned_;
};
