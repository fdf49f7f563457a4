/*
 * Shows one reusable message on where updates come from, and announces one event-loop turn after
 * construction that the check is available. Closing the message deletes it, the QPointer turns
 * null, and the next checkForUpdates() builds another.
 */
#include "Marbletab/App/UpdaterController.h"
#include "Marbletab/Views/Common/WindowTitle.h"

#include <QTimer>

UpdaterController& UpdaterController::shared()
{
    static auto* instance = new UpdaterController;
    return *instance;
}

UpdaterController::UpdaterController(QObject* parent)
    : QObject(parent)
{
    // Deferred so that listeners connected right after construction still get the signal.
    QTimer::singleShot(0, this, [this] {
        canCheckForUpdates_ = true;
        Q_EMIT canCheckForUpdatesChanged(true);
    });
}

std::unique_ptr<QMessageBox> UpdaterController::makeMessage()
{
    auto box = std::make_unique<QMessageBox>();
    box->setIcon(QMessageBox::Information);
    box->setWindowModality(Qt::NonModal);
    box->setWindowTitle(productWindowTitle(QStringLiteral("Check for Updates")));
    box->setText(QStringLiteral("Updates come from your package manager"));
    box->setInformativeText(QStringLiteral(
        "Tovan doesn’t download or install updates itself. To get a newer version, update it with your "
        "system’s package manager, or build the latest release from its source."));
    box->setStandardButtons(QMessageBox::Ok);
    return box;
}

void UpdaterController::checkForUpdates(QWidget* window)
{
    if (!message_) {
        message_ = makeMessage().release();
        message_->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Setting the parent without flags would embed the box in the window as a plain child.
    // setParent() also hides it, so show() has to follow.
    if (message_->parentWidget() != window)
        message_->setParent(window, message_->windowFlags());
    message_->show();
    message_->raise();
    message_->activateWindow();
}
