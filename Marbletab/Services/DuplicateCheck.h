#pragma once

#include "Marbletab/Models/ClipboardItem.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The duplicate test of a capture against the newest item. A long content is read back only when
// the remembered digest of its normalised form matches. Main thread only, except the statics.
class DuplicateCheck {
public:
    using ItemPtr = std::shared_ptr<ClipboardItem>;

    bool isSameAsNewest(const ItemPtr& newest, const QString& text) const;
    // The digest of the item's normalised content; `knownContent` spares reading it back.
    QByteArray digest(const ItemPtr& item, const QString* knownContent = nullptr) const;
    // Remembers a digest worked out elsewhere, before the item's text leaves memory.
    void remember(const ItemPtr& item, QByteArray digest) const;

    // Equal for canonically equivalent texts, different otherwise; any thread.
    static QByteArray normalizedDigest(const QString& text);
    static bool sameText(const QString& a, const QString& b);

private:
    struct Remembered {
        std::weak_ptr<ClipboardItem> item;
        quint32 revision = 0;
        QByteArray digest;
    };
    mutable Remembered newest_;
};
