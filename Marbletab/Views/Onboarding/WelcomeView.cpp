/*
 * Builds the welcome content once, in the constructor, and afterwards updates the same widgets.
 * The make helpers create the sections and store the labels and buttons that change later;
 * render() fills in their texts and ends in applyTheme(), which sets the colours and icons. A
 * change of trust, shortcut or paste setting leads to render(), a theme change to applyTheme()
 * alone. Showing the view or activating the application asks for trust again, and hiding it stops
 * the poll. Get Started, by button or by Return, records completion and then calls the close
 * callback.
 */
#include "Marbletab/Views/Onboarding/WelcomeView.h"

#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Themes/TovanAppIcon.h"
#include "Marbletab/Themes/TovanIcon.h"
#include "Marbletab/Views/Common/TextStyle.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Common/AdaptiveGlassButton.h"
#include "Marbletab/Views/Common/FittingScrollArea.h"
#include "Marbletab/Views/Onboarding/WelcomeTexts.h"
#include "Platform/UserDefaults.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Read in render() and compared in the valueChanged handler, so one constant keeps the two in
// step.
const QString kAutoPasteOnEnter = QStringLiteral("autoPasteOnEnter");
// WelcomeWindowController writes this key as a literal when the user closes the window, so a
// change of spelling must be made in both places.
const QString kHasCompletedWelcome = QStringLiteral("hasCompletedWelcome");
const QColor kSuccess = QColor::fromRgbF(0.22f, 0.72f, 0.43f);
constexpr int kPadding = 24;
constexpr int kSpacing = 18;
// Used as the label's width and as the pixmap's size, so the shield fills its column without being
// cut.
constexpr int kGateIconSize = 22;

// Plain text keeps a shortcut containing "<" from being read as markup, and word wrap makes the
// height depend on the width, which sizeHint() has to account for. The label starts without a
// parent; the layout it is added to gives it one.
QLabel* wrappingLabel(TextStyle style)
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(textStyleFont(style));
    return label;
}

// Changes one role in a copy of the palette, so the label's other colours stay as they were.
void setTextColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// Takes the colour by value, so a shared constant such as kSuccess stays opaque.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

// accessibility_ is built from d_ because the argument has been moved from by then. This works
// only while d_ is declared before accessibility_ in the class, since members are initialized in
// declaration order.
WelcomeView::WelcomeView(QString hotkeyDisplay, std::function<void()> onClose, Dependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , hotkeyDisplay_(std::move(hotkeyDisplay))
    , onClose_(std::move(onClose))
    , d_(std::move(dependencies))
    , accessibility_(d_.accessibility)
{
    setObjectName(QStringLiteral("welcomeView"));
    setFixedWidth(fixedWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(kSpacing);
    // On a short screen the steps scroll; the buttons stay in sight below them.
    auto* steps = new QWidget;
    auto* column = new QVBoxLayout(steps);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);
    column->addWidget(makeHeader());
    column->addWidget(makeTrayHint());
    column->addWidget(makeGate());
    divider_ = new QFrame;
    divider_->setFixedHeight(1);
    // Without this the palette colour that applyTheme() gives the divider would not be painted.
    divider_->setAutoFillBackground(true);
    column->addWidget(divider_);
    column->addWidget(makeFirstPaste());
    layout->addWidget(new FittingScrollArea(steps, this));
    layout->addWidget(makeFooter());

    // render() takes no argument and drops the signal's flag; it reads isTrusted(), which
    // AccessibilityCheck updates before it emits.
    connect(&accessibility_, &AccessibilityCheck::trustedChanged, this, &WelcomeView::render);
    if (d_.settings) {
        connect(d_.settings, &platform::UserDefaults::valueChanged, this, [this](const QString& key) {
            if (key == kAutoPasteOnEnter)
                render();
        });
    }
    // The hook is optional; without it, a new shortcut shows up at the next render() that has
    // another cause.
    if (d_.observeHotkey)
        d_.observeHotkey(this, [this] { render(); });
    // The switch may have been changed while another application was in front, so coming back asks
    // again. A hidden view skips this, as showEvent() will ask.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible())
            accessibility_.refresh();
    });
    // Has to follow the make calls: render() uses the widgets they stored without testing for
    // null.
    render();
    applyTheme();
}

