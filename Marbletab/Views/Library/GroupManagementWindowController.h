#pragma once

#include "Marbletab/Views/Library/GroupManagementModel.h"
#include "Marbletab/Views/Library/GroupManagementView.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>


// Owns the one "Manage Groups" window: an ordinary titled window, 480 wide and as high as its
// content, built afresh each time it opens after a close. A `show` with items waiting switches
// the open window's form to create a group for them and keeps whom to tell the new group's id,
// once, until the window closes. Main thread only.
class GroupManagementWindowController : public QObject {
    Q_OBJECT
public:
    using GroupCreated = std::function<void(const QUuid& groupID)>;

    // The request the window's content follows.
    struct Request {
        int pendingAddCount = 0;
        GroupCreated onCreated;
    };

    struct Dependencies {
        // The view's store and group deletion.
        std::function<GroupManagementModel::Dependencies()> model;
        // Brings the window to the user (live: de-minimise, raise, activate).
        std::function<void(QWidget* window)> present;

        static Dependencies live();
    };

    explicit GroupManagementWindowController(Dependencies dependencies, QObject* parent = nullptr);
    ~GroupManagementWindowController() override;

    static GroupManagementWindowController& shared();
    // The window's identifier, its object name.
    static QString windowID() { return QStringLiteral("com.kestrelworks.Tovan.groups"); }

    void show(int pendingAddCount, GroupCreated onGroupCreated);
    void close();

    QWidget* window() const { return window_; }
    GroupManagementView* view() const { return view_; }
    const Request& request() const { return request_; }

private:
    void windowWillClose();

    Dependencies d_;
    QPointer<QWidget> window_;
    QPointer<GroupManagementView> view_;
    GroupManagementModel* model_ = nullptr;
    Request request_;
};
