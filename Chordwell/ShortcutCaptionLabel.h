#pragma once

#include "Chordwell/ShortcutRowCaption.h"

#include <QColor>
#include <QWidget>

class QLabel;

namespace chordwell {

// A caption line of the shortcut settings: the caption's icon and its message, wrapping, in red
// for a refusal and in the given warning colour otherwise. Hidden without a caption.
class ShortcutCaptionLabel : public QWidget {
    Q_OBJECT
public:
    static QColor refusalRed() { return QColor(0xE0, 0x35, 0x2B); }

    explicit ShortcutCaptionLabel(QWidget* parent = nullptr);

    // `withPrefix`: the accessible name starts with the caption's prefix ("Not saved. " …).
    void setCaption(const std::optional<ShortcutRowCaption>& caption, const QColor& warning, bool withPrefix = true);
    const std::optional<ShortcutRowCaption>& caption() const { return caption_; }
    QLabel* textLabel() const { return text_; }
    QColor textColour() const;

Q_SIGNALS:
    // A caption with another message than before came up; with its accessible text.
    void shown(const QString& accessibleText);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::optional<ShortcutRowCaption> caption_;
    QLabel* icon_;
    QLabel* text_;
};

} // namespace chordwell
