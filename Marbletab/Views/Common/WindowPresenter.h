#pragma once

class QWidget;

// Brings an application window to the user: shown (restored when minimised), raised and given
// the keyboard.
namespace WindowPresenter {

void present(QWidget* window);

} // namespace WindowPresenter
