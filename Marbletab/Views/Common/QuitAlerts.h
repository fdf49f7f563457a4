#pragma once

#include <QMessageBox>

#include <memory>

// The two alerts of quitting, built but not shown, and their blocking runs.
namespace QuitAlerts {

// "Save changes before quitting": Retry (default) or Cancel Quit (also Escape).
std::unique_ptr<QMessageBox> makeSaveFailure();
// "Quitting is turned off": OK.
std::unique_ptr<QMessageBox> makeQuittingTurnedOff();

// True for Retry.
bool runSaveFailure();
void runQuittingTurnedOff();

} // namespace QuitAlerts
