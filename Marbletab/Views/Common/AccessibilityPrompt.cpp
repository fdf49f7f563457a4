/*
 * Builds the accessibility prompt and keeps at most one on screen. make() returns a box that is
 * not yet shown and belongs to the caller; show() gives up that ownership and lets the box delete
 * itself when closed.
 */
#include "Marbletab/Views/Common/AccessibilityPrompt.h"

#include "Platform/AccessibilityTrust.h"

#include <QPointer>
#include <QPushButton>

namespace AccessibilityPrompt {

std::unique_ptr<QMessageBox> make()
{
    auto box = std::make_unique<QMessageBox>();
    box->setIcon(QMessageBox::Information);
    box->setWindowModality(Qt::NonModal);
    box->setWindowTitle(QStringLiteral("Tovan"));
    box->setText(QStringLiteral("Turn on accessibility for Tovan?"));
    box->setInformativeText(QStringLiteral(
        "Tovan uses the desktop’s accessibility interface to open next to your text cursor and to paste into the "
        "window you were using. It is off right now; turning it on enables it for your whole session."));
    QPushButton* enable = box->addButton(QStringLiteral("Enable"), QMessageBox::AcceptRole);
    QPushButton* later = box->addButton(QStringLiteral("Not Now"), QMessageBox::RejectRole);
    box->setDefaultButton(enable);
    box->setEscapeButton(later);
    QObject::connect(enable, &QPushButton::clicked, [] { platform::AccessibilityTrust::requestTrust(); });
    return box;
}

void show()
{
    // Goes null by itself when the box is deleted, so the next call builds a new one; until then,
    // calls bring the existing box to the front.
    static QPointer<QMessageBox> shown;
    if (!shown) {
        shown = make().release();
        // Set here and not in make(), whose caller owns the box through a unique_ptr and would
        // delete it a second time.
        shown->setAttribute(Qt::WA_DeleteOnClose);
    }
    shown->show();
    shown->raise();
    shown->activateWindow();
}

} // namespace AccessibilityPrompt
