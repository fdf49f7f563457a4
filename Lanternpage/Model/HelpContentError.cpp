/*
 * Builds the errors that manifest loading throws. The constructor is private, so callers go
 * through the static functions, which pick the kind; what() and errorDescription() get their
 * wording from the same describe().
 */
#include "Lanternpage/Model/HelpContentError.h"

namespace lanternpage {

namespace {

QString describe(HelpContentError::Kind kind, const QString& name, const QString& underlying)
{
    if (kind == HelpContentError::Kind::manifestNotFound)
        return QStringLiteral("Help manifest '%1' was not found in the bundle.").arg(name);
    return QStringLiteral("Help manifest '%1' could not be read: %2").arg(name, underlying);
}

} // namespace

// The base class is initialised before the members, so describe() reads name and underlying before
// they are moved from.
HelpContentError::HelpContentError(Kind kind, QString name, QString underlying)
    : std::runtime_error(describe(kind, name, underlying).toStdString())
    , kind_(kind)
    , name_(std::move(name))
    , underlying_(std::move(underlying))
{
}

HelpContentError HelpContentError::manifestNotFound(const QString& name)
{
    return HelpContentError(Kind::manifestNotFound, name, QString());
}

HelpContentError HelpContentError::manifestUnreadable(const QString& name, const QString& underlying)
{
    return HelpContentError(Kind::manifestUnreadable, name, underlying);
}

QString HelpContentError::errorDescription() const
{
    return describe(kind_, name_, underlying_);
}

} // namespace lanternpage
