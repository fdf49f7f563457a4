/*
 * Lays out the About tab as one column and connects its buttons to the functions in Dependencies.
 * The constructor builds the widgets once; later changes go through refreshSymbols(), which
 * redraws the feature symbols when the theme changes, and refreshUpdates(), which sets the state
 * of the update button when the updater reports a change. The ids that anchors() lists are the
 * same strings the constructor passes to SettingsHighlight::attach(), so the two must be edited
 * together.
 */
#include "Marbletab/Views/Settings/AboutView.h"

#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Themes/TovanAppIcon.h"
#include "Marbletab/Views/Common/TextStyle.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Settings/AboutWebLink.h"
#include "Marbletab/Views/Settings/SettingsHighlight.h"
#include "Marbletab/Views/Sheets/SheetWidgets.h"
#include "Platform/IconTheme.h"

#include <QDesktopServices>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The feature rows' symbol labels carry their symbol's name, to be tinted again with the theme.
const char* const kSymbolProperty = "tovanFeatureSymbol";

// Puts the widget between two equal stretches and makes the new row its parent, so the row owns it
// from here on. The app icon is created without being handed a parent and gets its owner this way.
QWidget* centered(QWidget* widget, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    widget->setParent(row);
    layout->addWidget(widget);
    layout->addStretch(1);
    return row;
}

// A line across the tab, 40 points in from each side.
QWidget* insetDivider(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(40, 0, 40, 0);
    QWidget* line = SheetWidgets::divider(row);
    SheetWidgets::setDividerColor(line, row->palette().color(QPalette::Mid));
    layout->addWidget(line);
    return row;
}

// One line of the feature list: a symbol in the accent colour, then the text.
QWidget* featureRow(const QString& symbol, const QString& text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(row);
    // The same width for each symbol makes the texts start at the same place.
    icon->setFixedWidth(20);
    // No pixmap is set here. refreshSymbols() finds the label by this property and draws it, so
    // the first drawing and each later tint share one path.
    icon->setProperty(kSymbolProperty, symbol);
    auto* label = new QLabel(text, row);
    label->setFont(textStyleFont(TextStyle::callout));
    layout->addWidget(icon);
    layout->addWidget(label);
    layout->addStretch(1);
    return row;
}

