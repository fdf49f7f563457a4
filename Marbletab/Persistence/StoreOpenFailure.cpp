/*
 * Turns whatever an attempt to open the store threw into a cause and a path, and words that pair
 * for the user. of() sorts the exception by type, and causeOf() sorts a StoreError further. What
 * neither recognises becomes `unknown`, for which the text names no path and gives general advice.
 */
#include "Marbletab/Persistence/StoreOpenFailure.h"

#include "Marbletab/Persistence/RecoveryJournalError.h"
#include "Marbletab/Utilities/JSONDecodingError.h"
#include "Platform/ObjectStore/StoreError.h"

#include <QDir>

#include <utility>

namespace {

using Cause = StoreOpenFailure::Cause;

Cause causeOf(const platform::StoreError& error)
{
    using Kind = platform::StoreError::Kind;
    // A kind that names the cause by itself decides at once; the other kinds fall through to the
    // tests below, where the first match wins.
    switch (error.kind()) {
    case Kind::newerVersion: return Cause::newerVersion;
    case Kind::notAStore: return Cause::notAStore;
    case Kind::corrupt: return Cause::unreadable;
    default: break;
    }
    if (error.isDiskFull())
        return Cause::noSpace;
    if (error.isAccessDenied())
        return Cause::noPermission;
    if (error.isBusy())
        return Cause::inUse;
    // A failing disk gets the same cause as a corrupt store, so the user sees the same advice for
    // both.
    if (error.isInputOutputError())
        return Cause::unreadable;
    return Cause::unknown;
}

} // namespace

StoreOpenFailure StoreOpenFailure::of(const std::exception_ptr& error, const QString& storePath)
{
    // An exception_ptr can only be inspected by rethrowing it. A null one must not be rethrown, so
    // it skips the handlers and ends as `unknown`.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const StoreFolderError& folder) {
        // This exception brings its own cause and path, so `storePath` is not used.
        return folder.failure();
    } catch (const platform::StoreError& store) {
        return {causeOf(store), storePath};
    } catch (const RecoveryJournalError&) {
        return {Cause::unreadable, storePath};
    } catch (const JSONDecodingError&) {
        return {Cause::unreadable, storePath};
    } catch (...) {
    }
    return {Cause::unknown, storePath};
}

QString StoreOpenFailure::messageText()
{
    return QStringLiteral("Tovan couldn’t open your saved data");
}

QString StoreOpenFailure::informativeText() const
{
    const QString kept = QStringLiteral("Your saved data has not been reset or replaced.");
    const QString checkDisk = QStringLiteral("Check that your disk is available and has free space, then try again.");
    const QString later = QStringLiteral("You can also quit and reopen Tovan later.");
    // Starts in lower case because it continues a sentence after “or”.
    const QString moveAside = QStringLiteral("move it elsewhere to start with an empty history, then try again.");
    // What was found (%1 the path), then what the user can do about it.
    const auto [found, remedy] = [&]() -> std::pair<QString, QString> {
        switch (cause) {
        case Cause::notAStore:
            return {QStringLiteral("%1 is not a Tovan store."),
                    QStringLiteral("Move it elsewhere to start with an empty history, then try again.")};
        case Cause::unreadable:
            return {QStringLiteral("%1 is damaged or can’t be read."),
                    QStringLiteral("Restore it from a backup, or ") + moveAside};
        case Cause::noSpace: return {QStringLiteral("The disk has no free space for %1."), checkDisk};
        case Cause::noPermission:
            return {QStringLiteral("Tovan has no permission to use %1."),
                    QStringLiteral("Check that it is yours alone and that you can read and write it, then try again.")};
        case Cause::newerVersion:
            return {QStringLiteral("%1 was made by a newer version of Tovan, which this version can’t use."),
                    QStringLiteral("Open it with that version, or ") + moveAside};
        case Cause::inUse:
            return {QStringLiteral("Another program is using %1."), QStringLiteral("Quit that program, then try again.")};
        case Cause::unknown: break;
        }
        return {};
    }();
    // Only `unknown` leaves `found` empty; there is then no %1 to fill, and the disk advice stands
    // in for a remedy.
    if (found.isEmpty())
        return kept + QLatin1Char(' ') + checkDisk + QLatin1Char(' ') + later;
    // The path is put into `found` alone, before the rest is joined on. For `inUse` the order is:
    // who holds the path, that nothing was reset, “Quit that program, then try again.”, and the
    // offer to quit.
    return found.arg(QDir::toNativeSeparators(path)) + QLatin1Char(' ') + kept + QLatin1Char(' ') + remedy
         + QLatin1Char(' ') + later;
}

// The base class is initialised first, so the message reads the path before the failure is moved
// into the member.
StoreFolderError::StoreFolderError(StoreOpenFailure failure)
    : std::runtime_error("The store folder cannot be used: " + failure.path.toStdString())
    , failure_(std::move(failure))
{
}
