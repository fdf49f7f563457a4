/*
 * Builds the help content once and puts one command and one themed window in front of it.
 * content() registers the built-in resources, reads the manifest and appends a generated shortcuts
 * page. action() and show() both use that content and both run styleHelpWindow(), so the window is
 * themed whichever comes first. Function-local statics make each of these set-up steps run once
 * per process. The application object must exist before action() is called, since it becomes the
 * command's parent.
 */
#include "Marbletab/App/TovanHelp.h"

#include "Chordwell/ShortcutAction.h"
#include "Lanternpage/Integration/LanternpageCommands.h"
#include "Lanternpage/Model/HelpContentError.h"
#include "Lanternpage/Window/HelpWindowController.h"
#include "Marbletab/Models/GlobalHotkeyAction.h"
#include "Marbletab/Models/TovanShortcutAction.h"
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Views/Common/ThemedContainer.h"

#include <QAction>
#include <QApplication>

// Qt's resource initialiser lives outside any namespace.
static void initHelpResources()
{
    Q_INIT_RESOURCE(help);
}

namespace TovanHelp {

using namespace lanternpage;

namespace {

HelpContent fallback()
{
    HelpTopic topic{QStringLiteral("help"), QStringLiteral("Help"),
                    QStringLiteral("# Tovan Help\n\nHelp content could not be loaded from the app bundle."), std::nullopt};
    return HelpContent{{topic}, QStringLiteral("Tovan Help"), std::nullopt};
}

// Reads the default binding from the traits, not a store, so the page does not change when the
// user rebinds a key.
QString shortcutText(TovanShortcutAction action)
{
    return chordwell::ShortcutActionTraits<TovanShortcutAction>::defaultShortcut(action).resolvedDisplayName();
}

} // namespace

HelpTopic shortcutsTopic()
{
    using Traits = chordwell::ShortcutActionTraits<TovanShortcutAction>;
    const QString global = chordwell::ShortcutActionTraits<GlobalHotkeyAction>::defaultShortcut(GlobalHotkeyAction::toggleOverlay)
                               .resolvedDisplayName();
    QString markdown = QStringLiteral("# Keyboard Shortcuts\n\n**") + global
        + QStringLiteral("** opens Tovan from any app, and closes it again. These are the overlay's default "
                         "shortcuts; you can change them in Tovan's keyboard settings.\n\n"
                         "The arrow keys, Home, End, Return, Space, Tab, / and Escape always work as described in "
                         "*Pasting* and *Searching and Filtering*.\n");
    QString category;
    // A new heading and table start whenever the category differs from that of the action before,
    // so allCases() has to keep a category's actions together. The order A, A, B gives two tables;
    // A, B, A would give three, with A's heading twice.
    for (TovanShortcutAction action : Traits::allCases()) {
        if (Traits::category(action) != category) {
            category = Traits::category(action);
            markdown += QStringLiteral("\n## ") + category + QStringLiteral("\n\n| action | keys |\n|---|---|\n");
        }
        markdown += QStringLiteral("| ") + Traits::displayName(action) + QStringLiteral(" | ") + shortcutText(action)
            + QStringLiteral(" |\n");
    }
    return {QStringLiteral("shortcuts"), QStringLiteral("Keyboard Shortcuts"), markdown, QStringLiteral("Using Tovan")};
}

HelpContent load(const HelpBundle& bundle)
{
    // Only HelpContentError leads to the fallback; another exception would reach the caller. The
    // fallback is a single topic, without the shortcuts page.
    try {
        HelpContent content = HelpContent::fromManifest(QStringLiteral("help-manifest"), bundle);
        content.topics.append(shortcutsTopic());
        return content;
    } catch (const HelpContentError&) {
        return fallback();
    }
}

const HelpContent& content()
{
    static const HelpContent built = [] {
        // Must come before the bundle reads ":/help": resources linked in from a static library
        // are not registered by themselves.
        initHelpResources();
        return load(HelpBundle(QStringLiteral(":/help")));
    }();
    return built;
}

namespace {

// The help window in Tovan's look, answering the help command itself: set up before any way into
// it opens it.
void styleHelpWindow()
{
    // The variable exists for its initialiser, which runs once; its value means nothing.
    static const bool styled = [] {
        HelpWindowController::Dependencies d = HelpWindowController::Dependencies::live();
        // action() is called when a window is decorated, not while this lambda is made. Its own
        // initialiser calls styleHelpWindow(), and entering that initialiser again before it has
        // finished would be undefined behaviour.
        d.decorate = [](QWidget* view) -> QWidget* {
            auto* themed = new ThemedContainer(ThemeManager::shared(), view);
            themed->addAction(action());
            return themed;
        };
        HelpWindowController::shared().setDependencies(std::move(d));
        return true;
    }();
    Q_UNUSED(styled);
}

} // namespace

QAction* action()
{
    static QAction* const help = [] {
        // qApp owns the action, so the static pointer is valid only while the application object
        // lives.
        QAction* made = LanternpageCommands::makeAction(content(), QStringLiteral("Tovan"), qApp);
        styleHelpWindow();
        return made;
    }();
    return help;
}

void show(const std::optional<QString>& topicID)
{
    styleHelpWindow();
    HelpWindowController::showHelp(content(), topicID);
}

} // namespace TovanHelp
