// The settings table: every setting's key, stored type, default and range, and how a read treats
// an absent key, a value of another type and one out of range.
#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Platform/UserDefaults.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Members are built in the order written, so the directory exists before the defaults take a path
// inside it, and they are destroyed in reverse, so the defaults go before the directory is
// removed. Swapping the two would break both. Each test makes its own, so no stored value carries
// over to another.
struct Domain {
    QTemporaryDir dir;
    platform::UserDefaults defaults{dir.filePath(QStringLiteral("settings.json"))};
};

// A value of the setting's type other than its default (within its range).
QVariant anotherValue(const Setting& setting)
{
    // An integer moves one up, or one down when its default already sits at the maximum, so the
    // result stays in range as long as the range holds more than one value.
    switch (setting.type) {
    case Setting::Type::flag: return !setting.flagDefault;
    case Setting::Type::integer:
        return setting.integerDefault < setting.range.max ? setting.integerDefault + 1 : setting.integerDefault - 1;
    case Setting::Type::real: return setting.realDefault + 1.5;
    case Setting::Type::text: return QString(QString::fromUtf8(setting.textDefault) + QStringLiteral("é"));
    // The length is given because the first byte is zero: without it the array would end there and
    // come out empty.
    case Setting::Type::bytes: return QByteArray("\x00\xff", 2);
    }
    return {};
}

// A value no setting of this type accepts.
QVariant valueOfAnotherType(const Setting& setting)
{
    // Both choices are values QVariant would gladly convert: "1" turns into true, 1, 1.0 or a
    // byte, and true turns into "true". A read that converts instead of checking the type is
    // therefore caught.
    return setting.type == Setting::Type::text ? QVariant(true) : QVariant(QStringLiteral("1"));
}

} // namespace

TEST(SettingsKeys, EverySettingHasOneKeyAndADefaultOfItsTypeWithinItsRange)
{
    // Two settings sharing a key would overwrite each other's value, so each key may turn up once.
    QSet<QString> seen;
    for (const Setting& setting : SettingsKeys::all) {
        const QString key = setting.key();
        EXPECT_FALSE(key.isEmpty());
        EXPECT_TRUE(!seen.contains(key)) << "declared twice: " << setting.name;
        seen.insert(key);
        EXPECT_EQ(QMetaType::Type(setting.fallback().typeId()), setting.metaType()) << setting.name;
        EXPECT_LE(setting.range.min, setting.range.max) << setting.name;
        // Only integers are checked against their range. The other types must keep the bounds of a
        // default-made Range, so nobody declares a limit that has no effect.
        if (setting.type == Setting::Type::integer) {
            EXPECT_GE(setting.integerDefault, setting.range.min) << setting.name;
            EXPECT_LE(setting.integerDefault, setting.range.max) << setting.name;
        } else {
            EXPECT_EQ(setting.range.min, Setting::Range{}.min) << "a range only bounds integers: " << setting.name;
            EXPECT_EQ(setting.range.max, Setting::Range{}.max) << "a range only bounds integers: " << setting.name;
        }
    }
}

TEST(SettingsKeys, EverySettingReadsItsDefaultUntilWrittenAndKeepsWhatIsWrittenAcrossALoad)
{
    Domain domain;
    for (const Setting& setting : SettingsKeys::all) {
        EXPECT_EQ(setting.read(domain.defaults), setting.fallback()) << setting.name;
        // The wrong type is stored before the right one, so the last write leaves a good value for
        // the load below.
        domain.defaults.set(setting.key(), valueOfAnotherType(setting));
        EXPECT_EQ(setting.read(domain.defaults), setting.fallback()) << "another type: " << setting.name;
        domain.defaults.set(setting.key(), anotherValue(setting));
    }
    // A second object on the same path while the first is still alive: the values must be readable
    // without waiting for the first to be destroyed. All settings are written before any is read
    // back, so one that clobbers another shows up here.
    platform::UserDefaults reloaded(domain.defaults.filePath());
    for (const Setting& setting : SettingsKeys::all)
        EXPECT_EQ(setting.read(reloaded), anotherValue(setting)) << setting.name;
}

