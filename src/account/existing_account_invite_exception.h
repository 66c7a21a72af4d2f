#pragma once

#include <QString>

#include "platform/errors/errors.h"

// An invite was used to create an account for an address that already has one; the join screen
// catches it by type and asks the person to sign in instead.
class ExistingAccountInviteException : public platform::DomainException
{
public:
    explicit ExistingAccountInviteException(QString companyName);

    const QString &companyName() const noexcept { return m_companyName; }
    const QString &userMessage() const noexcept { return message(); }

private:
    QString m_companyName;
};
