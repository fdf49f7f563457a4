/*
 * Builds the text that what() returns once, at construction, from the code's name and the optional
 * detail, and keeps both parts for callers that need them separately. The constructor is private,
 * so outside code gets its errors from the named factories.
 */
#include "Marbletab/Persistence/RecoveryJournalError.h"

namespace {

std::string describe(RecoveryJournalError::Code code, const QString& detail)
{
    QString text = RecoveryJournalError::toString(code);
    // Detail "Snippet" with unknownModel reads "unknownModel: Snippet"; an empty detail leaves the
    // bare name, with no trailing colon.
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    return text.toStdString();
}

} // namespace

RecoveryJournalError::RecoveryJournalError(Code code, const QString& detail)
    : std::runtime_error(describe(code, detail))
    , code_(code)
    , detail_(detail)
{
}

RecoveryJournalError RecoveryJournalError::ambiguousSurvivor(const QString& detail)
{
    return RecoveryJournalError(Code::ambiguousSurvivor, detail);
}

RecoveryJournalError RecoveryJournalError::unknownModel(const QString& detail)
{
    return RecoveryJournalError(Code::unknownModel, detail);
}

QString RecoveryJournalError::toString(Code code)
{
    switch (code) {
    case Code::ambiguousSurvivor: return QStringLiteral("ambiguousSurvivor");
    case Code::unknownModel: return QStringLiteral("unknownModel");
    }
    return {};
}