QPushButton* button(const QString& title, const QString& symbol, QWidget* parent)
{
    auto* b = new QPushButton(platform::IconTheme::icon(symbol), title, parent);
    // Inside a dialog Qt makes push buttons auto-default, so Enter would press whichever has the
    // focus. Turning that off leaves Enter to the button marked with setDefault().
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Fills in the version info and the browser call only. The help, welcome and updater functions
// stay empty for the caller to set, and a button whose function is empty is disabled.
AboutView::Dependencies AboutView::Dependencies::live()
{
    Dependencies d;
    d.info = AboutInfo::current();
    d.openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return d;
}

// Lists the ids in the order the entries appear on the tab, leaving out buttons that have no
// function. With only openHelp set, the result is about.openHelp, about.support, about.privacy.
QStringList AboutView::anchors(const Dependencies& dependencies)
{
    QStringList ids;
    if (dependencies.openHelp)
        ids << QStringLiteral("about.openHelp");
    if (dependencies.showWelcome)
        ids << QStringLiteral("about.showWelcome");
    if (dependencies.checkForUpdates)
        ids << QStringLiteral("about.checkForUpdates");
    return ids << QStringLiteral("about.support") << QStringLiteral("about.privacy");
}

AboutView::AboutView(Dependencies dependencies, SettingsRouter& router, QWidget* parent)
    : QWidget(parent)
    , d_(std::move(dependencies))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);
    SettingsHighlight::makeHost(this);

    auto* icon = new TovanAppIcon(68);
    auto* shadow = new QGraphicsDropShadowEffect(icon);
    // Black at alpha 56 of 255, about 22 percent opaque.
    shadow->setColor(QColor(0, 0, 0, 56));
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 3);
    // The widget takes ownership of the effect.
    icon->setGraphicsEffect(shadow);
    layout->addWidget(centered(icon, this));

    auto* name = new QLabel(QStringLiteral("Tovan"), this);
    QFont nameFont = textStyleFont(TextStyle::title2);
    nameFont.setBold(true);
    name->setFont(nameFont);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);

    auto* version = new QLabel(d_.info.versionText(), this);
    version->setFont(textStyleFont(TextStyle::subheadline));
    version->setAlignment(Qt::AlignCenter);
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SheetWidgets::makeSecondary(version);
    layout->addWidget(version);

    auto* tagline = new QLabel(QStringLiteral("A powerful clipboard manager for Linux"), this);
    tagline->setFont(textStyleFont(TextStyle::body));
    tagline->setAlignment(Qt::AlignCenter);
    tagline->setWordWrap(true);
    layout->addWidget(tagline);

    layout->addWidget(insetDivider(this));

    auto* features = new QWidget(this);
    auto* featureLayout = new QVBoxLayout(features);
    featureLayout->setContentsMargins(0, 0, 0, 0);
    featureLayout->setSpacing(4);
    auto* heading = SheetWidgets::title(QStringLiteral("Features:"), features);
    heading->setAlignment(Qt::AlignCenter);
    featureLayout->addWidget(heading);
    featureLayout->addSpacing(4);
    featureLayout->addWidget(featureRow(QStringLiteral("clock.arrow.circlepath"),
                                        QStringLiteral("Searchable clipboard history"), features));
    featureLayout->addWidget(featureRow(QStringLiteral("magnifyingglass"), QStringLiteral("Instant search"), features));
    featureLayout->addWidget(featureRow(QStringLiteral("brain"), QStringLiteral("Intelligent categorization"), features));
    featureLayout->addWidget(featureRow(QStringLiteral("shield"), QStringLiteral("Privacy protection"), features));
    // The list is centred as a block, while the stretch at the end of each row keeps the symbols
    // in one column at its left.
    layout->addWidget(centered(features, this));

    help_ = button(QStringLiteral("Open Help"), QStringLiteral("questionmark.circle"), this);
    help_->setDefault(true);
    welcome_ = button(QStringLiteral("Show Welcome"), QStringLiteral("sparkles"), this);
    updates_ = button(QStringLiteral("Check for Updates…"), QStringLiteral("arrow.triangle.2.circlepath"), this);
    // The table points at the members of d_ instead of copying them, and the click handlers keep
    // those pointers. They stay valid because d_ is a member of this view and is not moved after
    // construction.
    const std::pair<QPushButton*, std::function<void()>*> actions[] = {
        {help_, &d_.openHelp}, {welcome_, &d_.showWelcome}, {updates_, &d_.checkForUpdates}};
    for (const auto& [b, action] : actions) {
        // An empty function converts to false, so the button stays visible but greyed out. For
        // updates_ this is provisional: refreshUpdates() sets its final state at the end of the
        // constructor.
        b->setEnabled(bool(*action));
        connect(b, &QPushButton::clicked, this, [action] {
            if (*action)
                (*action)();
        });
        layout->addWidget(centered(b, this));
    }
    SettingsHighlight::attach(help_, QStringLiteral("about.openHelp"), router);
    SettingsHighlight::attach(welcome_, QStringLiteral("about.showWelcome"), router);
    SettingsHighlight::attach(updates_, QStringLiteral("about.checkForUpdates"), router);

    auto* links = new QWidget(this);
    auto* linkLayout = new QHBoxLayout(links);
    linkLayout->setContentsMargins(0, 0, 0, 0);
    linkLayout->setSpacing(16);
    // The explicit tuple gives the list its element type, which lets the second entry be plain
    // braces. Each path is relative to AboutWebLink::baseAddress().
    for (const auto& [title, path, anchor] :
         {std::tuple{"Support", "support.html", "about.support"}, {"Privacy Policy", "privacy.html", "about.privacy"}}) {
        auto* link = new AboutWebLink(QString::fromUtf8(title), QString::fromUtf8(path), d_.openURL, links);
        linkLayout->addWidget(link);
        SettingsHighlight::attach(link, QString::fromUtf8(anchor), router);
    }
    layout->addWidget(centered(links, this));
    layout->addWidget(insetDivider(this));
    // Takes up the spare height, so the content stays at the top of a tall window.
    layout->addStretch(1);

    // The view is passed as the receiver, whose lifetime limits the callbacks. The observer
    // reports later changes, so the direct call below is still needed for the first state.
    if (d_.observeUpdater)
        d_.observeUpdater(this, [this] { refreshUpdates(); });
    refreshUpdates();
    // Has to come after the feature rows are in the widget tree, because it finds their labels by
    // searching it.
    refreshSymbols();
}

// The theme event is handled in addition to the normal work: it still goes on to QWidget, as do
// all other events.
bool AboutView::event(QEvent* event)
{
    if (event->type() == ThemedContainer::themeChangeEvent())
        refreshSymbols();
    return QWidget::event(event);
}

void AboutView::refreshSymbols()
{
    const QColor accent = ThemedContainer::theme(this).accent.resolved();
    // The symbols are as tall as a line of the text beside them, so they follow the callout font's
    // size.
    const int side = QFontMetrics(textStyleFont(TextStyle::callout)).height();
    // The search is recursive and also returns labels such as the name and version. They lack the
    // property, which then reads as an empty string, and are skipped.
    for (QLabel* icon : findChildren<QLabel*>()) {
        const QString symbol = icon->property(kSymbolProperty).toString();
        if (!symbol.isEmpty())
            icon->setPixmap(SymbolImage::tinted(symbol, QSize(side, side), accent, devicePixelRatioF()));
    }
}

void AboutView::refreshUpdates()
{
    // The order matters: calling an empty std::function throws, so canCheckForUpdates is tested
    // before it is called. If it is missing, the button stays disabled even when checkForUpdates
    // is set.
    updates_->setEnabled(d_.checkForUpdates && d_.canCheckForUpdates && d_.canCheckForUpdates());
}
