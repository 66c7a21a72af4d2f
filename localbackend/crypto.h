#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "platform/json/json.h"

namespace localbackend::crypto {

// Random bytes from the system's secure source.
QByteArray randomBytes(int count);
// A random URL-safe token of that many random bytes.
QString randomToken(int bytes = 32);

QByteArray base64Url(const QByteArray &bytes);
std::optional<QByteArray> fromBase64Url(const QByteArray &text);

QByteArray hmacSha256(const QByteArray &key, const QByteArray &message);
QByteArray sha256Hex(const QByteArray &data);
bool constantTimeEqual(const QByteArray &a, const QByteArray &b);

// A password hash of the form "pbkdf2-sha256$<iterations>$<salt>$<hash>" (base64url parts).
QString hashPassword(const QString &password, int iterations);
bool verifyPassword(const QString &password, const QString &encoded);

// An HS256 JSON Web Token over the claims.
QByteArray signJwt(const Json &claims, const QByteArray &secret);

enum class JwtProblem { None, Malformed, BadSignature, Expired };
struct JwtCheck
{
    JwtProblem problem = JwtProblem::Malformed;
    Json claims;
};
// Verifies an HS256 token (no other algorithm is accepted) and its "exp" against now.
JwtCheck verifyJwt(const QByteArray &token, const QByteArray &secret, qint64 nowSeconds);

} // namespace localbackend::crypto
