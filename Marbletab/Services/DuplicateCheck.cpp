/*
 * Tells whether a captured text repeats the newest item's. Texts in memory are compared directly;
 * otherwise SHA-256 digests stand in for them, and the last digest is kept so that further checks
 * need not read the content back.
 */
#include "Marbletab/Services/DuplicateCheck.h"

#include <QCryptographicHash>

QByteArray DuplicateCheck::normalizedDigest(const QString& text)
{
    // "e" followed by a combining acute and the single character "é" become the same text here,
    // hence the same digest.
    const QString normalized = text.normalized(QString::NormalizationForm_C);
    return QCryptographicHash::hash(QByteArrayView(reinterpret_cast<const char*>(normalized.utf16()),
                                                   normalized.size() * qsizetype(sizeof(char16_t))),
                                    QCryptographicHash::Sha256);
}

bool DuplicateCheck::sameText(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

QByteArray DuplicateCheck::digest(const ItemPtr& item, const QString* knownContent) const
{
    // An edited item has another revision, so its old digest is not reused.
    if (newest_.item.lock() == item && newest_.revision == item->revision())
        return newest_.digest;
    QByteArray digest = normalizedDigest(knownContent ? *knownContent : item->content());
    remember(item, digest);
    return digest;
}

void DuplicateCheck::remember(const ItemPtr& item, QByteArray digest) const
{
    newest_ = {item, item->revision(), std::move(digest)};
}

bool DuplicateCheck::isSameAsNewest(const ItemPtr& newest, const QString& text) const
{
    if (newest->isContentResident())
        return sameText(newest->content(), text);
    return digest(newest) == normalizedDigest(text);
}
