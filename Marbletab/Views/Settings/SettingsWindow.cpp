/*
 * Puts the settings view into a themed container and keeps the window's frame and tab in the
 * defaults. Moving or resizing the visible window starts a timer that writes the geometry once
 * things are quiet, while closing writes it at once. The constructor restores the frame, fits it
 * to the screen and only then attaches to the presenter, so a presentation already asked for gets
 * a finished window; the destructor detaches again.
 */
#include "Marbletab/Views/Settings/SettingsWindow.h"

#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Common/WelcomePresentationCoordinator.h"
#include "Marbletab/Views/Common/WindowTitle.h"
#include "Marbletab/Views/Settings/SettingsRouter.h"
#include "Marbletab/Views/Settings/SettingsView.h"
#include "Marbletab/Views/Settings/SettingsWindowPresenter.h"
#include "Platform/ScreenFit.h"
#include "Platform/UserDefaults.h"

#include <QCloseEvent>
#include <QVBoxLayout>

SettingsWindow::SettingsWindow(SettingsPanes::Dependencies dependencies, SettingsRouter& router,
                               platform::UserDefaults& defaults, SettingsWindowPresenter& presenter, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , defaults_(defaults)
    , presenter_(presenter)
    , view_(new SettingsView(std::move(dependencies), router))
{
    setObjectName(WelcomePresentationCoordinator::settingsID());
    setWindowTitle(productWindowTitle(QStringLiteral("Settings")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ThemedContainer(ThemeManager::shared(), view_, this));

    saveGeometry_.setSingleShot(true);
    // Each start() begins the 400 ms anew, so a drag that sends many move events is written once,
    // after it pauses.
    saveGeometry_.setInterval(400);
    connect(&saveGeometry_, &QTimer::timeout, this, &SettingsWindow::saveGeometryNow);
    // restoreGeometry returns false for empty or unreadable data, and the window then takes its
    // default size.
    if (!restoreGeometry(SettingsKeys::settingsWindowGeometry.read(defaults_)))
        resize(760, 720);
    fitToScreen();
    connect(&router, &SettingsRouter::selectedTabChanged, this,
            [this](SettingsTab tab) { SettingsKeys::settingsSelectedTab.write(defaults_, toString(tab)); });
    presenter_.attach(this);
}

SettingsWindow::~SettingsWindow()
{
    presenter_.detach(this);
}

void SettingsWindow::restoreRememberedTab(SettingsRouter& router, const platform::UserDefaults& defaults)
{
    // A stored string that names no tab leaves the router's selection as it is.
    if (const auto tab = fromString<SettingsTab>(SettingsKeys::settingsSelectedTab.read(defaults)))
        router.setSelectedTab(*tab);
}

void SettingsWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Resizes before the window is shown, such as the constructor's own, start no save.
    if (isVisible())
        saveGeometry_.start();
}

void SettingsWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (isVisible())
        saveGeometry_.start();
}

void SettingsWindow::closeEvent(QCloseEvent* event)
{
    saveGeometryNow();
    QWidget::closeEvent(event);
}

void SettingsWindow::showEvent(QShowEvent* event)
{
    // The screen may be another than the one the window was made on, or smaller by now.
    fitToScreen();
    QWidget::showEvent(event);
}

void SettingsWindow::fitToScreen()
{
    view_->fitDetailInto(platform::ScreenFit::room(*this).height());
    // The window's minimum follows at once, or it would hold the window at the earlier one.
    layout()->activate();
    platform::ScreenFit::fitToScreen(*this);
}

void SettingsWindow::saveGeometryNow()
{
    // A save still waiting on the timer would only repeat this one.
    saveGeometry_.stop();
    SettingsKeys::settingsWindowGeometry.write(defaults_, saveGeometry());
}
