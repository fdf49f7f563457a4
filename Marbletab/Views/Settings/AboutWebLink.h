#pragma once

#include <QPushButton>
#include <QUrl>

#include <functional>

// A link to a page of Tovan's web site, drawn as link text at its natural width. The address is
// the site's base address with the page's path appended; only an https address under that base
// is ever opened. Hovering shows the address.
class AboutWebLink : public QPushButton {
    Q_OBJECT
public:
    // The site every link lives under.
    static const QString& baseAddress();
    // The page's address, or an empty URL when it does not form an https address under the base.
    static QUrl address(const QString& path);

    // `open` shows an address in the default browser.
    AboutWebLink(const QString& title, const QString& path, std::function<void(const QUrl&)> open,
                 QWidget* parent = nullptr);

    const QUrl& url() const { return url_; }
    void openLink();

protected:
    bool event(QEvent* event) override;

private:
    void refreshColor();

    QUrl url_;
    std::function<void(const QUrl&)> open_;
};
