#pragma once

#include <QByteArray>

#include <optional>

// The sample picture the showcase set shows as its image item: a stylised application window on
// a blue gradient, drawn in memory.
namespace DemoImage {

// PNG bytes of the picture at width × height; none for a size that makes no image.
std::optional<QByteArray> sampleScreenshotPNG(int width, int height);

} // namespace DemoImage
