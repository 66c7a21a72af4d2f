/*
 * Makes the random values, digests, password hashes and signed tokens, keeping no state of its
 * own. Password hashing draws a fresh salt and stores it with the iteration count beside the
 * result, so checking needs nothing but the stored text. Token signing and checking both run
 * HMAC-SHA256 over the encoded text, and both formats carry their binary parts as base64url.
 */
#include "localbackend/crypto.h"

#include <QRandomGenerator>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

namespace localbackend::crypto {

QByteArray randomBytes(int count)
{
    // The buffer starts with undefined contents, so the loop must reach every index; bounded(256)
    // yields 0 to 255, one full byte.
    QByteArray bytes(count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        bytes[i] = char(QRandomGenerator::system()->bounded(256));
    return bytes;
}

// The argument counts random bytes, not characters: 32 bytes come out as 43 characters, since the
// padding is dropped.
QString randomToken(int bytes)
{
    return QString::fromLatin1(base64Url(randomBytes(bytes)));
}

QByteArray base64Url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

std::optional<QByteArray> fromBase64Url(const QByteArray &text)
{
    // Without the abort flag Qt skips characters outside the alphabet, and differing texts would
    // decode to the same bytes.
    auto decoded = QByteArray::fromBase64Encoding(
        text, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

QByteArray hmacSha256(const QByteArray &key, const QByteArray &message)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.constData(), int(key.size()),
         reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()), out,
         &length);
    return QByteArray(reinterpret_cast<const char *>(out), int(length));
}

QByteArray sha256Hex(const QByteArray &data)
{
    unsigned char out[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()), out);
    return QByteArray(reinterpret_cast<const char *>(out), SHA256_DIGEST_LENGTH).toHex();
}

// The sizes are compared first because CRYPTO_memcmp reads the same count from both buffers. Its
// running time does not tell where the first difference lies.
bool constantTimeEqual(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size()
        && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

namespace {
QByteArray pbkdf2(const QByteArray &password, const QByteArray &salt, int iterations)
{
    // The output length is part of the stored format: verifyPassword compares sizes too, so
    // another length would reject every hash already stored.
    QByteArray out(32, Qt::Uninitialized);
    PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                      reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                      iterations, EVP_sha256(), int(out.size()),
                      reinterpret_cast<unsigned char *>(out.data()));
    return out;
}
} // namespace

QString hashPassword(const QString &password, int iterations)
{
    const QByteArray salt = randomBytes(16);
    const QByteArray hash = pbkdf2(password.toUtf8(), salt, iterations);
    // The separator '$' is not in the base64url alphabet, so splitting the result gives exactly
    // four parts.
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(base64Url(salt)), QString::fromLatin1(base64Url(hash)));
}

bool verifyPassword(const QString &password, const QString &encoded)
{
    const QStringList parts = encoded.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    const auto salt = fromBase64Url(parts[2].toLatin1());
    const auto hash = fromBase64Url(parts[3].toLatin1());
    if (!ok || iterations < 1 || !salt || !hash)
        return false;
    // The iteration count comes from the stored text, so hashes made with an earlier count still
    // verify after callers choose a new one.
    return constantTimeEqual(pbkdf2(password.toUtf8(), *salt, iterations), *hash);
}

QByteArray signJwt(const Json &claims, const QByteArray &secret)
{
    const Json header = {{"alg", "HS256"}, {"typ", "JWT"}};
    const QByteArray signingInput = base64Url(QByteArray::fromStdString(header.dump())) + '.'
        + base64Url(QByteArray::fromStdString(claims.dump()));
    return signingInput + '.' + base64Url(hmacSha256(secret, signingInput));
}

JwtCheck verifyJwt(const QByteArray &token, const QByteArray &secret, qint64 nowSeconds)
{
    // The check starts as Malformed, so the early returns below report that without setting it.
    JwtCheck check;
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3)
        return check;
    const auto headerBytes = fromBase64Url(parts[0]);
    const auto claimBytes = fromBase64Url(parts[1]);
    const auto signature = fromBase64Url(parts[2]);
    if (!headerBytes || !claimBytes || !signature)
        return check;
    Json header;
    Json claims;
    try {
        header = Json::parse(headerBytes->toStdString());
        claims = Json::parse(claimBytes->toStdString());
    } catch (const std::exception &) {
        return check;
    }
    if (!header.is_object() || !claims.is_object() || header.value("alg", "") != "HS256")
        return check;
    // The HMAC covers the encoded parts as received. Dumping the parsed JSON again could change
    // spacing or key order and break the match.
    const QByteArray expected = hmacSha256(secret, parts[0] + '.' + parts[1]);
    if (!constantTimeEqual(expected, *signature)) {
        check.problem = JwtProblem::BadSignature;
        return check;
    }
    // Claims are filled in only once the signature matches, so an expired token still hands its
    // claims to the caller while a forged one leaves them unset.
    check.claims = claims;
    const auto exp = claims.find("exp");
    // A token without a numeric exp counts as expired, and the limit itself is already too late:
    // exp 1000 fails at second 1000 and passes at 999.
    if (exp == claims.end() || !exp->is_number() || exp->get<double>() <= double(nowSeconds)) {
        check.problem = JwtProblem::Expired;
        return check;
    }
    check.problem = JwtProblem::None;
    return check;
}

} // namespace localbackend::crypto
