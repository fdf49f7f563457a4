#pragma once

#include <QImage>
#include <QUrl>

#include <optional>

namespace lanternpage {

// Where the pictures of a help topic come from: a picture is looked up by its file name in the
// help folder (folder parts of the path are ignored, so nothing outside that folder is read);
// only an https address is fetched from the network. Plain http and every other source show
// nothing.
class BundleImageProvider {
public:
    explicit BundleImageProvider(std::optional<QUrl> baseURL);

    const std::optional<QUrl>& baseURL() const { return baseURL_; }

    // The picture from the help folder, if `url` names one there.
    std::optional<QImage> localImage(const QUrl& url) const { return localImage(url, baseURL_); }
    static std::optional<QImage> localImage(const QUrl& url, const std::optional<QUrl>& baseURL);
    // Whether `url` may be fetched from the network: https only.
    static bool isRemote(const QUrl& url);

private:
    std::optional<QUrl> baseURL_;
};

} // namespace lanternpage
