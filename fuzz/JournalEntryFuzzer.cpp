// Feeds arbitrary bytes to the recovery journal's entry reader: a record list or an error value,
// and a list that is read back exactly as it was written.
#include "Marbletab/Persistence/RecoveryJournalEntry.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto decoded = RecoveryJournalEntry::decode(bytes);
    if (!decoded.ok()) {
        if (decoded.error().message().isEmpty())
            std::abort();
        return 0;
    }
    const auto again = RecoveryJournalEntry::decode(RecoveryJournalEntry::encode(decoded.value()));
    if (!again.ok() || again.value() != decoded.value())
        std::abort();
    return 0;
}
