#pragma once

#include <QString>

#include <stdexcept>

// Why the start-up reconciliation of interrupted saves could not finish.
class RecoveryJournalError : public std::runtime_error {
public:
    enum class Code {
        // The saved rows of one id do not carry the journalled tokens one to one.
        ambiguousSurvivor,
        // A journal entry names a model type that the reconciliation was not given.
        unknownModel,
    };

    static RecoveryJournalError ambiguousSurvivor(const QString& detail = {});
    static RecoveryJournalError unknownModel(const QString& detail = {});

    Code code() const { return code_; }
    // Extra context for the log (the type name or id concerned), possibly empty.
    const QString& detail() const { return detail_; }

    static QString toString(Code code);

private:
    RecoveryJournalError(Code code, const QString& detail);

    Code code_;
    QString detail_;
};