TEST(SettingsKeys, AnIntegerOutsideItsRangeReadsAsTheDefault)
{
    Domain domain;
    for (const SettingsKey<qint64>& key : {SettingsKeys::appearanceMode, SettingsKeys::chromeOverride}) {
        const Setting::Range range = key.setting->range;
        // Both bounds belong to the range. With bounds of 0 and 2, for instance, 0 and 2 come back
        // as stored, while -1 and 3 give the default and are not clamped to the nearest bound.
        for (const qint64 stored : {range.min, range.max}) {
            domain.defaults.set(key.key(), stored);
            EXPECT_EQ(key.read(domain.defaults), stored) << key.setting->name;
        }
        for (const qint64 stored : {range.min - 1, range.max + 1}) {
            domain.defaults.set(key.key(), stored);
            EXPECT_EQ(key.read(domain.defaults), key.fallback()) << key.setting->name << " " << stored;
        }
    }
}

TEST(SettingsKeys, AnAbsentKeyAndAValueOfAnotherTypeReadAsTheDefault)
{
    Domain domain;
    auto& defaults = domain.defaults;
    // A fresh domain reads every default; nothing is written by reading.
    EXPECT_TRUE(SettingsKeys::allowQuit.read(defaults));
    EXPECT_TRUE(SettingsKeys::blockPasswords.read(defaults));
    EXPECT_EQ(SettingsKeys::historyRetentionDays.read(defaults), 30);
    EXPECT_EQ(SettingsKeys::overlayHeightVertical.read(defaults), 600.0);
    EXPECT_EQ(SettingsKeys::panelDensity.read(defaults), QStringLiteral("full"));
    EXPECT_TRUE(defaults.keys().isEmpty());

    // Values of another type are not converted.
    defaults.set(QStringLiteral("allowQuit"), QStringLiteral("no"));
    // Converted, this zero would read as false; the true expected below can only be the default.
    defaults.set(QStringLiteral("blockBankingInfo"), qint64(0));
    defaults.set(QStringLiteral("historyRetentionDays"), QStringLiteral("7"));
    defaults.set(QStringLiteral("panelDensity"), true);
    EXPECT_TRUE(SettingsKeys::allowQuit.read(defaults));
    EXPECT_TRUE(SettingsKeys::blockBankingInfo.read(defaults));
    EXPECT_EQ(SettingsKeys::historyRetentionDays.read(defaults), 30);
    EXPECT_EQ(SettingsKeys::panelDensity.read(defaults), QStringLiteral("full"));

    // Stored values of the key's type are read as they are; an integer serves a double key.
    SettingsKeys::allowQuit.write(defaults, false);
    // Stored under the raw key, because writing through the typed key would store a double and
    // leave the integer case untested.
    defaults.set(QStringLiteral("overlayHeight.vertical"), qint64(780));
    EXPECT_FALSE(SettingsKeys::allowQuit.read(defaults));
    EXPECT_EQ(SettingsKeys::overlayHeightVertical.read(defaults), 780.0);
    EXPECT_EQ(defaults.object(QStringLiteral("allowQuit")).typeId(), QMetaType::Bool);
}

TEST(SettingsKeys, ARetentionNeverOfferedReadsAsTheNextLongerOneAndNoPeriodAsTheDefault)
{
    Domain domain;
    // 1 and 365 stand as stored, 2 rises to 7, and 0 and -5 are no period and give 30. The text
    // "90" gives 30 as well, since it is not converted. The rows share one domain, each
    // overwriting the last.
    for (const auto& [stored, days] : std::vector<std::pair<QVariant, int>>{
             {QVariant(), 30}, {qint64(0), 30}, {qint64(1), 1}, {qint64(2), 7}, {qint64(-5), 30}, {qint64(365), 365},
             {QStringLiteral("90"), 30}}) {
        domain.defaults.set(QStringLiteral("historyRetentionDays"), stored);
        EXPECT_EQ(ClipboardManager::retentionDays(domain.defaults), days) << stored.toString().toStdString();
    }
}
