#pragma once

#include "Marbletab/Utilities/SettingsKey.h"

#include <QComboBox>
#include <QList>

#include <functional>
#include <utility>

namespace platform {
class UserDefaults;
}

// A menu picker bound to one text key: each entry a title and the text it stores. The stored text
// is shown through `shown` (a stored text that names no entry may stand for a fallback entry, or
// for none); a pick writes the entry's text at once.
class SettingsChoice : public QComboBox {
    Q_OBJECT
public:
    using Entry = std::pair<QString, QString>; // title, stored text

    SettingsChoice(const QList<Entry>& entries, const SettingsKey<QString>& key, platform::UserDefaults& settings,
                   std::function<QString(const QString&)> shown, QWidget* parent = nullptr);

    // Picks the entry as the user would.
    void pick(const QString& stored);

private:
    void refresh();

    SettingsKey<QString> key_;
    platform::UserDefaults& settings_;
    std::function<QString(const QString&)> shown_;
};
