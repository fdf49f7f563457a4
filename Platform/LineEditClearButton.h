#pragma once

#include <QAction>
#include <QLineEdit>

namespace platform {

// Turns on a line edit's clear button, named: Qt's own has neither a tooltip nor a name a screen
// reader can read. The button takes both from its action.
inline void enableNamedClearButton(QLineEdit& edit, const QString& name)
{
    edit.setClearButtonEnabled(true);
    if (auto* clear = edit.findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"))) {
        clear->setText(name);
        clear->setToolTip(name);
    }
}

} // namespace platform
