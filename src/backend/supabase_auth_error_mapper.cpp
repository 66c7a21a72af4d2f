/*
 * Picks the sentence to show for an account failure from its dynamic type. map tries the email
 * confirmation exception, then auth errors, then REST errors, then a sentence the failure itself
 * carries, and ends at the generic one. The exception_ptr form runs the same steps through
 * CarriedSentence::mapHeld. Auth errors are reworded by phrases found in their code or message,
 * while a REST message is shown in its own words only if it contains a listed phrase.
 */
#include "backend/supabase_auth_error_mapper.h"

#include <array>

#include "account/email_confirmation_required_exception.h"
#include "backend/carried_sentence.h"
#include "platform/errors/errors.h"

namespace {

const QString kGenericSentence
    = QStringLiteral("Unable to continue. Check the details and try again.");

} // namespace

QString SupabaseAuthErrorMapper::map(const std::exception &error)
{
    if (const auto *confirmation = dynamic_cast<const EmailConfirmationRequiredException *>(&error))
        return confirmation->userMessage();
    if (const auto *auth = dynamic_cast<const platform::AuthError *>(&error))
        return _mapAuthException(*auth);
    if (const auto *rest = dynamic_cast<const platform::RestError *>(&error))
        return _mapPostgrestException(*rest);
    // Auth and REST errors have returned by now, so a carried sentence is looked for only in
    // failures of other types.
    if (const auto sentence = CarriedSentence::of(error))
        return *sentence;
    return kGenericSentence;
}

QString SupabaseAuthErrorMapper::map(std::exception_ptr error)
{
    return CarriedSentence::mapHeld(error, kGenericSentence,
                                    [](const std::exception &e) { return map(e); });
}

QString SupabaseAuthErrorMapper::_mapAuthException(const platform::AuthError &error)
{
    // A missing code becomes empty text, which contains none of the phrases, so the message alone
    // decides.
    const QString code = error.code().value_or(QString()).toLower();
    const QString message = error.message().toLower();
    const auto codeHas = [&](const char *phrase) { return code.contains(QLatin1String(phrase)); };
    const auto messageHas
        = [&](const char *phrase) { return message.contains(QLatin1String(phrase)); };

    // Must stay ahead of the address test below: "Invalid email or password" also contains
    // "invalid email" and would otherwise ask for a valid address.
    if (codeHas("invalid_credentials") || messageHas("invalid login")
        || messageHas("invalid email or password"))
        return QStringLiteral("Incorrect username, email or password.");
    if (codeHas("email_not_confirmed") || messageHas("email not confirmed"))
        return QStringLiteral("Confirm your email before signing in.");
    if (codeHas("user_already") || messageHas("already registered")
        || messageHas("already been registered"))
        return QStringLiteral("An account already exists for this email.");
    // The word "password" alone is too common to go by, so a second sign is required: "Password
    // should be at least 6 characters" matches through "password" and "least".
    if ((codeHas("weak_password") || messageHas("password"))
        && (messageHas("weak") || messageHas("least")))
        return QStringLiteral("Choose a stronger password (at least 6 characters).");
    if (codeHas("validation") || messageHas("invalid email"))
        return QStringLiteral("Enter a valid email address.");
    if (messageHas("network") || codeHas("network"))
        return QStringLiteral("Network error. Check your connection and try again.");
    return kGenericSentence;
}

QString SupabaseAuthErrorMapper::_mapPostgrestException(const platform::RestError &error)
{
    // The invite and onboarding functions raise messages written for the user.
    static const std::array<const char *, 10> userWorded{
        "invalid or inactive invite",
        "invite has expired",
        "cannot be reused",
        "already has an active",
        "already a member of this company",
        "different email address",
        "does not match",
        "authentication required",
        "only office",
        "no active company",
    };
    // The lowered copy serves the search only, so phrases in the list must be lower case; the user
    // gets the message with its original capitals.
    const QString lower = error.message().toLower();
    for (const char *phrase : userWorded) {
        if (lower.contains(QLatin1String(phrase)))
            return error.message();
    }
    return kGenericSentence;
}
