#pragma once

#include <QString>
#include <exception>

// The sentence a screen shows for a failure it caught: backend errors through the write-error
// mapper, a secure-store (keychain) failure by its type or its words, known kinds of failure by
// keywords in their text form, a state error's own message, else the screen's fallback.
class UserFacingError
{
public:
    static QString from(const std::exception &error,
                        const QString &fallback = QStringLiteral("Something went wrong."));
    static QString from(std::exception_ptr error,
                        const QString &fallback = QStringLiteral("Something went wrong."));
};
