#pragma once

#include "Marbletab/Themes/Theme.h"

#include <QWidget>

class ThemeManager;

#include <QEvent>

// Wraps the root widget of a window or panel: the only place where the selected theme enters
// the widget tree. It tints its content with the theme's accent and, when the theme or the
// light/dark scheme changes (and once when it takes its content), sends themeChangeEvent() to
// every widget below it and repaints them. A view that keeps colours of its own (a label's
// palette, a tinted icon) sets them again on that event.
class ThemedContainer : public QWidget {
    Q_OBJECT
public:
    ThemedContainer(ThemeManager& manager, QWidget* content, QWidget* parent = nullptr);

    // The event type a themed view receives when it should re-read its colours.
    static QEvent::Type themeChangeEvent();

    const Theme& theme() const { return theme_; }
    QWidget* content() const { return content_; }

    // The theme in effect for `widget`: that of the nearest container above it (or itself),
    // else the system theme.
    static const Theme& theme(const QWidget* widget);

private:
    void refresh();

    ThemeManager& manager_;
    QWidget* content_;
    Theme theme_;
};
