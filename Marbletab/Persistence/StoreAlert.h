#pragma once

#include <QMessageBox>
#include <QString>

#include <memory>

// The store's two blocking alerts: a modal box with a default first button and a second one.
// Returns true when the first button was chosen; anything else (the second button, Escape when
// `escapeIsSecond`) is false.
bool runStoreAlert(QMessageBox::Icon icon, const QString& text, const QString& informativeText,
                   const QString& firstButton, const QString& secondButton, bool escapeIsSecond);

// The same box, built but not shown (its first button is the default button).
std::unique_ptr<QMessageBox> makeStoreAlert(QMessageBox::Icon icon, const QString& text, const QString& informativeText,
                                            const QString& firstButton, const QString& secondButton,
                                            bool escapeIsSecond);
