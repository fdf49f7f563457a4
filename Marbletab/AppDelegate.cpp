#include "Marbletab/AppDelegate.h"

#include "Marbletab/Utilities/AppearanceManager.h"
#include "Marbletab/Utilities/ThemeManager.h"
#include "Marbletab/Utilities/TovanIcon.h"
#include "Platform/Logging.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

TOVAN_LOGGING_CATEGORY(lcAppDelegate, "AppDelegate")

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent)
{
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    AppearanceManager::apply();
    createStatusItem();
    qCInfo(lcAppDelegate) << "Launch finished";
}

void AppDelegate::createStatusItem()
{
    statusMenu_ = std::make_unique<QMenu>();
    QAction* quit = statusMenu_->addAction(tr("Quit Tovan"));
    connect(quit, &QAction::triggered, qApp, &QApplication::quit);

    statusItem_ = std::make_unique<QSystemTrayIcon>();
    statusItem_->setIcon(TovanIcon::statusIcon());
    connect(&ThemeManager::shared(), &ThemeManager::themeChanged, statusItem_.get(),
            [this] { statusItem_->setIcon(TovanIcon::statusIcon()); });
    statusItem_->setToolTip(QStringLiteral("Tovan"));
    statusItem_->setContextMenu(statusMenu_.get());
    statusItem_->show();
}
