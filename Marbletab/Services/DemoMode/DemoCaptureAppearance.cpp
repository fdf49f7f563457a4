/*
 * Converts the capture appearance to and from text and the application's mode, and to a menu
 * title. The two mode conversions are inverses, so a round trip gives back the value it began
 * with.
 */
#include "Marbletab/Services/DemoMode/DemoCaptureAppearance.h"

QString toString(DemoCaptureAppearance appearance)
{
    switch (appearance) {
    case DemoCaptureAppearance::system: return QStringLiteral("system");
    case DemoCaptureAppearance::light: return QStringLiteral("light");
    case DemoCaptureAppearance::dark: return QStringLiteral("dark");
    }
    // Reached only by a value outside the enumerators, such as a cast integer, which yields a null
    // string.
    return {};
}

template <>
std::optional<DemoCaptureAppearance> fromString<DemoCaptureAppearance>(QStringView text)
{
    return enumFromString(text, allDemoCaptureAppearances);
}

QString title(DemoCaptureAppearance appearance)
{
    switch (appearance) {
    case DemoCaptureAppearance::system: return QStringLiteral("System");
    case DemoCaptureAppearance::light: return QStringLiteral("Light");
    case DemoCaptureAppearance::dark: return QStringLiteral("Dark");
    }
    return {};
}

DemoCaptureAppearance demoCaptureAppearance(AppearanceMode applicationMode)
{
    switch (applicationMode) {
    case AppearanceMode::light: return DemoCaptureAppearance::light;
    case AppearanceMode::dark: return DemoCaptureAppearance::dark;
    // The system case shares the final return with values outside the enumerators, so an unknown
    // mode also follows the desktop.
    case AppearanceMode::system: break;
    }
    return DemoCaptureAppearance::system;
}

AppearanceMode appearanceMode(DemoCaptureAppearance appearance)
{
    switch (appearance) {
    case DemoCaptureAppearance::light: return AppearanceMode::light;
    case DemoCaptureAppearance::dark: return AppearanceMode::dark;
    case DemoCaptureAppearance::system: break;
    }
    return AppearanceMode::system;
}
