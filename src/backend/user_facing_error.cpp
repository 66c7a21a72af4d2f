/*
 * Picks the one sentence to show for a caught failure. A REST error goes straight to the
 * write-error mapper; other failures are reduced to their text form and run through an ordered
 * list of tests, where the first match wins and the caller's fallback comes last. The
 * exception_ptr overloads rethrow what they hold so that the reference overloads can inspect the
 * real type. No state is kept between calls, but the order of the tests matters, since their
 * keywords overlap.
 */
#include "backend/user_facing_error.h"

#include <initializer_list>

#include "backend/supabase_write_error_mapper.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"

namespace {

const QString kDataUnreadable
    = QStringLiteral("Some stored data could not be read. Pull to refresh or ask office.");
// Holds none of the later steps' words, so the sentence maps to itself when passed on again.
const QString kSecureStoreFailed
    = QStringLiteral("The system keychain could not be used, so PlimSorra cannot remember "
                     "passwords or sign-ins on this computer.");

// The phrases must be lower case already, as the text passed in is; a phrase with a capital would
// never match.
bool containsAny(const QString &lower, std::initializer_list<const char *> phrases)
{
    for (const char *phrase : phrases) {
        if (lower.contains(QLatin1String(phrase)))
            return true;
    }
    return false;
}

// Goes by type, whatever the text says; a pointer cast gives null on a mismatch instead of
// throwing.
bool isDataFormatError(const std::exception &error)
{
    return dynamic_cast<const platform::FormatError *>(&error) != nullptr
        || dynamic_cast<const nlohmann::ordered_json::parse_error *>(&error) != nullptr;
}

// The steps after the REST-error step, on the failure's text form; `error` is null for a
// failure that is not a standard exception.
QString fromTextForm(const std::exception *error, const QString &text, const QString &fallback)
{
    const QString lower = text.toLower();
    // Before the network words: a keychain's report says "unavailable" of itself, and before
    // the upload words, which "secure storage" would match.
    if ((error && dynamic_cast<const platform::SecureStoreError *>(error))
        || containsAny(lower, {"keychain", "secure storage"}))
        return kSecureStoreFailed;
    // The last phrase opens this step's own sentence, so a StateError carrying that sentence maps
    // to it again.
    if (containsAny(lower,
                    {"permission-denied", "permission_denied",
                     "missing or insufficient permissions", "you do not have permission"}))
        return QStringLiteral("You do not have permission for this action. Contact your office.");
    // The two words may stand anywhere in the text, so "duplicate key" beside a constraint name
    // that contains "registration" is enough.
    if (lower.contains(QLatin1String("registration already exists"))
        || (lower.contains(QLatin1String("duplicate"))
            && lower.contains(QLatin1String("registration"))))
        return QStringLiteral("A vehicle with this registration already exists.");
    if (containsAny(lower, {"outofservice", "out of service", "cannot newly assign"}))
        return QStringLiteral("That vehicle is out of service and cannot be assigned.");
    if (containsAny(lower, {"invalid driver", "must belong to the same company"}))
        return QStringLiteral("Invalid driver, depot, or vehicle for this company.");
    // Comes before the upload words, so "storage unavailable" reads as a network failure, not a
    // failed upload.
    if (containsAny(lower, {"network", "unavailable", "socket", "offline"}))
        return QStringLiteral("Network unavailable. Check your connection and try again. "
                              "PlimSorra will not mark this as complete until the server "
                              "confirms.");
    if (containsAny(lower,
                    {"unauthenticated", "user-not-found", "wrong-password", "invalid-credential"}))
        return QStringLiteral("Sign-in failed. Check your username or email and password.");
    if (containsAny(lower, {"storage", "upload"}))
        return QStringLiteral("Upload failed. Your details were kept \u2014 try again shortly.");
    if (error && isDataFormatError(*error))
        return kDataUnreadable;
    if (lower.contains(QLatin1String("malformed")))
        return kDataUnreadable;
    // Casting a null pointer gives null, so a failure that is not a standard exception skips this
    // step. A blank message falls through to the steps below.
    if (const auto *state = dynamic_cast<const platform::StateError *>(error)) {
        const QString message = state->message().trimmed();
        if (!message.isEmpty())
            return message;
    }
    for (const QString &prefix :
         {QStringLiteral("AttendanceException"), QStringLiteral("ShiftVehicleUsageException")}) {
        if (text.contains(prefix + QLatin1Char(':'))) {
            QString stripped = text;
            // "AttendanceException: Already clocked in" becomes "Already clocked in"; with no
            // space after the colon nothing is cut and the whole text is returned.
            const qsizetype at = stripped.indexOf(prefix + QStringLiteral(": "));
            if (at >= 0)
                stripped.remove(at, prefix.size() + 2);
            return stripped;
        }
    }
    return fallback;
}

} // namespace

QString UserFacingError::from(const std::exception &error, const QString &fallback)
{
    // Decided by type before any keyword is read; the fallback is not used on this path.
    if (dynamic_cast<const platform::RestError *>(&error))
        return SupabaseWriteErrorMapper::map(error);
    return fromTextForm(&error, platform::textFormOf(error), fallback);
}

QString UserFacingError::from(std::exception_ptr error, const QString &fallback)
{
    // Rethrowing a null exception_ptr is undefined, so null must be handled before the try.
    if (!error)
        return fromTextForm(nullptr, platform::textFormOf(error), fallback);
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        // The caught reference keeps the thrown type, which the casts further on depend on.
        return from(e, fallback);
    } catch (...) {
        return fromTextForm(nullptr, platform::textFormOf(error), fallback);
    }
}

QString UserFacingError::displayText(const std::exception &error)
{
    if (const auto *domain = dynamic_cast<const platform::DomainException *>(&error))
        return domain->message();
    return platform::textFormOf(error);
}

QString UserFacingError::displayText(std::exception_ptr error)
{
    if (!error)
        return platform::textFormOf(error);
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return displayText(e);
    } catch (...) {
        return platform::textFormOf(error);
    }
}
