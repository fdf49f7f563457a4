/*
 * Builds the demo mode tools: a banner for while the mode is on, one button per scenario, a stop
 * button and the appearance picker for screenshots. The scenario and stop buttons just call the
 * controller; its activeChanged signal runs refresh(), which moves the single stop button between
 * two sections and swaps what is enabled. The appearance goes through setCaptureAppearance(), from
 * a pick as well as from showEvent(), and captureAppearance_ remembers the last value so that a
 * repeat applies nothing.
 */
#include "Marbletab/Views/Settings/DemoToolSection.h"

#include "Marbletab/Services/DemoMode/DemoModeController.h"
#include "Marbletab/Services/SharedDemoMode.h"
#include "Marbletab/Themes/AppearanceManager.h"
#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Views/Common/Mnemonics.h"
#include "Marbletab/Views/Common/SegmentedPicker.h"
#include "Marbletab/Views/Common/TextStyle.h"
#include "Marbletab/Views/Settings/SettingsHighlight.h"
#include "Marbletab/Views/Settings/SettingsSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

namespace {

// A scenario's button: as wide as its row, with its title at the leading edge. Drawn by the
// style, so it follows the light and dark palettes as every other button does.
class ScenarioButton : public QPushButton {
public:
    ScenarioButton(const QString& title, QWidget* parent) : QPushButton(Mnemonics::literal(title), parent)
    {
        setAccessibleName(title);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        // Kept aside and cleared, so the style is handed a button without text and the title is
        // drawn once, below.
        const QString title = option.text;
        option.text.clear();
        painter.drawControl(QStyle::CE_PushButtonBevel, option);
        // Six pixels are taken off at both ends: contents 200 wide leave 188 for the title.
        const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).adjusted(6, 0, -6, 0);
        // TextShowMnemonic draws a doubled && as one &; passing isEnabled() gives the title its
        // disabled look while demo mode is on.
        painter.drawItemText(contents, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(), isEnabled(),
                             title, QPalette::ButtonText);
    }
};

// "DEMO MODE ACTIVE" in white on orange.
class DemoBanner : public QWidget {
public:
    explicit DemoBanner(QWidget* parent) : QWidget(parent)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 14, 14, 14);
        row->setSpacing(12);
        auto* icon = new QLabel(this);
        icon->setPixmap(SymbolImage::tinted(QStringLiteral("theatermasks.fill"), QSize(24, 24), Qt::white));
        row->addWidget(icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(3);
        auto* headline = new QLabel(QStringLiteral("DEMO MODE ACTIVE"), this);
        headline->setFont(textStyleFont(TextStyle::headline));
        auto* caption = new QLabel(
            QStringLiteral("Showing demo data — your real history is hidden and untouched. Anything you copy now is "
                           "saved and restored to your real history when you exit."),
            this);
        caption->setWordWrap(true);
        caption->setFont(textStyleFont(TextStyle::caption));
        // The palette is changed in a copy and set back on the label, so the text stays white
        // under light and dark palettes.
        for (QLabel* label : {headline, caption}) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, Qt::white);
            label->setPalette(palette);
            texts->addWidget(label);
        }
        row->addLayout(texts, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        // The fill ends at the rounded path, so the corners show what lies behind; the child
        // labels paint on top afterwards.
        painter.fillPath(shape, QColor(255, 149, 0));
    }
};

} // namespace

DemoToolSection::Dependencies DemoToolSection::Dependencies::live()
{
    return {
        .controller = &sharedDemoMode(),
        .currentAppearance = [] { return demoCaptureAppearance(AppearanceManager::shared().mode()); },
        .applyAppearance =
            [](DemoCaptureAppearance appearance) { AppearanceManager::shared().applyMode(appearanceMode(appearance)); },
    };
}

