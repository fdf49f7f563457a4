#pragma once

#include <QString>

// The identifiers of the application's windows (their object names), for code that must tell
// its own windows apart without knowing their classes.
namespace WindowIdentifiers {

inline QString overlay() { return QStringLiteral("com.marbletab.overlay"); }
inline QString pasteQueue() { return QStringLiteral("com.marbletab.paste-queue"); }
inline QString preview() { return QStringLiteral("com.marbletab.preview"); }
inline QString pasteFeedback() { return QStringLiteral("com.marbletab.paste-feedback"); }

} // namespace WindowIdentifiers
