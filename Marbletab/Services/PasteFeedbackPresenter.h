#pragma once

#include "Marbletab/Services/PasteFeedbackPanel.h"

#include <QLabel>
#include <QObject>
#include <QRectF>
#include <QUuid>

#include <functional>
#include <optional>

// Shows a short message near the bottom of the screen under the mouse after a commit: what was
// pasted or copied, or why a paste was refused. One panel, reused for every message; a newer
// message replaces the one on screen, and an older message's dismissal never cuts it short.
class PasteFeedbackPresenter : public QObject {
    Q_OBJECT
public:
    using ScheduleDismissal = std::function<void(double seconds, std::function<void()> action)>;

    // A screen in X root coordinates; the first one in the list is the primary screen.
    struct Screen {
        QRectF frame;
        QRectF visibleFrame;
    };
    struct Environment {
        std::function<QList<Screen>()> screens;
        std::function<QPointF()> mouseLocation; // X root coordinates
        // Whether a compositor shows translucent windows.
        std::function<bool()> isCompositing;
        static Environment live();
    };

    // Sizes in the bottom-left, y-up space; the label and icon frames are in panel coordinates.
    struct Layout {
        QRectF panel;
        QRectF label;
        QRectF icon;
    };
    // `visibleFrame` in bottom-left space; `measure` gives the text height for a width.
    static Layout layout(const QRectF& visibleFrame, const std::function<qreal(qreal width)>& measure);

    static PasteFeedbackPresenter& shared();
    explicit PasteFeedbackPresenter(ScheduleDismissal scheduleDismissal = {}, Environment environment = Environment::live());

    void show(const QString& message, bool isFailure);

    PasteFeedbackPanel* panel() const { return panel_; }
    QLabel* messageField() const { return messageField_; }
    QLabel* iconView() const { return iconView_; }
    std::optional<QUuid> presentationID() const { return presentationID_; }

    static constexpr double kInfoDuration = 2.0;
    static constexpr double kFailureDuration = 6.0;

private:
    PasteFeedbackPanel* panel_;
    QLabel* messageField_;
    QLabel* iconView_;
    ScheduleDismissal scheduleDismissal_;
    Environment environment_;
    std::optional<QUuid> presentationID_;
};