// The current appearance is read through d_, which therefore has to be declared before
// captureAppearance_. The controller is used without a null check and must be set.
DemoToolSection::DemoToolSection(Dependencies dependencies, SettingsRouter& router, QWidget* parent)
    : QWidget(parent), d_(std::move(dependencies)), captureAppearance_(d_.currentAppearance())
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(16);

    // One stop button, so its anchor exists once: in the banner's section while demo mode is on,
    // disabled under the scenarios while it is off.
    stop_ = new QPushButton(QStringLiteral("Stop Demo Mode"), this);
    SettingsHighlight::attach(stop_, QStringLiteral("demo.disable"), router);
    connect(stop_, &QPushButton::clicked, this, [this] { d_.controller->disable(); });

    activeSection_ = new SettingsSection(QString(), this);
    banner_ = new DemoBanner(activeSection_->card());
    activeSection_->addRow(banner_);
    layout_->addWidget(activeSection_);

    auto* scenarios = new SettingsSection(QStringLiteral("Demo Mode"), this);
    SettingsHighlight::attach(scenarios, QStringLiteral("demo.scenario"), router);
    scenarios->addCaption(QStringLiteral("Swap the clipboard list for a curated, leak-safe demo set for screenshots. "
                                         "Your real history is cached and untouched — nothing demo touches disk, and "
                                         "a relaunch is always your real data."));
    for (DemoScenario scenario : allDemoScenarios) {
        auto* button = new ScenarioButton(title(scenario), scenarios->card());
        connect(button, &QPushButton::clicked, this, [this, scenario] { d_.controller->enable(scenario); });
        scenarios->addRow(button);
        scenarios_.append(button);
    }
    // A search hit on the section puts the keyboard on its first scenario.
    scenarios->setFocusPolicy(Qt::TabFocus);
    // Needs at least one entry in allDemoScenarios, since first() on an empty list is not allowed.
    scenarios->setFocusProxy(scenarios_.first());
    layout_->addWidget(scenarios);

    idleStopSection_ = new SettingsSection(QString(), this);
    layout_->addWidget(idleStopSection_);

    auto* appearance = new SettingsSection(QStringLiteral("Capture Appearance"), this);
    SettingsHighlight::attach(appearance, QStringLiteral("demo.appearance"), router);
    appearance->addCaption(QStringLiteral("Force light or dark so paired screenshots can be shot back-to-back. "
                                          "\"System\" follows the desktop's setting. Also available from the tray "
                                          "icon's Demo menu."));
    QList<SegmentedPicker::Option> options;
    // The string form is the tag the picker reports back, and fromString() below turns it into the
    // enum again.
    for (DemoCaptureAppearance option : allDemoCaptureAppearances)
        options.append({title(option), toString(option)});
    appearance_ = new SegmentedPicker(QStringLiteral("Appearance"), options, appearance->card());
    // Selected before picked is connected, so the initial choice cannot come back as a pick.
    appearance_->setCurrent(toString(captureAppearance_));
    connect(appearance_, &SegmentedPicker::picked, this, [this](const QString& tag) {
        if (const auto chosen = fromString<DemoCaptureAppearance>(tag))
            setCaptureAppearance(*chosen);
    });
    appearance->addRow(appearance_);
    layout_->addWidget(appearance);

    connect(d_.controller, &DemoModeController::activeChanged, this, &DemoToolSection::refresh);
    refresh();
}

void DemoToolSection::refresh()
{
    const bool active = d_.controller->isActive();
    activeSection_->setVisible(active);
    idleStopSection_->setVisible(!active);
    SettingsSection* home = active ? activeSection_ : idleStopSection_;
    // On the first call the parent is this section, which is neither card, so the button gets
    // placed; later it moves when the mode flips, and a repeated call adds no second row.
    if (stop_->parentWidget() != home->card()) {
        home->addRow(stop_);
        // A widget is hidden when it changes parent, so it is shown again.
        stop_->show();
    }
    // Stop and the scenarios are enabled in turn, so going from one scenario to another passes
    // through Stop.
    stop_->setEnabled(active);
    for (QPushButton* button : std::as_const(scenarios_))
        button->setEnabled(!active);
}

void DemoToolSection::setCaptureAppearance(DemoCaptureAppearance appearance)
{
    // Set before the check, so the picker agrees even when nothing is applied.
    appearance_->setCurrent(toString(appearance));
    if (appearance == captureAppearance_)
        return;
    // Stored before applying, so a call back into this method with the same value stops at the
    // check above.
    captureAppearance_ = appearance;
    d_.applyAppearance(appearance);
}

// Runs at each showing; if nothing changed in between, the equality check ends it without applying
// anything.
void DemoToolSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The tray menu or the appearance setting may have changed it meanwhile.
    setCaptureAppearance(d_.currentAppearance());
}
