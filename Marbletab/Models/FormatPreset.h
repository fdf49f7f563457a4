#pragma once

#include "Marbletab/Models/TransformStep.h"
#include "Platform/ObjectStore/ObjectStore.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

#define FORMAT_PRESET_FIELDS(FIELD)                                                                   \
    FIELD(recoveryToken, setRecoveryToken, std::optional<QUuid>, std::nullopt)                       \
    FIELD(id, setId, QUuid, QUuid::createUuid(), platform::FieldOption::indexed)                     \
    FIELD(name, setName, QString, QString())                                                         \
    FIELD(stepsRaw, setStepsRaw, QStringList, QStringList())                                         \
    FIELD(sortIndex, setSortIndex, qint64, 0)                                                        \
    FIELD(createdAt, setCreatedAt, QDateTime, QDateTime::currentDateTimeUtc())

// A named list of text transforms run over an item's text before pasting it.
class FormatPreset : public platform::PersistentModel {
    TOVAN_PERSISTENT_MODEL(FormatPreset, FORMAT_PRESET_FIELDS)

public:
    FormatPreset(QUuid id, QString name, const QList<TransformStep>& steps, qint64 sortIndex);

    // Decoded from `stepsRaw`; tokens that name no step are skipped.
    QList<TransformStep> steps() const;
    void setSteps(const QList<TransformStep>& steps);

    // "As-is", or the steps' names joined with " → ".
    QString summary() const;
    // Runs the steps in order over the text.
    QString apply(const QString& text) const;
};
