/*
 * Composes the sentence for the person once, at construction, from the address and the kind of
 * sign-up, and hands it to the base class as the message that textForm repeats.
 */
#include "account/email_confirmation_required_exception.h"

namespace {
QString userMessageFor(const QString &email, EmailConfirmationKind kind)
{
    const QString trimmed = email.trimmed();
    // A blank address still gives a readable sentence, "Check your email (your inbox) to verify
    // your account."
    const QString shown = trimmed.isEmpty() ? QStringLiteral("your inbox") : trimmed;
    const QString ending = kind == EmailConfirmationKind::officeSignup
        ? QStringLiteral("finish company setup.")
        : QStringLiteral("join your company.");
    return QStringLiteral("Check your email (") + shown
        + QStringLiteral(") to verify your account. After you confirm, return here and sign in to ")
        + ending;
}
} // namespace

// The base class is initialised before the members, so userMessageFor reads the address before it
// is moved into m_email.
EmailConfirmationRequiredException::EmailConfirmationRequiredException(QString email,
                                                                       EmailConfirmationKind kind)
    : platform::DomainException(QStringLiteral("EmailConfirmationRequiredException"),
                                userMessageFor(email, kind))
    , m_email(std::move(email))
    , m_kind(kind)
{ }

QString EmailConfirmationRequiredException::textForm() const
{
    return message();
}
