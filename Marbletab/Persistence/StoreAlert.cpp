/*
 * Builds a two-button message box and runs it to an answer, reducing every way it can end to
 * whether the first button was clicked.
 */
#include "Marbletab/Persistence/StoreAlert.h"

#include <QPointer>
#include <QPushButton>

std::unique_ptr<QMessageBox> makeStoreAlert(QMessageBox::Icon icon, const QString& text, const QString& informativeText,
                                            const QString& firstButton, const QString& secondButton,
                                            bool escapeIsSecond)
{
    auto box = std::make_unique<QMessageBox>();
    box->setWindowTitle(QStringLiteral("Tovan"));
    box->setIcon(icon);
    box->setText(text);
    box->setInformativeText(informativeText);
    QPushButton* first = box->addButton(firstButton, QMessageBox::AcceptRole);
    QPushButton* second = box->addButton(secondButton, QMessageBox::RejectRole);
    box->setDefaultButton(first);
    if (escapeIsSecond)
        box->setEscapeButton(second);
    return box;
}

bool runStoreAlert(QMessageBox::Icon icon, const QString& text, const QString& informativeText,
                   const QString& firstButton, const QString& secondButton, bool escapeIsSecond,
                   std::function<void()>* close)
{
    const std::unique_ptr<QMessageBox> box =
        makeStoreAlert(icon, text, informativeText, firstButton, secondButton, escapeIsSecond);
    // Shown before exec() blocks, so that raising and activating act on a visible window.
    box->show();
    // The window manager may refuse the focus; the box is modal either way.
    box->raise();
    box->activateWindow();
    if (close) {
        // The caller may keep a copy of the closure after the box is gone; the guarded pointer
        // then makes it do nothing.
        QPointer<QMessageBox> guard(box.get());
        *close = [guard] {
            if (guard)
                guard->done(QMessageBox::Cancel);
        };
    }
    box->exec();
    // Cleared before the box is destroyed, so a set `close` means the alert is up.
    if (close)
        *close = nullptr;
    // Buttons are compared because exec() returns an opaque value for custom buttons.
    return box->clickedButton() == box->defaultButton();
}
