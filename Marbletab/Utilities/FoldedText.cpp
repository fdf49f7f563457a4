/*
 * Folds a text one original character at a time and notes for each folded unit where that
 * character began, so a match in the folded text can be turned back into a range of the original.
 * The constructor fills the two sequences in step, and the searches rely on that pairing. Needles
 * are compared as given, so callers fold them first, with fold() or an equal folding.
 */
#include "Marbletab/Utilities/FoldedText.h"

#include "Platform/CaseFolding.h"

#include <algorithm>

namespace {

// Appends the folded form of one original character (one code point).
void appendFolded(QStringView character, QString& folded)
{
    const QString decomposed = character.toString().normalized(QString::NormalizationForm_D);
    QString kept;
    for (qsizetype i = 0; i < decomposed.size();) {
        const char32_t code = decomposed.at(i).isHighSurrogate() && i + 1 < decomposed.size()
            ? QChar::surrogateToUcs4(decomposed.at(i), decomposed.at(i + 1))
            : decomposed.at(i).unicode();
        const qsizetype width = code > 0xFFFF ? 2 : 1;
        // "é" decomposes to "e" plus a nonspacing accent, and the "e" alone is kept. A character
        // that is itself such a mark folds to nothing and gets no entry in origin_.
        if (QChar::category(code) != QChar::Mark_NonSpacing)
            kept += decomposed.mid(i, width);
        i += width;
    }
    folded += platform::caseFolded(kept);
}

} // namespace

FoldedText::FoldedText(const QString& text)
    : original_(text)
{
    folded_.reserve(text.size());
    origin_.reserve(text.size() + 1);
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const qsizetype before = folded_.size();
        appendFolded(QStringView(text).mid(i, width), folded_);
        for (qsizetype unit = before; unit < folded_.size(); ++unit)
            origin_.push_back(i);
        i += width;
    }
    // Lets occurrences() read origin_[end] even when a match reaches the end of the folded text.
    origin_.push_back(text.size());
}

QString FoldedText::fold(const QString& text)
{
    return FoldedText(text).folded_;
}

bool FoldedText::contains(const QString& foldedNeedle) const
{
    return !foldedNeedle.isEmpty() && folded_.contains(foldedNeedle);
}

QList<std::pair<qsizetype, qsizetype>> FoldedText::occurrences(const QString& foldedNeedle) const
{
    QList<std::pair<qsizetype, qsizetype>> ranges;
    if (foldedNeedle.isEmpty())
        return ranges;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = folded_.indexOf(foldedNeedle, from);
        if (at < 0)
            break;
        const qsizetype end = at + foldedNeedle.size();
        const qsizetype start = origin_[at];
        // The match ends with the whole original character its last folded unit came from, and
        // takes the accents after it that folded into nothing.
        const qsizetype last = origin_[end - 1];
        const qsizetype lastEnd = std::min(original_.size(), last + (original_.at(last).isHighSurrogate() ? 2 : 1));
        // For "e", a separate accent and "a", folded_ is "ea" and origin_ is {0, 2, 3}. The needle
        // "e" gives lastEnd 1 but origin_[1] is 2, so the range is (0, 2) and covers the accent.
        const qsizetype originalEnd = std::max(lastEnd, origin_[end]);
        if (!ranges.isEmpty() && start < ranges.back().first + ranges.back().second) {
            from = end;
            continue; // one original character folded into several units and matched twice
        }
        ranges.push_back({start, originalEnd - start});
        from = end;
    }
    return ranges;
}
