/*
 * Tells whether a text is one phone number by taking the first valid match and comparing it with
 * the whole text: a number inside a sentence fails.
 */
#include "Marbletab/Models/PhoneNumbers/WholePhoneNumber.h"

#include <phonenumbers/phonenumbermatch.h>
#include <phonenumbers/phonenumbermatcher.h>
#include <phonenumbers/phonenumberutil.h>

#include <limits>
#include <string>

// C linkage keeps the exported name unmangled, as PhoneNumberDetection looks it up by that exact
// string.
extern "C" __attribute__((visibility("default"))) bool tovan_isWholePhoneNumber(const char* utf8, std::size_t size,
                                                                                const char* region)
{
    using namespace i18n::phonenumbers;
    const std::string text(utf8, size);
    PhoneNumberMatcher matcher(*PhoneNumberUtil::GetInstance(), text, region, PhoneNumberMatcher::VALID,
                               std::numeric_limits<int>::max());
    if (!matcher.HasNext())
        return false;
    PhoneNumberMatch match;
    if (!matcher.Next(&match))
        return false;
    // The number must span the whole text.
    return match.start() == 0 && match.raw_string() == text;
}
