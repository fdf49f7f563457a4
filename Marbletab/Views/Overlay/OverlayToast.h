#pragma once

#include "Marbletab/Views/Overlay/PanelToastPill.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <optional>

class PanelFloatingLayer;
class QWidget;

// The overlay's own short notices, as a pill in its floating layer: one at a time, a new one
// replacing the last, each up long enough to be read.
class OverlayToast : public QObject {
    Q_OBJECT
public:
    using Mark = PanelToastPill::Mark;

    OverlayToast(PanelFloatingLayer& layer, QObject* parent);

    // A confirmation carries the check mark; a notice that there was nothing to do does not.
    void show(const QString& text, Mark mark = Mark::done);
    // The notice up now.
    const std::optional<QString>& text() const { return text_; }

    // How long a short notice stays up (milliseconds); a longer text (a path) stays long enough
    // to be read.
    static constexpr int kMilliseconds = 1600;
    static constexpr int kMillisecondsPerCharacter = 60;
    static int milliseconds(const QString& text);

private:
    void refresh();

    PanelFloatingLayer& layer_;
    std::optional<QString> text_;
    Mark mark_ = Mark::done;
    QPointer<QWidget> pill_;
    QTimer timer_;
};
