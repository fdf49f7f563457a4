/*
 * Builds the two message boxes of quitting and runs them modally. The save-failure pair hands the
 * same texts, button labels and final flag to the shared store-alert helpers, once to get the box
 * and once to get the answer, so a change to one call has to be made in the other too. The second
 * alert is assembled here, and its run goes through its own maker.
 */
#include "Marbletab/Views/Common/QuitAlerts.h"

#include "Marbletab/Persistence/StoreAlert.h"

namespace QuitAlerts {

namespace {

const QString kSaveFailureText = QStringLiteral("Save changes before quitting");
const QString kSaveFailureInformation =
    QStringLiteral("Tovan couldn’t save your pending changes. Retry after freeing disk space or restoring storage "
                   "access, or cancel to keep your work in memory.");

} // namespace

std::unique_ptr<QMessageBox> makeSaveFailure()
{
    return makeStoreAlert(QMessageBox::Warning, kSaveFailureText, kSaveFailureInformation, QStringLiteral("Retry"),
                          QStringLiteral("Cancel Quit"), true);
}

std::unique_ptr<QMessageBox> makeQuittingTurnedOff()
{
    auto box = std::make_unique<QMessageBox>();
    box->setWindowTitle(QStringLiteral("Tovan"));
    box->setIcon(QMessageBox::Information);
    box->setText(QStringLiteral("Quitting is turned off"));
    box->setInformativeText(
        QStringLiteral("“Allow quit” is disabled in Settings → General. Turn it back on there to quit."));
    box->setStandardButtons(QMessageBox::Ok);
    return box;
}

bool runSaveFailure()
{
    return runStoreAlert(QMessageBox::Warning, kSaveFailureText, kSaveFailureInformation, QStringLiteral("Retry"),
                         QStringLiteral("Cancel Quit"), true);
}

void runQuittingTurnedOff()
{
    // The box has no parent and is owned by this scope: exec() blocks until it is dismissed, then
    // the pointer deletes it.
    const std::unique_ptr<QMessageBox> box = makeQuittingTurnedOff();
    box->exec();
}

} // namespace QuitAlerts
