#pragma once

#include <QList>
#include <QString>

#include <utility>

// A text folded for loose matching: decomposed, its accents dropped and its case folded as every
// search folds it (Platform/CaseFolding.h), so that "Résumé" and "RESUME" fold alike. Every folded
// character remembers the character of the original text it came from, so a match in the folded
// text can be marked in the original.
class FoldedText {
public:
    explicit FoldedText(const QString& text);

    static QString fold(const QString& text);

    const QString& original() const { return original_; }
    const QString& folded() const { return folded_; }
    bool contains(const QString& foldedNeedle) const;
    // The ranges (start, length) of the original text where the folded needle occurs, left to
    // right and never overlapping; none for an empty needle.
    QList<std::pair<qsizetype, qsizetype>> occurrences(const QString& foldedNeedle) const;

private:
    QString original_;
    QString folded_;
    // For each unit of folded_, the start of its original character; one more entry holds the
    // original's length.
    QList<qsizetype> origin_;
};
