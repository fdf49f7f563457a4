/*
 * A flat button that looks like a link and opens one page of the site. The constructor runs the
 * path through address() once and keeps the result; a click goes to openLink(), which passes it to
 * the given function, or does nothing when the address was refused or no function was given.
 */
#include "Marbletab/Views/Settings/AboutWebLink.h"

#include "Marbletab/Views/Common/ThemedContainer.h"

#include <QEvent>

const QString& AboutWebLink::baseAddress()
{
    static const QString base = QStringLiteral("https://tovan.app/");
    return base;
}

QUrl AboutWebLink::address(const QString& path)
{
    // Strict mode makes a malformed address invalid instead of repairing it.
    const QUrl url(baseAddress() + path, QUrl::StrictMode);
    // The prefix test compares text only, so a path like "a/../../b" would pass it; hence the
    // separate test for "..".
    const bool underBase = url.isValid() && url.scheme() == QLatin1String("https") &&
                           url.toString().startsWith(baseAddress()) && !path.contains(QLatin1String(".."));
    return underBase ? url : QUrl();
}

AboutWebLink::AboutWebLink(const QString& title, const QString& path, std::function<void(const QUrl&)> open,
                           QWidget* parent)
    : QPushButton(title, parent)
    , url_(address(path))
    , open_(std::move(open))
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(title);
    setAccessibleDescription(QStringLiteral("Opens in your default browser"));
    if (url_.isValid())
        setToolTip(url_.toString());
    connect(this, &QPushButton::clicked, this, &AboutWebLink::openLink);
    refreshColor();
}

void AboutWebLink::openLink()
{
    if (url_.isValid() && open_)
        open_(url_);
}

bool AboutWebLink::event(QEvent* event)
{
    if (event->type() == ThemedContainer::themeChangeEvent())
        refreshColor();
    return QPushButton::event(event);
}

void AboutWebLink::refreshColor()
{
    // Starts from the current palette so that the other colours are kept.
    QPalette tinted = palette();
    tinted.setColor(QPalette::ButtonText, ThemedContainer::theme(this).link.resolved());
    setPalette(tinted);
}
