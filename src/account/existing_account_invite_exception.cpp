/*
 * Builds the sign-in sentence around the company name, which the base class reads before it moves
 * into the member.
 */
#include "account/existing_account_invite_exception.h"

ExistingAccountInviteException::ExistingAccountInviteException(QString companyName)
    : platform::DomainException(
        QStringLiteral("ExistingAccountInviteException"),
        QStringLiteral("You already have a PlimSorra account. Sign in to join ") + companyName
            + QLatin1Char('.'))
    , m_companyName(std::move(companyName))
{ }
