/*
 * Measures how legible a window's colours are and whether it paints its theme's background. One
 * check works on colours alone, pairing palette and theme inks with the backgrounds they sit on;
 * the other renders the window and samples a pixel. Both return text that is empty when nothing is
 * wrong, and the last function turns that text into test failures.
 */
#include "support/ContrastChecks.h"

#include "Marbletab/Themes/Contrast.h"
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Views/Common/ThemedContainer.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace contrastchecks {

QStringList faintColors(const QWidget& window)
{
    const auto* held = qobject_cast<const ThemedContainer*>(&window);
    // The window may itself be the container; otherwise the search covers its descendants at any
    // depth, and without one the window's own palette is used.
    if (!held)
        held = window.findChild<ThemedContainer*>();
    const QPalette palette = held ? held->palette() : window.palette();
    const Theme& theme = ThemedContainer::theme(&window);
    const QColor surface = theme.solidSurface.resolved();
    // Reads the Active group explicitly, so the result does not depend on whether the window has
    // focus during the test.
    const auto role = [&](QPalette::ColorRole r) { return palette.color(QPalette::Active, r); };
    struct Pair {
        const char* name;
        QColor ink;
        QColor background;
        double minimum;
    };
    // Palette roles and theme colours are separate sources for similar text, so both are measured
    // against the surface.
    const Pair pairs[] = {
        {"window text on the surface", role(QPalette::WindowText), surface, contrast::text},
        {"secondary text on the surface", role(QPalette::PlaceholderText), surface, contrast::text},
        {"link on the surface", role(QPalette::Link), surface, contrast::text},
        {"theme text on the surface", theme.textPrimary.resolved(), surface, contrast::text},
        {"theme secondary text on the surface", theme.textSecondary.resolved(), surface, contrast::text},
        {"field text on its field", role(QPalette::Text), role(QPalette::Base), contrast::text},
        {"placeholder on its field", role(QPalette::PlaceholderText), role(QPalette::Base), contrast::text},
        {"button text on its button", role(QPalette::ButtonText), role(QPalette::Button), contrast::text},
        {"highlighted text on the highlight", role(QPalette::HighlightedText), role(QPalette::Highlight),
         contrast::text},
        {"control border on the surface", role(QPalette::Dark), surface, contrast::control},
        {"control border on its field", role(QPalette::Dark), role(QPalette::Base), contrast::control},
        {"focus mark on the surface", role(QPalette::Highlight), surface, contrast::control},
    };
    QStringList faults;
    for (const Pair& pair : pairs) {
        // The unrounded ratio is compared: 4.496 fails a minimum of 4.5 although the message
        // prints it as 4.50.
        const double ratio = contrast::ratio(pair.ink, pair.background);
        if (ratio < pair.minimum)
            faults << QStringLiteral("%1: %2 on %3 is %4:1, under %5:1")
                          .arg(QString::fromLatin1(pair.name), pair.ink.name(QColor::HexArgb),
                               pair.background.name(QColor::HexArgb))
                          .arg(ratio, 0, 'f', 2)
                          .arg(pair.minimum);
    }
    return faults;
}

QString offThemeSurface(const QWidget& window)
{
    const QColor expected = ThemeManager::shared().selected().solidSurface.resolved();
    // grab() is not const, hence the cast; it renders the widget with its children.
    const QImage picture = const_cast<QWidget&>(window).grab().toImage();
    const QPoint inside(picture.width() / 2, 4);
    const QColor painted = picture.pixelColor(std::min(inside.x(), picture.width() - 1), inside.y());
    // Identical colours have a ratio of 1, so the margin up to 1.02 tolerates tiny differences in
    // rendering.
    if (contrast::ratio(painted, expected) < 1.02)
        return {};
    return QStringLiteral("%1 paints %2 where the theme's surface is %3")
        .arg(QString::fromLatin1(window.metaObject()->className()), painted.name(), expected.name());
}

void expectReadsInTheme(const QWidget& window, const QString& shot)
{
    // These failures are not fatal, so every faint pair is reported and the surface check still
    // runs.
    for (const QString& fault : faintColors(window))
        ADD_FAILURE() << shot.toStdString() << ": " << fault.toStdString();
    const QString surface = offThemeSurface(window);
    EXPECT_TRUE(surface.isEmpty()) << shot.toStdString() << ": " << surface.toStdString();
}

} // namespace contrastchecks
