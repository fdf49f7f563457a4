#pragma once

#include <QWidget>

class QCheckBox;
class SettingsRouter;

namespace platform {
class UserDefaults;
}

// "Automatic blocking": the password-keyword and banking-number checks of capture, each on or off.
class AutoBlockSection : public QWidget {
    Q_OBJECT
public:
    AutoBlockSection(platform::UserDefaults& settings, SettingsRouter& router, QWidget* parent = nullptr);

    QCheckBox* passwordsToggle() const { return passwords_; }
    QCheckBox* bankingToggle() const { return banking_; }

private:
    QCheckBox* passwords_;
    QCheckBox* banking_;
};
