/*
 * Turns each age preset into its stored text, its picker title and its length in days or seconds.
 * The seconds are computed from the days, so those two cannot disagree; the titles repeat the
 * numbers by hand and have to change with them.
 */
#include "Marbletab/Models/AgePreset.h"

QString toString(AgePreset preset)
{
    switch (preset) {
    case AgePreset::any: return QStringLiteral("any");
    case AgePreset::day: return QStringLiteral("day");
    case AgePreset::week: return QStringLiteral("week");
    case AgePreset::month: return QStringLiteral("month");
    case AgePreset::quarter: return QStringLiteral("quarter");
    }
    // Reached only by a value outside the enum, such as one cast from an integer; it is then
    // written as the preset that has no limit.
    return QStringLiteral("any");
}

template <>
std::optional<AgePreset> fromString<AgePreset>(QStringView text)
{
    return enumFromString(text, allAgePresets);
}

QString title(AgePreset preset)
{
    switch (preset) {
    case AgePreset::any: return QStringLiteral("Any age");
    case AgePreset::day: return QStringLiteral("Older than 24 hours");
    case AgePreset::week: return QStringLiteral("Older than 7 days");
    case AgePreset::month: return QStringLiteral("Older than 30 days");
    case AgePreset::quarter: return QStringLiteral("Older than 90 days");
    }
    return {};
}

std::optional<int> retentionDays(AgePreset preset)
{
    switch (preset) {
    case AgePreset::any: return std::nullopt;
    case AgePreset::day: return 1;
    case AgePreset::week: return 7;
    case AgePreset::month: return 30;
    case AgePreset::quarter: return 90;
    }
    return std::nullopt;
}

std::optional<qint64> ageSeconds(AgePreset preset)
{
    const std::optional<int> days = retentionDays(preset);
    // `quarter` gives 90 * 86'400 = 7'776'000; `any` has no days and so no seconds.
    return days ? std::optional<qint64>(qint64(*days) * 86'400) : std::nullopt;
}
