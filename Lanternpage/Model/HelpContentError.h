#pragma once

#include <QString>

#include <stdexcept>

namespace lanternpage {

// Why a help manifest could not be loaded.
class HelpContentError : public std::runtime_error {
public:
    enum class Kind { manifestNotFound, manifestUnreadable };

    static HelpContentError manifestNotFound(const QString& name);
    static HelpContentError manifestUnreadable(const QString& name, const QString& underlying);

    Kind kind() const { return kind_; }
    // The manifest name exactly as the caller gave it.
    const QString& name() const { return name_; }
    // The read or decode error; empty for a missing manifest.
    const QString& underlying() const { return underlying_; }
    // The message for people.
    QString errorDescription() const;

private:
    HelpContentError(Kind kind, QString name, QString underlying);

    Kind kind_;
    QString name_;
    QString underlying_;
};

} // namespace lanternpage
