/*
 * Keeps a preset's transforms as text tokens and decodes them afresh each time they are listed,
 * summarised or run. summary() and apply() both go through steps(), so the text shown names the
 * same steps that run.
 */
#include "Marbletab/Models/FormatPreset.h"

FormatPreset::FormatPreset(QUuid id, QString name, const QList<TransformStep>& steps, qint64 sortIndex)
    : FormatPreset()
{
    setId(id);
    setName(std::move(name));
    setSteps(steps);
    setSortIndex(sortIndex);
    setCreatedAt(QDateTime::currentDateTimeUtc());
}

QList<TransformStep> FormatPreset::steps() const
{
    QList<TransformStep> result;
    for (const QString& token : stepsRaw()) {
        if (const auto step = transformStepFromToken(token))
            result.append(*step);
    }
    return result;
}

// Replaces the whole token list, so writing back what steps() returned drops the tokens it
// skipped.
void FormatPreset::setSteps(const QList<TransformStep>& steps)
{
    QStringList tokens;
    tokens.reserve(steps.size());
    for (TransformStep step : steps)
        tokens.append(toString(step));
    setStepsRaw(tokens);
}

QString FormatPreset::summary() const
{
    const QList<TransformStep> list = steps();
    // Also reached when every stored token is unknown; apply() then returns the text unchanged.
    if (list.isEmpty())
        return QStringLiteral("As-is");
    QStringList names;
    for (TransformStep step : list)
        names.append(displayName(step));
    return names.join(QStringLiteral(" → "));
}

QString FormatPreset::apply(const QString& text) const
{
    QString result = text;
    for (TransformStep step : steps())
        result = applyTransformStep(step, result);
    return result;
}
