/*
 * Ties a combo box to one settings key in both directions: a user's choice is written at once, and
 * a change of the key from elsewhere moves the selection. Each entry carries its stored text as
 * item data, by which entries are found.
 */
#include "Marbletab/Views/Settings/SettingsChoice.h"

#include "Platform/UserDefaults.h"

#include <QSignalBlocker>

SettingsChoice::SettingsChoice(const QList<Entry>& entries, const SettingsKey<QString>& key,
                               platform::UserDefaults& settings, std::function<QString(const QString&)> shown,
                               QWidget* parent)
    : QComboBox(parent)
    , key_(key)
    , settings_(settings)
    , shown_(std::move(shown))
{
    for (const auto& [title, stored] : entries)
        addItem(title, stored);
    refresh();
    // activated fires for a user's choice but not for setCurrentIndex(), so refresh() never writes
    // back.
    connect(this, &QComboBox::activated, this,
            [this](int index) { key_.write(settings_, itemData(index).toString()); });
    connect(&settings_, &platform::UserDefaults::valueChanged, this, [this](const QString& name) {
        if (name == key_.key())
            refresh();
    });
}

void SettingsChoice::pick(const QString& stored)
{
    const int index = findData(stored);
    setCurrentIndex(index);
    // Emitted by hand because setCurrentIndex() alone would not reach the write.
    Q_EMIT activated(index);
}

void SettingsChoice::refresh()
{
    const QSignalBlocker blocker(this);
    // findData() gives -1 when no entry matches, which leaves the box with no selection.
    setCurrentIndex(findData(shown_(key_.read(settings_))));
}
