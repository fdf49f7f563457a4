/*
 * Maps each demo scenario to its text key and to its menu title, and finds the scenario for a
 * given key.
 */
#include "Marbletab/Services/DemoMode/DemoScenario.h"

QString toString(DemoScenario scenario)
{
    switch (scenario) {
    case DemoScenario::showcase: return QStringLiteral("showcase");
    case DemoScenario::minimal: return QStringLiteral("minimal");
    case DemoScenario::heavyHistory: return QStringLiteral("heavyHistory");
    case DemoScenario::lightAndDark: return QStringLiteral("lightAndDark");
    }
    // Reached just for a value outside the enumerators. With no default label above, a compiler
    // can warn when a new scenario lacks its case.
    return {};
}

template <>
std::optional<DemoScenario> fromString<DemoScenario>(QStringView text)
{
    return enumFromString(text, allDemoScenarios);
}

QString title(DemoScenario scenario)
{
    switch (scenario) {
    case DemoScenario::showcase: return QStringLiteral("Showcase");
    case DemoScenario::minimal: return QStringLiteral("Minimal");
    case DemoScenario::heavyHistory: return QStringLiteral("Heavy History");
    case DemoScenario::lightAndDark: return QStringLiteral("Light & Dark");
    }
    return {};
}
