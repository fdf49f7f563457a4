#pragma once

#include "Platform/Logging.h"

// One line of capture's log: what became of a copy.
inline void sayCapture(const char* message)
{
    platform::printLine(QStringLiteral("ClipboardManager: ") + QLatin1String(message));
}
