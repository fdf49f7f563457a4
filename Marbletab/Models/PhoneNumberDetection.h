#pragma once

#include <QStringView>

// Whether a copied text is a phone number. The matcher is a module of its own, opened when first
// needed; after launch the app opens it on a worker, so no copy waits for it.
namespace PhoneNumberDetection {

// Whether the trimmed text is one valid phone number and nothing else; numbers written without a
// country code are read as the user's territory's (the US for C/POSIX). False when the matcher's
// module is missing.
bool isWholePhoneNumber(QStringView trimmed);
// Opens the matcher's module on the calling thread.
void preload();

} // namespace PhoneNumberDetection
