#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The separator choices for splitting a text into paste-queue entries. The custom text lives
// beside the choice in the split popover; this type carries none.
enum class SplitDelimiter { newline, comma, tab, custom };

QString toString(SplitDelimiter delimiter);
// Exactly the four raw values (case-sensitive); anything else gives none.
std::optional<SplitDelimiter> splitDelimiterFromRawValue(QStringView rawValue);
const QList<SplitDelimiter>& allSplitDelimiters();
