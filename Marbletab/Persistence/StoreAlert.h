#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>

// The store's two blocking alerts: a modal box with a default first button and a second one.
// Returns true when the first button was chosen; anything else (the second button, Escape when
// `escapeIsSecond`, closing it through `close`) is false. While the box is up, `close` (when
// given) holds what closes it.
bool runStoreAlert(QMessageBox::Icon icon, const QString& text, const QString& informativeText,
                   const QString& firstButton, const QString& secondButton, bool escapeIsSecond,
                   std::function<void()>* close = nullptr);

// The same box, built but not shown (its first button is the default button).
std::unique_ptr<QMessageBox> makeStoreAlert(QMessageBox::Icon icon, const QString& text, const QString& informativeText,
                                            const QString& firstButton, const QString& secondButton,
                                            bool escapeIsSecond);
