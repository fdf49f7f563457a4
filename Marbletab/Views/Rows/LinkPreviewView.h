#pragma once

#include "Marbletab/Models/LinkMetadata.h"
#include "Marbletab/Views/Rows/RowLayout.h"

#include <QPalette>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class LinkPreviewManager;
class Theme;

// The card under a link item's text: a loading strip until the preview service answers, then
// the preview card (site, title, open button) when a record came back, else a plain strip with
// the link text. It is a small value the row keeps per item and lays out for a width; the
// history row's delegate draws it with the row.
class LinkPreviewView {
public:
    enum class Face { loading, preview, fallback };

    explicit LinkPreviewView(QString url = {});

    const QString& url() const { return url_; }
    bool isLoading() const { return isLoading_; }
    const std::optional<LinkMetadata>& metadata() const { return metadata_; }
    Face face() const;

    // Asks the service for the card's URL; `apply` always runs later on the main thread (also
    // for an answer that came at once) with the record or no value, and the owner passes it to
    // setResult().
    static void loadMetadata(LinkPreviewManager& manager, const QString& url,
                             std::function<void(std::optional<LinkMetadata>)> apply);
    // The answer: a record shows the preview card, no value the fallback strip.
    void setResult(std::optional<LinkMetadata> metadata);

    // The preview card's header text: the record's site name, else the URL's host, else "Link".
    QString siteText() const;

    // The card's parts for a width, at the origin; the card is as tall as its content.
    RowLayout layout(qreal width, const Theme& theme, bool dark, const QPalette& palette) const;

    // Opens a link with the desktop's handler; false when it was not opened.
    using Opener = std::function<bool(const QUrl&)>;
    static Opener liveOpener();
    // The open button: only http, https and mailto addresses are handed to the desktop.
    static bool isOpenable(const QUrl& url);
    static bool open(const QString& url, const Opener& opener);

private:
    QString url_;
    std::optional<LinkMetadata> metadata_;
    bool isLoading_ = true;
};
