#pragma once

#include <QString>
#include <exception>

namespace platform {
class AuthError;
class RestError;
} // namespace platform

// Turns a failure of sign-in, sign-up, invite redemption or the session bootstrap into the one
// sentence shown at the sign-in and join screens.
class SupabaseAuthErrorMapper
{
public:
    // Never fails and never returns empty text.
    static QString map(const std::exception &error);
    static QString map(std::exception_ptr error);

private:
    static QString _mapAuthException(const platform::AuthError &error);
    static QString _mapPostgrestException(const platform::RestError &error);
};
