#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class SegmentedPicker;
class SettingsRouter;

namespace platform {
class UserDefaults;
}

// The Overlay tab's "Behavior" section: what the overlay keeps between openings, keep-open, the
// row numbers and their badge style, and what the Saved and Lists pills open. Every switch writes
// its key at once; the overlay reads the keys when it next acts.
class OverlayBehaviorSection : public QWidget {
    Q_OBJECT
public:
    struct ShortcutTexts {
        std::function<QString()> summon;   // the global hot key that opens the overlay
        std::function<QString()> keepOpen; // the overlay's keep-open shortcut
    };

    OverlayBehaviorSection(platform::UserDefaults& settings, SettingsRouter& router, const ShortcutTexts& shortcuts,
                           QWidget* parent = nullptr);

    QCheckBox* toggle(const QString& title) const;
    QLabel* rowNumbersCaption() const { return rowNumbersCaption_; }
    SegmentedPicker* badgeStylePicker() const { return badgeStyle_; }

private:
    void refresh();

    platform::UserDefaults& settings_;
    QLabel* rowNumbersCaption_;
    SegmentedPicker* badgeStyle_;
};
