#pragma once

#include "Marbletab/Themes/Theme.h"

#include <QEvent>
#include <QWidget>

class ThemeManager;

// Wraps the root widget of a window or panel: the only place where the selected theme enters
// the widget tree. It tints its content with the theme's accent and, when the theme or the
// light/dark scheme changes (and once when it takes its content), sends themeChangeEvent() to
// every widget below it and repaints them. A view that keeps colours of its own (a label's
// palette, a tinted icon) sets them again on that event. The sheets a window opens (dialogs
// parented to the window that holds the container) draw in its theme and follow it too.
class ThemedContainer : public QWidget {
    Q_OBJECT
public:
    ThemedContainer(ThemeManager& manager, QWidget* content, QWidget* parent = nullptr);

    // The event type a themed view receives when it should re-read its colours.
    static QEvent::Type themeChangeEvent();

    const Theme& theme() const { return theme_; }
    QWidget* content() const { return content_; }

    // The theme in effect for `widget`: that of the nearest container above it (or itself), or
    // of the container held by a window above it, else the system theme.
    static const Theme& theme(const QWidget* widget);
    // Fills a window's or sheet's background with its theme's solid surface.
    static void paintSurface(QWidget* widget);

private:
    static const ThemedContainer* of(const QWidget* widget);
    void refresh();

    ThemeManager& manager_;
    QWidget* content_;
    Theme theme_;
};