QWidget* WelcomeView::makeHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(new TovanAppIcon(56), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    title_ = wrappingLabel(TextStyle::title2);
    QFont titleFont = title_->font();
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    title_->setText(QStringLiteral("Welcome to Tovan"));
    headline_ = wrappingLabel(TextStyle::callout);
    headline_->setObjectName(QStringLiteral("welcomeHeadline"));
    texts->addWidget(title_);
    texts->addWidget(headline_);
    // The stretch of 1 gives the texts the width the icon leaves, and the headline wraps within
    // it.
    row->addLayout(texts, 1);
    return header;
}

QWidget* WelcomeView::makeTrayHint()
{
    auto* hint = new QWidget;
    auto* row = new QHBoxLayout(hint);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    trayIcon_ = new QLabel;
    trayIcon_->setObjectName(QStringLiteral("welcomeTrayIcon"));
    trayIcon_->setFixedSize(40, 28);
    trayIcon_->setAlignment(Qt::AlignCenter);
    // Lets the label paint the strip colour that applyTheme() puts in its palette; a label is
    // otherwise transparent.
    trayIcon_->setAutoFillBackground(true);
    trayHint_ = wrappingLabel(TextStyle::subheadline);
    trayHint_->setObjectName(QStringLiteral("welcomeTrayHint"));
    row->addWidget(trayIcon_, 0, Qt::AlignTop);
    row->addWidget(trayHint_, 1);
    return hint;
}

