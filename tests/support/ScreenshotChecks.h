#pragma once

// What a screenshot test checks in the window it shows, beyond writing the picture: every text
// whole, every control inside its window, the window's own buttons in sight, no "&" lost to a
// mnemonic or shown as "&amp;", every icon-only button named, and the chosen segment of each
// segmented picker told apart from the others at a glance, and text, control borders and focus
// marks that read in the window's theme. Each check returns one line per fault, naming the widget.
#include <QImage>
#include <QString>
#include <QStringList>

class QWidget;

namespace screenshotchecks {

// Labels and buttons whose text needs more room than they have.
QStringList clippedTexts(const QWidget& window);
// Controls reaching past the window, or past a container that clips them and does not scroll
// that way.
QStringList controlsOutside(const QWidget& window);
// Texts that lose a literal "&" (a button's or a label's with a buddy) or show an HTML entity as
// typed (a plain-text tooltip holding "&amp;").
QStringList mangledTexts(const QWidget& window);
// Buttons without a text of their own that have no tooltip, or that a screen reader cannot name.
QStringList unnamedIconButtons(const QWidget& window);
// Segmented pickers whose checked segment looks like the unchecked ones.
QStringList indistinctSegments(const QWidget& window);
// A window's own buttons (its default push button and the push buttons in its row) that a scroll
// area hides, wholly or in part: what ends or commits a window stays in sight however short the
// screen makes it.
QStringList buttonsOutOfSight(const QWidget& window);

// A top-level window's frame as the desktop shows it: a title that names the product once, and
// no maximise button on a window that cannot change its size.
QStringList windowFrameFaults(const QWidget& window);

// How two pictures of a window differ: empty when they are the same size and no more than a few
// scattered pixels (a blinking caret) differ by more than a rounding error; else what differs.
QString imageDifference(const QImage& actual, const QImage& expected);

// Every check above but the window's frame, and that the window's colours read in its theme
// (contrastchecks::faintColors), as test failures that name `shot`.
void expectShowsWell(const QWidget& window, const QString& shot);

} // namespace screenshotchecks
