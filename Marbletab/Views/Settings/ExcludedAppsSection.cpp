/*
 * Edits one stored string of app names in two ways, with the settings store as the common ground.
 * Typing writes the editor's text to the store; picking from the menu goes through exclude(),
 * which changes the store, and the store's change signal brings the result back into the editor
 * through refresh(). The menu is filled on demand: a click starts a listing in the background, and
 * its result returns to the main thread, where showRunningApps() builds and opens the menu.
 */
#include "Marbletab/Views/Settings/ExcludedAppsSection.h"

#include "Marbletab/Models/ExcludedApps.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Marbletab/Views/Common/Mnemonics.h"
#include "Marbletab/Views/Settings/SettingsHighlight.h"
#include "Marbletab/Views/Settings/SettingsSection.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QThreadPool>
#include <QVBoxLayout>

ExcludedAppsSection::Dependencies ExcludedAppsSection::Dependencies::live()
{
    return {[] { return platform::Workspace::shared().runningApplications(); },
            [](std::function<void()> work) { QThreadPool::globalInstance()->start(std::move(work)); }};
}

ExcludedAppsSection::ExcludedAppsSection(Dependencies dependencies, platform::UserDefaults& settings,
                                         SettingsRouter& router, QWidget* parent)
    : QWidget(parent)
    , d_(std::move(dependencies))
    , settings_(settings)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* section = new SettingsSection(QStringLiteral("Excluded Apps"), this);
    section->addCaption(QStringLiteral("Enter app names to exclude (comma-separated):"));
    editor_ = new QPlainTextEdit(section->card());
    editor_->setFixedHeight(100);
    editor_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    editor_->setAccessibleName(QStringLiteral("Excluded Apps"));
    // Names need no tabs; Tab moves on to the picker.
    editor_->setTabChangesFocus(true);
    editor_->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid rgba(128, 128, 128, 77); }"));
    section->addRow(editor_);
    SettingsHighlight::attach(editor_, QStringLiteral("privacy.excludedApps"), router);
    section->addCaption(QStringLiteral("Example: 1Password, Passwords and Keys, Terminal"));
    addRunning_ = new QPushButton(QStringLiteral("Add Running App…"), section->card());
    SettingsHighlight::attach(addRunning_, QStringLiteral("privacy.addRunningApp"), router);
    menu_ = new QMenu(addRunning_);
    auto* buttons = new QWidget(section->card());
    auto* buttonsLayout = new QHBoxLayout(buttons);
    buttonsLayout->setContentsMargins(0, 0, 0, 0);
    buttonsLayout->addWidget(addRunning_);
    buttonsLayout->addStretch(1);
    section->addRow(buttons);
    layout->addWidget(section);

    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        // Stored as typed, on every edit.
        SettingsKeys::excludedApps.write(settings_, editor_->toPlainText());
    });
    connect(addRunning_, &QPushButton::clicked, this, &ExcludedAppsSection::listRunningApps);
    connect(&settings_, &platform::UserDefaults::valueChanged, this, [this](const QString& key) {
        if (key == SettingsKeys::excludedApps.key())
            refresh();
    });
    // Loads the stored text. The connections above already exist, but refresh() blocks the
    // editor's signals, so loading writes nothing back.
    refresh();
}

void ExcludedAppsSection::listRunningApps()
{
    // Stays off until showRunningApps() turns it on again, so impatient clicks cannot start
    // several listings at once.
    addRunning_->setEnabled(false);
    // The section may be destroyed while the listing runs. The worker gets this guarded pointer
    // and a copy of the listing function, and does not touch the section's members.
    QPointer<ExcludedAppsSection> self(this);
    auto list = d_.runningApplications;
    // Asking the window system about every window takes a round trip each: not on the main thread.
    d_.runInBackground([self, list] {
        std::vector<platform::RunningApp> apps = list();
        // The context is the application and not the section, which may be gone by now. From a
        // worker thread the call is queued to the main thread, where the section is also
        // destroyed, so the test of `self` still holds when it is used.
        QMetaObject::invokeMethod(qApp, [self, apps = std::move(apps)] {
            if (self)
                self->showRunningApps(apps);
        });
    });
}

void ExcludedAppsSection::showRunningApps(const std::vector<platform::RunningApp>& apps)
{
    addRunning_->setEnabled(true);
    menu_->clear();
    const QString setting = SettingsKeys::excludedApps.read(settings_);
    for (const platform::RunningApp& app : apps) {
        // An app without an id gives an empty theme name and ends up with the generic executable
        // icon.
        const QIcon icon = QIcon::fromTheme(app.appId.value_or(QString()).toLower(),
                                            QIcon::fromTheme(QStringLiteral("application-x-executable")));
        // The label is escaped for display, while exclude() gets the plain name. It is captured by
        // value because `apps` is gone by the time an entry is clicked.
        QAction* action = menu_->addAction(icon, Mnemonics::literal(app.name), this, [this, name = app.name] { exclude(name); });
        // Listed already: nothing to add.
        action->setEnabled(!ExcludedApps::lists(setting, app.name));
    }
    if (apps.empty())
        menu_->addAction(QStringLiteral("No other applications are running"))->setEnabled(false);
    // Emitted even if the section was hidden during the listing; in that case the menu is filled
    // but does not open.
    Q_EMIT runningAppsListed();
    if (isVisible())
        menu_->popup(addRunning_->mapToGlobal(QPoint(0, addRunning_->height())));
}

void ExcludedAppsSection::exclude(const QString& appName)
{
    // Reads the setting at the moment of the pick, so names typed after the menu was filled are
    // kept.
    SettingsKeys::excludedApps.write(settings_, ExcludedApps::adding(SettingsKeys::excludedApps.read(settings_), appName));
}

void ExcludedAppsSection::refresh()
{
    const QString stored = SettingsKeys::excludedApps.read(settings_);
    // An edit typed here comes back as a change of the setting. Setting the same text again would
    // reset the cursor and the undo history on every keystroke.
    if (editor_->toPlainText() == stored)
        return;
    // Without the blocker, setPlainText() would emit textChanged and write the text just read back
    // to the store.
    const QSignalBlocker blocker(editor_);
    editor_->setPlainText(stored);
}
