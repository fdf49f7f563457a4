// Feeds arbitrary bytes to the export-file reader. Whatever comes in, decoding must end in a record
// or an error value; a record written out and read again must write the same bytes.
#include "Marbletab/Models/ClipboardExport.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto decoded = ClipboardExport::decode(bytes);
    if (!decoded.ok()) {
        if (decoded.error().message().isEmpty())
            std::abort();
        return 0;
    }
    // The first write fixes defaults (a missing timestamp) and drops fractions of seconds; from
    // then on writing and reading must be stable.
    const QByteArray first = decoded.value().encode();
    const auto again = ClipboardExport::decode(first);
    if (!again.ok() || again.value().encode() != first)
        std::abort();
    return 0;
}
