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

    // How a failure reads where a page shows it as it is, without mapping: a state error
    // "Bad state: …", an invalid argument "Invalid argument(s): …", one of the system's own
    // domain exceptions (a defect's, an attendance's) its message alone.
    static QString displayText(const std::exception &error);
    static QString displayText(std::exception_ptr error);
};
