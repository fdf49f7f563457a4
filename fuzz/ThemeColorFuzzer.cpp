// Any text must read as a colour (magenta when unreadable) without crashing or undefined
// behaviour.
#include "Marbletab/Themes/ThemeColorString.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QColor color = colorFromThemeString(text);
    if (!color.isValid())
        std::abort();
    float alpha = color.alphaF();
    if (!(alpha >= 0.0f && alpha <= 1.0f))
        std::abort();
    // Exercise what views do with the result.
    (void)color.toRgb().name(QColor::HexArgb);
    return 0;
}
