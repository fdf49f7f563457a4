#pragma once

#include <QString>
#include <QUuid>

#include <variant>

class ClipboardItem;

// One element of the paste queue: a history item by id (looked up when pasted, so it pastes
// the item as it is then) or a text fragment, with a preview made once at creation.
struct QueueEntry {
    struct Item {
        QUuid id;
        friend bool operator==(const Item&, const Item&) = default;
    };
    using Payload = std::variant<Item, QString>;

    QUuid id = QUuid::createUuid();
    Payload payload;
    QString preview;

    const QUuid* itemID() const
    {
        const Item* item = std::get_if<Item>(&payload);
        return item ? &item->id : nullptr;
    }
    const QString* text() const { return std::get_if<QString>(&payload); }

    // The first 60 characters of the item's content, else its type label in brackets.
    static QString previewFor(const ClipboardItem& item);
    // The first 60 characters of a fragment.
    static QString previewFor(const QString& fragment);

    // Identity only: the payload and preview take no part.
    friend bool operator==(const QueueEntry& a, const QueueEntry& b) { return a.id == b.id; }

    static constexpr int kPreviewLength = 60;
};
