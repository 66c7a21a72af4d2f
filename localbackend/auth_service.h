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

    Settings m_settings;
    QList<User> m_users;
    QHash<QString, QString> m_sessions; // session id -> user id
    QHash<QByteArray, RefreshToken> m_refreshTokens; // SHA-256 of the token -> token
};

HttpFailure authFailure(int status, const QString &errorCode, const QString &message);

} // namespace localbackend
