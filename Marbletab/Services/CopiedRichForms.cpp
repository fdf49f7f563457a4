/*
 * Reads both rich forms off the clipboard, holding each to the size cap separately.
 */
#include "Marbletab/Services/CopiedRichForms.h"

#include "Platform/Pasteboard.h"

namespace {

std::optional<QByteArray> kept(const std::optional<QByteArray>& data)
{
    if (!data || data->size() > CopiedRichForms::cap)
        return std::nullopt;
    return data;
}

} // namespace

CopiedRichForms CopiedRichForms::read(platform::Pasteboard& pasteboard)
{
    namespace T = platform::PasteboardType;
    auto rtf = pasteboard.data(T::rtf);
    // An rtf over the cap still counts as found here, so the alternative is not tried.
    if (!rtf)
        rtf = pasteboard.data(T::rtfAlternative);
    return {kept(rtf), kept(pasteboard.data(T::html))};
}
