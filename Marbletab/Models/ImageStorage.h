#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>

// Which file extensions count as images, and the conversion of captured image bytes to PNG.
class ImageStorage {
public:
    // Lower-case extensions without the dot; callers lower-case before asking.
    static const QSet<QString>& imageExtensions();

    // The first image of the bytes (any format Qt can read) as PNG, or nothing when the bytes do
    // not decode or the PNG cannot be written. A PNG that decodes comes back as it was, not
    // re-encoded. Logs under "ImageStorage". Any thread.
    static std::optional<QByteArray> pngData(const QByteArray& data);
};
