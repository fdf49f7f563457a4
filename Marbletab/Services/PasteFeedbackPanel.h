#pragma once

#include <QWidget>

// The toast's window: frameless, above other windows, never focused or activated, and
// transparent to the mouse so clicks reach the window beneath. Paints its own rounded background:
// slightly translucent where a compositor shows it, else opaque with its corners cut by a mask
// (a translucent pixel without a compositor shows black).
class PasteFeedbackPanel : public QWidget {
    Q_OBJECT
public:
    explicit PasteFeedbackPanel(QWidget* parent = nullptr);

    static constexpr qreal kCornerRadius = 12;

    bool isCompositing() const { return compositing_; }
    void setCompositing(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateMask();

    bool compositing_ = false;
};
