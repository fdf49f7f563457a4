#pragma once

#include <QPushButton>

namespace chordwell {

// The recorder's idle control: the shortcut's text on a rounded gray chip that darkens under the
// pointer, with the pointing-hand cursor. A click starts a recording.
class ShortcutButton : public QPushButton {
    Q_OBJECT
public:
    explicit ShortcutButton(QWidget* parent = nullptr);

    // The text is dimmed for an unbound shortcut.
    void setShortcutText(const QString& text, bool unbound);
    bool isDimmed() const { return dimmed_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool dimmed_ = false;
};

} // namespace chordwell
