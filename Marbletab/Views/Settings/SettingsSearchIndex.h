#pragma once

#include "Marbletab/Views/Settings/SettingsIndexEntry.h"

#include <QList>
#include <QString>

// The settings search: every anchored control of the settings window, and the overlay's
// keyboard actions on the Keyboard tab.
namespace SettingsSearchIndex {

// The controls, in the order of the hit list.
const QList<SettingsIndexEntry>& staticEntries();
// One entry per overlay action ("kbd." and its case name), quick-paste actions left out, in the
// actions' order.
const QList<SettingsIndexEntry>& keyboardEntries();
// The entries whose title, or failing that one of whose keywords, contains the query (trimmed;
// case and accents ignored), in index order; none for a blank query.
QList<SettingsIndexEntry> results(const QString& query);

} // namespace SettingsSearchIndex
