#pragma once

#include "Marbletab/Views/Settings/SettingsPanes.h"
#include "Marbletab/Views/Settings/SettingsSidebarModel.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QPropertyAnimation;
class QScrollArea;
class SettingsRouter;

// The settings window's content: a sidebar of fixed width with the search field over the tabs
// (or the search hits while a query is typed), and the selected tab's view in a scrolling detail
// pane. It follows the router: a tab selected anywhere is shown, and a deep link scrolls its
// control to the middle of the pane and gives it the keyboard. Ctrl+F focuses the search field.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int sidebarWidth = 205;
    static constexpr int detailMinimumWidth = 460;
    static constexpr int detailMinimumHeight = 640;

    SettingsView(SettingsPanes::Dependencies dependencies, SettingsRouter& router, QWidget* parent = nullptr);

    SettingsRouter& router() const { return router_; }
    const SettingsPanes::Dependencies& dependencies() const { return d_; }
    QLineEdit* searchField() const { return search_; }
    QListWidget* sidebar() const { return list_; }
    QScrollArea* detail() const { return scroll_; }
    // The view of the selected tab.
    QWidget* pane() const { return pane_; }
    const SettingsSidebarModel& sidebarModel() const { return sidebarModel_; }
    // The control on screen that carries the anchor, if any.
    QWidget* anchoredControl(const QString& id) const;

    // Chooses the hit in the sidebar's row, as a click does.
    void chooseHit(int row);
    // Lets the detail pane be as low as `height` where that is less than its minimum: a window on
    // a screen without room for it is shortened, and its tab scrolls.
    void fitDetailInto(int height);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildSidebar();
    void refreshSidebar();
    void selectTabRow();
    void showSelectedTab();
    void scheduleScroll();
    void scrollToPendingAnchor();

    SettingsPanes::Dependencies d_;
    SettingsRouter& router_;
    QLineEdit* search_;
    QListWidget* list_;
    QScrollArea* scroll_;
    QPointer<QWidget> pane_;
    QPropertyAnimation* scrollAnimation_;
    SettingsSidebarModel sidebarModel_;
    quint64 scrollGeneration_ = 0;
};
