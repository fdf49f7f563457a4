#pragma once

#include <cstddef>

// The phone-number matcher, in a module of its own (libphonenumber brings protobuf and abseil,
// which every launch would load otherwise): whether the UTF-8 text is one valid phone number and
// nothing else, numbers without a country code read as the region's (an ISO 3166 code).
extern "C" bool tovan_isWholePhoneNumber(const char* utf8, std::size_t size, const char* region);
using WholePhoneNumberFunction = decltype(tovan_isWholePhoneNumber);
inline constexpr char kPhoneNumbersModule[] = "libtovan_phonenumbers.so";
