#pragma once

#include <QString>

#include "platform/errors/errors.h"

enum class EmailConfirmationKind { officeSignup, driverSignup };

// The account exists but the backend wants its address confirmed before there is a session.
// Screens catch it by type and show its message, which is also its text form.
class EmailConfirmationRequiredException : public platform::DomainException
{
public:
    EmailConfirmationRequiredException(QString email, EmailConfirmationKind kind);

    const QString &email() const noexcept { return m_email; }
    EmailConfirmationKind kind() const noexcept { return m_kind; }
    const QString &userMessage() const noexcept { return message(); }
    QString textForm() const override;

private:
    QString m_email;
    EmailConfirmationKind m_kind;
};
