/*
 * Restores or shows the window first, then raises it and asks for keyboard focus.
 */
#include "Marbletab/Views/Common/WindowPresenter.h"

#include <QWidget>

namespace WindowPresenter {

void present(QWidget* window)
{
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

} // namespace WindowPresenter
