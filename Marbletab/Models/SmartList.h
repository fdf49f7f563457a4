#pragma once

#include "Marbletab/Models/SmartCriterion.h"
#include "Marbletab/Utilities/EnumText.h"
#include "Platform/ObjectStore/ObjectStore.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// How a smart list combines its conditions.
enum class SmartMatchMode { all, any };
QString toString(SmartMatchMode mode);
template <>
std::optional<SmartMatchMode> fromString<SmartMatchMode>(QStringView text);
void to_json(nlohmann::json& json, SmartMatchMode mode);
void from_json(const nlohmann::json& json, SmartMatchMode& mode);

#define SMART_LIST_FIELDS(FIELD)                                                                      \
    FIELD(recoveryToken, setRecoveryToken, std::optional<QUuid>, std::nullopt)                       \
    FIELD(id, setId, QUuid, QUuid::createUuid(), platform::FieldOption::indexed)                     \
    FIELD(name, setName, QString, QString())                                                         \
    FIELD(icon, setIcon, QString, QStringLiteral("line.3.horizontal.decrease.circle"))               \
    FIELD(color, setColor, QString, QStringLiteral("blue"))                                          \
    FIELD(matchModeRaw, setMatchModeRaw, QString, QStringLiteral("all"))                             \
    FIELD(criteriaRaw, setCriteriaRaw, QStringList, QStringList())                                   \
    FIELD(followsFrontmostApp, setFollowsFrontmostApp, bool, false)                                  \
    FIELD(isSystem, setIsSystem, bool, false)                                                        \
    FIELD(sortIndex, setSortIndex, qint64, 0)                                                        \
    FIELD(createdAt, setCreatedAt, QDateTime, QDateTime::currentDateTimeUtc())

// A saved query over the history: the items of the frontmost application, or the items that
// satisfy all (or any) of its conditions. Membership is computed on every call.
class SmartList : public platform::PersistentModel {
    TOVAN_PERSISTENT_MODEL(SmartList, SMART_LIST_FIELDS)

public:
    SmartList(QString name, const QList<SmartCriterion>& criteria, SmartMatchMode matchMode,
              QString icon = QStringLiteral("line.3.horizontal.decrease.circle"), QString color = QStringLiteral("blue"),
              bool followsFrontmostApp = false, bool isSystem = false, qint64 sortIndex = 0);

    // "any" means any; every other stored text means all.
    SmartMatchMode matchMode() const;

    // Decoded from `criteriaRaw`; malformed entries are skipped (and kept in storage).
    QList<SmartCriterion> criteria() const;
    void setCriteria(const QList<SmartCriterion>& criteria);

    bool matches(const ClipboardItem& item, const std::optional<QString>& frontmostApp) const;
    bool matches(const ClipboardItem& item, const std::optional<QString>& frontmostApp, const QDateTime& now,
                 const Calendar& calendar) const;

    QString summary() const;

    // One stored condition: field, U+0001, operator, U+0001, value.
    static QString encode(const SmartCriterion& criterion);
    static std::optional<SmartCriterion> decode(QStringView entry);

private:
    // Decoded conditions of the stored list they came from. Holding that list keeps its data
    // alive, so an unchanged pointer means unchanged entries.
    mutable QStringList decodedFrom_;
    mutable QList<SmartCriterion> decoded_;
};
