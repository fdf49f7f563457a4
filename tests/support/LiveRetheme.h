#pragma once

// Every window follows a change of theme or of light and dark while it shows: made in one
// appearance and switched to each of the others, it looks exactly as one made in that appearance.
#include "support/ScopedAppearance.h"
#include "support/ScreenshotChecks.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// `make` builds the window (and shows it) as a screenshot test does and returns what owns it;
// `window` picks the window to compare from that owner (a sheet over a host, say); `settle` lets
// it finish laying out and painting. On a difference both pictures are written to `directory`.
inline void expectRethemesLive(const std::function<std::unique_ptr<QWidget>()>& make,
                               const std::function<QWidget*(QWidget& owner)>& window, const QString& directory,
                               const QString& name, const std::function<void()>& settle)
{
    std::unique_ptr<QWidget> live;
    {
        ScopedAppearance first(Theme::system(), false);
        live = make();
        settle();
    }
    // Only the newest window has the keyboard: neither shows a focus ring, so that only the
    // appearance tells them apart.
    const auto grabUnfocused = [&](QWidget& shown) {
        if (QWidget* focused = shown.focusWidget())
            focused->clearFocus();
        settle();
        return shown.grab().toImage();
    };
    forEachAppearance([&](const Theme& theme, bool dark) {
        settle();
        const QImage switched = grabUnfocused(*window(*live));
        const std::unique_ptr<QWidget> fresh = make();
        settle();
        const QImage made = grabUnfocused(*window(*fresh));
        const QString difference = screenshotchecks::imageDifference(switched, made);
        EXPECT_TRUE(difference.isEmpty()) << name.toStdString() << " switched live to "
                                          << appearanceFileName(theme, dark).toStdString() << ": "
                                          << difference.toStdString();
        if (!difference.isEmpty()) {
            QDir().mkpath(directory);
            const QString stem = directory + u'/' + name + QStringLiteral("-live-") + appearanceFileName(theme, dark);
            switched.save(stem + QStringLiteral("-switched.png"));
            made.save(stem + QStringLiteral("-made.png"));
        }
    });
}

// The same for a window that is what `make` returns.
inline void expectRethemesLive(const std::function<std::unique_ptr<QWidget>()>& make, const QString& directory,
                               const QString& name, const std::function<void()>& settle)
{
    expectRethemesLive(make, [](QWidget& owner) { return &owner; }, directory, name, settle);
}
