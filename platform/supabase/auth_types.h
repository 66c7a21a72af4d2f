#pragma once

#include <QString>
#include <optional>

#include "platform/json/json.h"
#include "platform/time/date_time.h"

namespace platform::supabase {

// The signed-in account as the auth service describes it.
struct User
{
    QString id;
    QString email;
    QString phone;
    Json userMetadata = Json::object();
    Json appMetadata = Json::object();
    std::optional<DateTime> emailConfirmedAt;
    // The user object as the server sent it, keys in its order.
    Json raw = Json::object();

    static User fromJson(const Json &object);
};

struct Session
{
    QString accessToken;
    QString refreshToken;
    QString tokenType = QStringLiteral("bearer");
    qint64 expiresIn = 0;
    DateTime expiresAt;
    User user;

    // From a token answer ({access_token, refresh_token, expires_in, expires_at, user}); a
    // missing expires_at is counted from now. Null when the answer holds no session.
    static std::optional<Session> fromJson(const Json &object);
    // The form the session is persisted in, which fromJson reads back.
    Json toJson() const;

    // Whether the access token expires within the margin (or has expired).
    bool expiresWithin(int seconds) const;
};

// The answer of a sign-in or sign-up. A sign-up that needs the e-mail confirmed first gives a
// user and no session.
struct AuthResponse
{
    std::optional<Session> session;
    std::optional<User> user;
};

enum class AuthChangeEvent { InitialSession, SignedIn, SignedOut, TokenRefreshed, UserUpdated };

// Why a session ended: the user asked for it, or the backend no longer accepts it (a refresh was
// refused, the stored session could not be restored).
enum class SignOutReason { UserRequested, SessionExpired };

struct AuthState
{
    AuthChangeEvent event = AuthChangeEvent::InitialSession;
    std::optional<Session> session;
    // Set for a sign-out only.
    std::optional<SignOutReason> signOutReason;

    bool isUserRequestedSignOut() const
    {
        return event == AuthChangeEvent::SignedOut && signOutReason == SignOutReason::UserRequested;
    }
};

enum class SignOutScope { Local, Global, Others };

} // namespace platform::supabase
