#pragma once

#include <QString>

// The in-process notifications between the overlay window and its views, posted on
// NotificationCenter::shared() with no sender. Every key of a payload is always present; a value
// that is missing is a null QVariant of type std::nullptr_t.

// After the overlay was shown. "reversed": bool (placed above its anchor); "frontmostApp": QString
// or null; "frontmostIcon": QIcon or null.
inline const QString marbletabOverlayDidShow = QStringLiteral("MarbletabOverlayDidShow");
// The preview moved to another item. "index": int, into the list the preview was opened with.
inline const QString marbletabQuickLookDidChangeIndex = QStringLiteral("MarbletabQuickLookDidChangeIndex");
// A user resize of the overlay starts and ends. No payload.
inline const QString marbletabOverlayResizeBegan = QStringLiteral("MarbletabOverlayResizeBegan");
inline const QString marbletabOverlayResizeEnded = QStringLiteral("MarbletabOverlayResizeEnded");
// The overlay's keep-open toggle flipped "keepOverlayOpen". No payload.
inline const QString marbletabKeepOpenChanged = QStringLiteral("MarbletabKeepOpenChanged");
// A height preset was chosen in the settings. No payload.
inline const QString marbletabApplyOverlayHeight = QStringLiteral("MarbletabApplyOverlayHeight");
// The paste-queue panel should take its fitting size. No payload.
inline const QString marbletabApplyPasteQueueSize = QStringLiteral("MarbletabApplyPasteQueueSize");
// The overlay's content measured itself. "height": double (the panel height it wants);
// "minimumHeight": double (where its fixed parts still fit, never below 120).
inline const QString marbletabFitContentHeight = QStringLiteral("MarbletabFitContentHeight");

namespace NotificationKey {
inline const QString reversed = QStringLiteral("reversed");
inline const QString frontmostApp = QStringLiteral("frontmostApp");
inline const QString frontmostIcon = QStringLiteral("frontmostIcon");
inline const QString index = QStringLiteral("index");
inline const QString height = QStringLiteral("height");
inline const QString minimumHeight = QStringLiteral("minimumHeight");
} // namespace NotificationKey
