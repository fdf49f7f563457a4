#include "Marbletab/Models/PhoneNumberDetection.h"

#include "Marbletab/Models/PhoneNumbers/WholePhoneNumber.h"
#include "Marbletab/Utilities/TextUtilities.h"
#include "Platform/LoadableModule.h"

#include <QByteArray>
#include <QLocale>

#include <string>

namespace {

platform::LoadableModule& matcherModule()
{
    static platform::LoadableModule module(kPhoneNumbersModule);
    return module;
}

const std::string& region()
{
    static const std::string region = [] {
        const QLocale::Territory territory = QLocale::system().territory();
        const QString code = territory == QLocale::AnyTerritory ? QString() : QLocale::territoryToCode(territory);
        return code.size() == 2 ? code.toStdString() : std::string("US");
    }();
    return region;
}

// libphonenumber refuses to parse anything longer than this, so no longer text can be one
// number; checking first keeps detection of large texts from scanning them for numbers.
constexpr qsizetype kMaxInputLength = 250;

} // namespace

namespace PhoneNumberDetection {

bool isWholePhoneNumber(QStringView trimmed)
{
    // UTF-8 never has fewer bytes than UTF-16 has units, so the length test can come first.
    if (trimmed.size() > kMaxInputLength || graphemeCountUpTo(trimmed, 7) < 7)
        return false;
    const QByteArray utf8 = trimmed.toUtf8();
    if (utf8.size() > kMaxInputLength)
        return false;
    static WholePhoneNumberFunction* const matches =
        matcherModule().function<WholePhoneNumberFunction>("tovan_isWholePhoneNumber");
    return matches && matches(utf8.constData(), size_t(utf8.size()), region().c_str());
}

void preload()
{
    matcherModule().preload();
}

} // namespace PhoneNumberDetection
