#pragma once

#include "Marbletab/Utilities/EnumText.h"

#include <QString>

#include <array>

// One text transform of a format preset. Its stored token is its case name.
enum class TransformStep {
    plainText, uppercase, lowercase, titleCase, camelCase, snakeCase, kebabCase,
    trim, collapseWhitespace, removeLineBreaks
};

// All steps, in the order the preset editor offers them.
inline constexpr std::array<TransformStep, 10> transformStepEditorChoices{
    TransformStep::plainText, TransformStep::uppercase, TransformStep::lowercase,
    TransformStep::titleCase, TransformStep::camelCase, TransformStep::snakeCase,
    TransformStep::kebabCase, TransformStep::trim, TransformStep::collapseWhitespace,
    TransformStep::removeLineBreaks};

// The step's name: its id and stored token.
QString toString(TransformStep step);
// Exact name match only.
template <>
std::optional<TransformStep> fromString<TransformStep>(QStringView text);

QString displayName(TransformStep step);

// A stored token names its step by its first non-empty run of characters other than U+0001;
// anything after the U+0001 that ends the run is ignored.
std::optional<TransformStep> transformStepFromToken(QStringView token);

// Runs of spaces and tabs become one space; spaces and tabs at either end go; line breaks and
// every other character stay.
QString collapseSpacesAndTabs(QStringView text);

// The step's effect on a text.
QString applyTransformStep(TransformStep step, const QString& text);