QWidget* WelcomeView::makeGate()
{
    // Holds the layout and marks the card's place; paintEvent() draws the fill and border at this
    // frame's position.
    gate_ = new QFrame;
    gate_->setObjectName(QStringLiteral("accessibilityGate"));
    auto* row = new QHBoxLayout(gate_);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    gateIcon_ = new QLabel;
    gateIcon_->setFixedWidth(kGateIconSize);
    row->addWidget(gateIcon_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    gateTitle_ = wrappingLabel(TextStyle::headline);
    gateTitle_->setObjectName(QStringLiteral("gateTitle"));
    gateExplanation_ = wrappingLabel(TextStyle::subheadline);
    switchExplanation_ = wrappingLabel(TextStyle::subheadline);
    gateButton_ = new QPushButton(WelcomeTexts::gateButton());
    gateButton_->setObjectName(QStringLiteral("turnOnAccessibility"));
    // A click requests trust and starts the poll. The button stays until a "yes" arrives and
    // trustedChanged() makes render() hide it.
    connect(gateButton_, &QPushButton::clicked, &accessibility_, &AccessibilityCheck::turnOn);
    texts->addWidget(gateTitle_);
    texts->addWidget(gateExplanation_);
    texts->addWidget(switchExplanation_);
    texts->addSpacing(2);
    texts->addWidget(gateButton_, 0, Qt::AlignLeft);
    row->addLayout(texts, 1);
    return gate_;
}

// Returns the text label for the caller to fill. Badge and text also go into the two lists that
// applyTheme() walks, so a new step is coloured without further code.
QLabel* WelcomeView::makeStepRow(QVBoxLayout* into, const QString& number)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* badge = new QLabel(number);
    badge->setFixedSize(22, 22);
    badge->setAlignment(Qt::AlignCenter);
    QFont badgeFont = textStyleFont(TextStyle::caption);
    badgeFont.setBold(true);
    badge->setFont(badgeFont);
    QLabel* text = wrappingLabel(TextStyle::subheadline);
    row->addWidget(badge, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    into->addLayout(row);
    stepNumbers_.append(badge);
    stepTexts_.append(text);
    return text;
}

QWidget* WelcomeView::makeFirstPaste()
{
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    firstPasteHeading_ = wrappingLabel(TextStyle::headline);
    firstPasteHeading_->setText(QStringLiteral("Your first paste"));
    column->addWidget(firstPasteHeading_);
    // The first step depends on no changing fact, so its text is set once here; the other two are
    // kept for render().
    makeStepRow(column, QStringLiteral("1"))->setText(WelcomeTexts::copyStep());
    openStep_ = makeStepRow(column, QStringLiteral("2"));
    commitStep_ = makeStepRow(column, QStringLiteral("3"));
    openStep_->setObjectName(QStringLiteral("welcomeOpenStep"));
    commitStep_->setObjectName(QStringLiteral("welcomeCommitStep"));
    return section;
}

QWidget* WelcomeView::makeFooter()
{
    auto* footer = new QWidget;
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    helpButton_ = new QPushButton(QStringLiteral("More ways to use Tovan"));
    helpButton_->setObjectName(QStringLiteral("welcomeHelp"));
    getStarted_ = new QPushButton(QStringLiteral("Get Started"));
    getStarted_->setObjectName(QStringLiteral("welcomeGetStarted"));
    // With autoDefault the button answers Return while it has the focus. A Return that reaches the
    // view from elsewhere is handled in keyPressEvent().
    getStarted_->setDefault(true);
    getStarted_->setAutoDefault(true);
    // openHelp has to be supplied: it is called without a test, and calling an empty std::function
    // throws.
    connect(helpButton_, &QPushButton::clicked, this, [this] { d_.openHelp(); });
    connect(getStarted_, &QPushButton::clicked, this, &WelcomeView::getStarted);
    row->addWidget(helpButton_);
    row->addStretch();
    row->addWidget(getStarted_);
    return footer;
}

QSize WelcomeView::sizeHint() const
{
    // As tall as the wrapped texts need at the fixed width.
    const int height = layout()->heightForWidth(fixedWidth);
    // heightForWidth() gives -1 when nothing in the layout depends on the width, and the base
    // class's height is used then.
    return {fixedWidth, height > 0 ? height : QWidget::sizeHint().height()};
}

QString WelcomeView::hotkeyText() const
{
    // Falls back to the text given at construction in two cases: no function was supplied, or it
    // has no shortcut to report yet.
    if (d_.currentHotkey) {
        if (std::optional<QString> current = d_.currentHotkey())
            return *current;
    }
    return hotkeyDisplay_;
}

void WelcomeView::getStarted()
{
    // The flag is stored before the callback runs, so completion is recorded even when there is
    // nothing to close.
    if (d_.settings)
        d_.settings->set(kHasCompletedWelcome, true);
    if (onClose_)
        onClose_();
}

void WelcomeView::render()
{
    const QString hotkey = hotkeyText();
    // A missing function counts as no tray, which selects the wording that relies on the shortcut.
    const bool tray = d_.isTrayAvailable && d_.isTrayAvailable();
    const bool trusted = accessibility_.isTrusted();
    // Only a stored false turns this off; missing settings or a key that was not stored count as
    // on.
    const bool autoPaste = !d_.settings || d_.settings->storedBool(kAutoPasteOnEnter).value_or(true);
    headline_->setText(WelcomeTexts::headline(hotkey, tray));
    trayIcon_->setVisible(tray);
    trayHint_->setText(WelcomeTexts::trayHint(hotkey, tray));
    gateTitle_->setText(WelcomeTexts::gateTitle(trusted));
    gateExplanation_->setText(WelcomeTexts::gateExplanation(trusted));
    switchExplanation_->setText(WelcomeTexts::accessibilitySwitch());
    // The explanation and the button both offer to turn the switch on, so they disappear together
    // once it is.
    switchExplanation_->setVisible(!trusted);
    gateButton_->setVisible(!trusted);
    openStep_->setText(WelcomeTexts::openStep(hotkey));
    commitStep_->setText(WelcomeTexts::commitInstruction(autoPaste, trusted));
    // The gate's fill, border and shield depend on trust as well, so the colours have to follow
    // the texts.
    applyTheme();
}

void WelcomeView::applyTheme()
{
    const Theme& theme = ThemedContainer::theme(this);
    const QColor surface = theme.surface.resolved();
    const QColor primary = theme.textPrimary.resolved();
    const QColor secondary = theme.textSecondary.resolved();
    const QColor accent = theme.accent.resolved();
    const QColor hairline = theme.hairline.resolved();
    // Read here rather than passed in, because a theme change calls this method without going
    // through render().
    const bool trusted = accessibility_.isTrusted();

    // The card is painted, not styled: a style sheet would pin the colours its labels had when it
    // was first applied.
    gateFill_ = trusted ? withAlpha(kSuccess, 0.12) : theme.control.resolved();
    // Over the surface, the granted card's fill lets 88 percent show through and its border 45
    // percent, so the outline stands out.
    gateBorder_ = trusted ? withAlpha(kSuccess, 0.55) : hairline;
    for (QLabel* label : {title_, gateTitle_, firstPasteHeading_})
        setTextColor(label, primary);
    for (QLabel* label : {headline_, trayHint_, gateExplanation_, switchExplanation_})
        setTextColor(label, secondary);
    for (QLabel* label : std::as_const(stepTexts_))
        setTextColor(label, secondary);
    for (QLabel* badge : std::as_const(stepNumbers_)) {
        // The radius is half of the badge's 22 pixels, which makes it a circle; the number takes
        // the surface colour to contrast with the accent.
        badge->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; border-radius: 11px; }")
                                 .arg(accent.name(), surface.name()));
    }
    // The tray icon on a strip the colour of a panel, set off from the window.
    const bool lightSurface = surface.lightnessF() > 0.5;
    // A white surface has lightness 1.0 and gets the dark strip with a white icon; #202020 has
    // about 0.13 and gets the light strip with a black icon. Strip and icon must switch together
    // or the icon would fade into its background.
    QPalette strip = trayIcon_->palette();
    strip.setColor(QPalette::Window, lightSurface ? QColor(0x2b, 0x2b, 0x30) : QColor(0xe8, 0xe8, 0xec));
    trayIcon_->setPalette(strip);
    trayIcon_->setPixmap(QPixmap::fromImage(TovanIcon::statusImage(18, devicePixelRatioF(),
                                                                   lightSurface ? QColor(Qt::white) : QColor(Qt::black))));

    const QString symbol = trusted ? QStringLiteral("checkmark.shield.fill") : QStringLiteral("exclamationmark.shield.fill");
    gateIcon_->setPixmap(SymbolImage::tinted(symbol, QSize(kGateIconSize, kGateIconSize),
                                             trusted ? kSuccess : theme.warning.resolved(), devicePixelRatioF()));
    QPalette line = divider_->palette();
    line.setColor(QPalette::Window, hairline);
    divider_->setPalette(line);

    adaptiveGlassButton(*gateButton_, true, accent);
    adaptiveGlassButton(*helpButton_, false, accent);
    adaptiveGlassButton(*getStarted_, true, accent);
    // gateFill_ and gateBorder_ are plain members that paintEvent() reads, so a repaint has to be
    // requested for them to show.
    update();
}

