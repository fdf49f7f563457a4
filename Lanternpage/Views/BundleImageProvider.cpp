#include "Lanternpage/Views/BundleImageProvider.h"

#include "Lanternpage/Model/HelpBundle.h"

namespace lanternpage {

namespace {

// A help folder URL as a path Qt's file classes read ("qrc:/help/" → ":/help").
QString folderPath(const QUrl& base)
{
    if (base.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + base.path();
    if (base.isLocalFile())
        return base.toLocalFile();
    return {};
}

} // namespace

BundleImageProvider::BundleImageProvider(std::optional<QUrl> baseURL)
    : baseURL_(std::move(baseURL))
{
}

bool BundleImageProvider::isRemote(const QUrl& url)
{
    return url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

std::optional<QImage> BundleImageProvider::localImage(const QUrl& url, const std::optional<QUrl>& baseURL)
{
    if (url.isEmpty() || url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        return std::nullopt;
    // A file URL too is taken by its name in the help folder, never from wherever it points.
    const QString name = url.fileName();
    if (!HelpBundle::isPlainFileName(name) || !baseURL)
        return std::nullopt;
    const QString folder = folderPath(*baseURL);
    if (folder.isEmpty())
        return std::nullopt;
    QImage image(folder + (folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + name);
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace lanternpage
