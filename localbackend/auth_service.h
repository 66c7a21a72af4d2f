#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

#include "localbackend/crypto.h"
#include "localbackend/http_exchange.h"
#include "platform/json/json.h"

namespace localbackend {

// Who is calling: a signed-in user (role "authenticated") or the anonymous client key.
struct AuthIdentity
{
    QString role = QStringLiteral("anon");
    QString userId;
    QString email;
    Json claims = Json::object();

    bool isAuthenticated() const { return !userId.isEmpty(); }
};

// The auth service in GoTrue's dialect: password sign-in, sign-up with metadata (optionally
// waiting for e-mail confirmation), rotating refresh tokens, the current user and sign-out.
class AuthService
{
public:
    struct Settings
    {
        QByteArray jwtSecret;
        qint64 accessTokenLifetimeSeconds = 3600;
        bool confirmEmail = false;
        int passwordIterations = 210000;
        QString issuer;
    };

    explicit AuthService(Settings settings);

    Settings &settings() { return m_settings; }

    // Answers /auth/v1/<endpoint>. Throws HttpFailure in GoTrue's error shape.
    HttpResponse handle(const QString &endpoint, const HttpRequest &request,
                        const QList<QPair<QString, QString>> &query, qint64 nowMicros);

    // Creates a user directly; throws HttpFailure when the e-mail is taken or invalid.
    QString createUser(const QString &email, const QString &password, const Json &metadata,
                       bool confirmed, qint64 nowMicros);
    void confirmUser(const QString &userId, qint64 nowMicros);
    // The user as /auth/v1/user answers it, or nullopt.
    std::optional<Json> userJson(const QString &userId) const;
    std::optional<QString> userIdForEmail(const QString &email) const;
    // A fresh session for the user, as a sign-in answers it.
    Json issueSession(const QString &userId, qint64 nowMicros);

    crypto::JwtCheck checkAccessToken(const QByteArray &token, qint64 nowMicros) const;
    AuthIdentity identityOf(const Json &claims) const;

    Json snapshot() const;
    void restore(const Json &snapshot);

    // The password hashing a request would make the service do while it answers: a server does
    // it ahead, on a worker thread, and hands the result over before the request is handled, so
    // the slow part never holds up other requests.
    struct PasswordWork
    {
        QString password;
        QString storedHash; // compare the password with it; empty: hash the password anew
        int iterations = 0;

        // The work's result: "1" or "" for a comparison, the new hash otherwise.
        QString run() const;
    };
    std::optional<PasswordWork> passwordWorkFor(const QString &endpoint, const HttpRequest &request,
                                                const QList<QPair<QString, QString>> &query,
                                                qint64 nowMicros) const;
    // Kept for the next request that needs it, which takes it.
    void addPasswordResult(const PasswordWork &work, const QString &result);

    // As the hosted service limits them: past this many failed password sign-ins of one account
    // in the window, every sign-in of the account is refused (429) until the window moves on.
    static constexpr int kFailedSignInsAllowed = 30;
    static constexpr qint64 kFailedSignInWindowMicros = 5LL * 60 * 1'000'000;

private:
    struct User
    {
        QString id;
        QString email;
        QString passwordHash;
        Json userMetadata = Json::object();
        std::optional<qint64> confirmedAt;
        std::optional<qint64> lastSignInAt;
        qint64 createdAt = 0;
        qint64 updatedAt = 0;
    };
    struct RefreshToken
    {
        QString sessionId;
        bool revoked = false;
    };

    Json toJson(const User &user) const;
    HttpResponse signInWithPassword(const Json &body, qint64 nowMicros);
    HttpResponse refresh(const Json &body, qint64 nowMicros);
    HttpResponse signUp(const Json &body, qint64 nowMicros);
    const User &requireUser(const HttpRequest &request, qint64 nowMicros, Json *claims) const;
    HttpResponse updateUser(const HttpRequest &request, const Json &body, qint64 nowMicros);
    HttpResponse logout(const HttpRequest &request, const QList<QPair<QString, QString>> &query,
                        qint64 nowMicros);
    QString newRefreshToken(const QString &sessionId);
    Json sessionJson(const User &user, const QString &sessionId, const QString &refreshToken,
                     qint64 nowMicros) const;
    void endSession(const QString &sessionId);
    bool passwordMatches(const QString &password, const QString &storedHash);
    QString newPasswordHash(const QString &password);
    bool signInsLimited(const QString &email, qint64 nowMicros) const;

    Settings m_settings;
    QList<User> m_users;
    QHash<QString, QString> m_sessions; // session id -> user id
    QHash<QByteArray, RefreshToken> m_refreshTokens; // SHA-256 of the token -> token
    // Work done ahead, by a digest of what it was done on; each is taken once.
    QHash<QByteArray, bool> m_comparedPasswords;
    QMultiHash<QByteArray, QString> m_hashedPasswords;
    QHash<QString, QList<qint64>> m_failedSignIns; // e-mail -> when, within the window
};

HttpFailure authFailure(int status, const QString &errorCode, const QString &message);

} // namespace localbackend
