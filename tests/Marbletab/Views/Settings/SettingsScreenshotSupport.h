#pragma once

#include "SettingsTestSupport.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

class SettingsView;

namespace settingstest {

// One picture of a sheet of screenshots, with its caption.
struct Cell {
    QString label;
    QImage image;
};

// Lays the cells out two to a row and writes <build>/screenshots/settings/<name>.png.
void saveSheet(const std::vector<Cell>& cells, const QString& name);

// Renders the settings window in the six themes, light and dark.
class SettingsScreenshots : public ::testing::Test {
protected:
    void TearDown() override;
    // The window's content at `tab`, after `prepare` set its state, in every theme.
    void window(const QString& name, SettingsTab tab, const std::function<void(Fixture&, SettingsView&)>& prepare = {});

    // The shortcut binders of the window being shot.
    KeyboardBinders* binders_ = nullptr;
};

} // namespace settingstest
