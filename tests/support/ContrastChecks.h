#pragma once

// Whether a window reads well in the appearance it shows (WCAG 2.1 AA): text at 4.5:1 against
// its background, control borders and focus marks at 3:1. The colours come from the window's
// palette (that of the theme container it holds, else its own) and from its theme, against the
// surface the window paints.
#include <QString>
#include <QStringList>

class QWidget;

namespace contrastchecks {

// One line per pair of colours that reads too faintly, naming the pair, its ratio and the
// minimum.
QStringList faintColors(const QWidget& window);
// The surface colours a window or sheet paints that are not its theme's: empty when the
// window's background, sampled inside its edges, is the selected theme's solid surface.
QString offThemeSurface(const QWidget& window);

// Both as test failures that name `shot`.
void expectReadsInTheme(const QWidget& window, const QString& shot);

} // namespace contrastchecks
