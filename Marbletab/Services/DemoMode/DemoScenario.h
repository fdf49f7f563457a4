#pragma once

#include "Marbletab/Utilities/EnumText.h"

#include <QString>

#include <array>

// The generated data sets demo mode can show.
enum class DemoScenario { showcase, minimal, heavyHistory, lightAndDark };

inline constexpr std::array<DemoScenario, 4> allDemoScenarios{
    DemoScenario::showcase, DemoScenario::minimal, DemoScenario::heavyHistory, DemoScenario::lightAndDark};

QString toString(DemoScenario scenario);
template <>
std::optional<DemoScenario> fromString<DemoScenario>(QStringView text);
// The menu title: "Showcase", "Minimal", "Heavy History", "Light & Dark".
QString title(DemoScenario scenario);