bool WelcomeView::event(QEvent* event)
{
    // The theme change is a custom event with no handler of its own in QWidget, so it is caught
    // here and then passed on to the base class.
    if (event->type() == ThemedContainer::themeChangeEvent())
        applyTheme();
    return QWidget::event(event);
}

void WelcomeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Asks once per showing and does not restart a poll that hiding stopped; turnOn() starts it
    // again.
    accessibility_.refresh();
}

void WelcomeView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Ends the repeated questions while nobody can see the answer.
    accessibility_.stopPolling();
}

void WelcomeView::keyPressEvent(QKeyEvent* event)
{
    // Key_Return is the main key and Key_Enter the one on the keypad. Returning without the base
    // class leaves the event accepted, so it does not travel on to the parent.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        getStarted();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WelcomeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The surface goes down first, because the card's colours may be translucent and blend with
    // what lies beneath.
    painter.fillRect(rect(), ThemedContainer::theme(this).surface.resolved());
    if (gate_->isVisible()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(gateBorder_, 1));
        painter.setBrush(gateFill_);
        // gate_ sits several widgets deep inside the scrolling steps, so its origin is mapped to
        // this view; the result includes the current scroll offset.
        const QRectF card(gate_->mapTo(this, QPoint(0, 0)), gate_->size());
        // A 1 pixel pen is centred on its path, so the path moves in by half a pixel. For a card
        // from x = 24 to 436 the sides run at 24.5 and 435.5 and fill exactly one pixel column
        // each.
        painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
}
