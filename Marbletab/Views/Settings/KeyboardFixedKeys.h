#pragma once

#include <QString>

#include <vector>

// The keys the overlay always answers and that cannot be rebound, as the Keyboard tab lists
// them: a label and the keys' texts, made by the shortcut library on the current layout.
struct KeyboardFixedKey {
    QString label;
    QString keys;
};

std::vector<KeyboardFixedKey> keyboardFixedKeys();
