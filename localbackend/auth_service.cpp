/*
 * Keeps accounts, sessions and refresh tokens in memory and answers the sign-in endpoints from
 * them. A request enters through handle, which picks the endpoint; refusals leave as thrown
 * HttpFailure objects. Access tokens are signed and checked by signature, but also name a session
 * that must still exist, so ending a session cuts them off early. Slow password work can be done
 * ahead: passwordWorkFor describes it, PasswordWork::run computes it, addPasswordResult files it,
 * and handle then picks it up. snapshot and restore carry the lasting state across runs.
 */
#include "localbackend/auth_service.h"

#include <QMutex>
#include <QRegularExpression>
#include <QUuid>
#include <algorithm>

#include "localbackend/column_values.h"

namespace localbackend {

namespace {
// Compared with QString::size, so it counts UTF-16 units, while the upper limit below counts UTF-8
// bytes.
constexpr int kMinimumPasswordLength = 6;
// The hosted service hashes with bcrypt, which reads 72 bytes of a password: it refuses more
// rather than ignore the rest.
constexpr qsizetype kMaximumPasswordBytes = 72;
constexpr qsizetype kMaximumEmailLength = 255;

// Every request carries its token, and checking its signature (two decodes, two parses and an
// HMAC) cost more than the rest of answering a small read. Whether a token's signature holds
// and what it carries depend on nothing but its text and the secret, so a token seen before
// under the same secret is answered from what it was found to carry; its expiry is still
// checked against now on every use. Only tokens whose signature held are kept.
class VerifiedAccessTokens
{
public:
    // Answers only for signature and expiry. Whether the session and the user still exist is left
    // to the caller, since that can change while the token's text stays the same.
    crypto::JwtCheck check(const QByteArray &token, const QByteArray &secret, qint64 nowSeconds)
    {
        // The lock is held during a first verification too, so two threads bringing the same new
        // token do not both verify it.
        const QMutexLocker lock(&m_mutex);
        const auto known = m_tokens.constFind(std::make_pair(secret, token));
        if (known == m_tokens.cend()) {
            crypto::JwtCheck check = crypto::verifyJwt(token, secret, nowSeconds);
            // An expired token still had a valid signature, so it is kept as well. Other problems
            // return here and leave no entry, so bad tokens cannot push out good ones.
            if (check.problem != crypto::JwtProblem::None
                && check.problem != crypto::JwtProblem::Expired)
                return check;
            // When the table is full it is emptied as a whole instead of evicting single entries.
            // Tokens still in use are verified once more and come back.
            if (m_tokens.size() >= kLimit)
                m_tokens.clear();
            const auto exp = check.claims.find("exp");
            // The secret is part of the key because this table is shared by the whole process: a
            // token verified under one service's secret says nothing under another's. A missing or
            // non-numeric expiry is stored as nullopt, which later lookups report as expired.
            m_tokens.insert(std::make_pair(secret, token),
                            Verified{check.claims,
                                     exp != check.claims.end() && exp->is_number()
                                         ? std::optional<double>(exp->get<double>())
                                         : std::nullopt});
            return check;
        }
        // As verifyJwt decides it: no numeric "exp", or one not after now, has expired.
        crypto::JwtCheck check;
        check.claims = known->claims;
        // The comparison is strict: with an expiry of 1000, a token passes at second 999 and has
        // expired at second 1000.
        check.problem = known->expiresAt && *known->expiresAt > double(nowSeconds)
            ? crypto::JwtProblem::None
            : crypto::JwtProblem::Expired;
        return check;
    }

private:
    struct Verified
    {
        Json claims;
        std::optional<double> expiresAt;
    };
    // Enough for every session a run keeps open at once; past it they are checked afresh.
    static constexpr qsizetype kLimit = 1024;
    QMutex m_mutex;
    QHash<std::pair<QByteArray, QByteArray>, Verified> m_tokens; // (secret, token)
};

VerifiedAccessTokens &verifiedAccessTokens()
{
    // A single table for the process, created on first use; C++ guarantees that this
    // initialisation is thread-safe.
    static VerifiedAccessTokens tokens;
    return tokens;
}

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Gives the trimmed, lower-case form under which accounts are stored and compared. A missing or
// non-string email becomes an empty string instead of a failure, so callers have to deal with the
// empty case. The body must be a JSON object.
QString normalisedEmail(const Json &body)
{
    return body.value("email", Json()).is_string()
        ? body.at("email").get<QString>().trimmed().toLower()
        : QString();
}

bool validEmail(const QString &email)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    // Checked apart from the pattern, because \s does not match characters such as 0x01 or 0x7f,
    // and $ also matches just before a final newline.
    const bool control = std::any_of(email.cbegin(), email.cend(), [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7f;
    });
    return email.size() <= kMaximumEmailLength && !control && pattern.match(email).hasMatch();
}

// An address the service would store, with the service's refusal otherwise.
void requireValidEmail(const QString &email)
{
    // Comes first so that an overlong address gets its own message. validEmail repeats the limit
    // because signUp also uses it alone, as a test that does not throw.
    if (email.size() > kMaximumEmailLength)
        throw authFailure(400, QStringLiteral("validation_failed"),
                          QStringLiteral("An email address is too long"));
    if (!validEmail(email))
        throw authFailure(400, QStringLiteral("validation_failed"),
                          QStringLiteral("Unable to validate email address: invalid format"));
}

void requireAcceptablePassword(const QString &password)
{
    if (password.size() < kMinimumPasswordLength)
        throw authFailure(422, QStringLiteral("weak_password"),
                          QStringLiteral("Password should be at least 6 characters."));
    // Bytes, not characters: 40 letters that take two bytes each make 80 bytes and are refused,
    // although 40 is well below 72.
    if (password.toUtf8().size() > kMaximumPasswordBytes)
        throw authFailure(400, QStringLiteral("validation_failed"),
                          QStringLiteral("Password cannot be longer than 72 characters"));
}

Json parseBody(const HttpRequest &request)
{
    // A missing body counts as an empty object, so the endpoint can report the field it lacks
    // instead of a JSON error.
    if (request.body.trimmed().isEmpty())
        return Json::object();
    try {
        Json body = Json::parse(request.body.toStdString());
        // Valid JSON that is not an object, such as an array, falls through to the same failure as
        // malformed text. The throw stands after the try block so that its own catch does not
        // swallow it.
        if (body.is_object())
            return body;
    } catch (const std::exception &) { }
    throw authFailure(400, QStringLiteral("bad_json"),
                      QStringLiteral("Could not parse request body as JSON"));
}

// What ahead-of-time results are filed under: digests, so no password is kept in the clear.
QByteArray comparisonKey(const QString &password, const QString &storedHash)
{
    // The stored hash is part of the key, so a result stops applying once the account's password
    // hash changes. The zero character separates the two parts, so that moving text from one to
    // the other gives a different key.
    return crypto::sha256Hex((storedHash + QChar(0) + password).toUtf8());
}

QByteArray hashingKey(const QString &password)
{
    // Only the password goes in, since a new hash is not tied to an account until newPasswordHash
    // hands it out.
    return crypto::sha256Hex(password.toUtf8());
}

// Far more than any pause between a result and its request; a bound on what is never taken.
constexpr qsizetype kResultsKept = 256;

// Returns an empty array both when the header is absent and when it uses another scheme;
// requireUser answers either with 401. Seven is the length of the prefix including its space.
QByteArray bearerOf(const HttpRequest &request)
{
    const QByteArray header = request.header("Authorization").trimmed();
    if (!header.startsWith("Bearer ") && !header.startsWith("bearer "))
        return {};
    return header.mid(7).trimmed();
}
} // namespace

// Builds the failure but does not throw it, so callers write the throw themselves. The status goes
// both into the HTTP response and into the body's code field.
HttpFailure authFailure(int status, const QString &errorCode, const QString &message)
{
    Json body = Json::object();
    body["code"] = status;
    body["error_code"] = errorCode;
    body["msg"] = message;
    return HttpFailure(status, std::move(body));
}

AuthService::AuthService(Settings settings)
    : m_settings(std::move(settings))
{ }

HttpResponse AuthService::handle(const QString &endpoint, const HttpRequest &request,
                                 const QList<QPair<QString, QString>> &query, qint64 nowMicros)
{
    const QByteArray &method = request.method;
    if (endpoint == QLatin1String("token") && method == "POST") {
        QString grantType;
        // If grant_type is given more than once, the last one counts.
        for (const auto &[key, value] : query) {
            if (key == QLatin1String("grant_type"))
                grantType = value;
        }
        // Parsed before the grant type is judged, so malformed JSON is reported as such even with
        // an unsupported grant type.
        const Json body = parseBody(request);
        if (grantType == QLatin1String("password"))
            return signInWithPassword(body, nowMicros);
        if (grantType == QLatin1String("refresh_token"))
            return refresh(body, nowMicros);
        throw authFailure(400, QStringLiteral("unsupported_grant_type"),
                          QStringLiteral("unsupported_grant_type"));
    }
    if (endpoint == QLatin1String("signup") && method == "POST")
        return signUp(parseBody(request), nowMicros);
    if (endpoint == QLatin1String("user") && method == "GET")
        return HttpResponse::json(200, toJson(requireUser(request, nowMicros, nullptr)));
    // PUT on the same endpoint changes the account. The token is checked inside updateUser, after
    // the body has been parsed.
    if (endpoint == QLatin1String("user") && method == "PUT")
        return updateUser(request, parseBody(request), nowMicros);
    if (endpoint == QLatin1String("logout") && method == "POST")
        return logout(request, query, nowMicros);
    if (endpoint == QLatin1String("settings") && method == "GET") {
        return HttpResponse::json(200,
                                  Json{{"external", {{"email", true}}},
                                       {"disable_signup", false},
                                       {"mailer_autoconfirm", !m_settings.confirmEmail}});
    }
    if (endpoint == QLatin1String("health") && method == "GET")
        return HttpResponse::json(200, Json{{"name", "GoTrue"}, {"version", "local"}});
    // A known endpoint called with another method ends here as well and gets 404, not a method
    // error.
    throw authFailure(404, QStringLiteral("not_found"), QStringLiteral("Not found"));
}

// The checks run before anything is stored, so a refused account leaves no trace. The duplicate
// check comes ahead of hashing, which spares the slow step for an address already taken.
QString AuthService::createUser(const QString &rawEmail, const QString &password,
                                const Json &metadata, bool confirmed, qint64 nowMicros)
{
    // Normalised here too, because callers may pass an address as typed while later lookups
    // compare the stored text exactly.
    const QString email = rawEmail.trimmed().toLower();
    requireValidEmail(email);
    requireAcceptablePassword(password);
    if (userIdForEmail(email))
        throw authFailure(422, QStringLiteral("user_already_exists"),
                          QStringLiteral("User already registered"));
    User user;
    user.id = newId();
    user.email = email;
    user.passwordHash = newPasswordHash(password);
    user.userMetadata = metadata.is_object() ? metadata : Json::object();
    // Without a confirmation time the account exists, but signInWithPassword refuses it until
    // confirmUser has set one.
    if (confirmed)
        user.confirmedAt = nowMicros;
    user.createdAt = nowMicros;
    user.updatedAt = nowMicros;
    m_users.append(user);
    return user.id;
}

void AuthService::confirmUser(const QString &userId, qint64 nowMicros)
{
    for (User &user : m_users) {
        // A second confirmation keeps the first time, and an unknown id changes nothing.
        if (user.id == userId && !user.confirmedAt)
            user.confirmedAt = nowMicros;
    }
}

std::optional<Json> AuthService::userJson(const QString &userId) const
{
    for (const User &user : m_users) {
        if (user.id == userId)
            return toJson(user);
    }
    return std::nullopt;
}

std::optional<QString> AuthService::userIdForEmail(const QString &email) const
{
    // Normalises for itself, so callers may pass an address in any case. The empty optional means
    // that no account has it.
    const QString wanted = email.trimmed().toLower();
    for (const User &user : m_users) {
        if (user.email == wanted)
            return user.id;
    }
    return std::nullopt;
}

// The public form of an account, used by the user endpoint, by sign-up and inside each session.
// The password hash is deliberately absent, unlike in snapshot.
Json AuthService::toJson(const User &user) const
{
    // An account has exactly one identity, its email, so the user's id also serves as the
    // identity's id.
    const Json identity = {
        {"identity_id", user.id},
        {"id", user.id},
        {"user_id", user.id},
        {"identity_data",
         {{"email", user.email},
          {"email_verified", user.confirmedAt.has_value()},
          {"sub", user.id}}},
        {"provider", "email"},
        {"created_at", canonicalTimestamp(user.createdAt)},
        {"updated_at", canonicalTimestamp(user.updatedAt)},
        {"email", user.email},
    };
    Json json = Json::object();
    json["id"] = user.id;
    json["aud"] = "authenticated";
    json["role"] = "authenticated";
    json["email"] = user.email;
    json["email_confirmed_at"] = orNull(user.confirmedAt, canonicalTimestamp);
    json["phone"] = "";
    json["confirmed_at"] = orNull(user.confirmedAt, canonicalTimestamp);
    // Present only while confirmation is outstanding. No separate sending time is recorded, so the
    // creation time is used.
    if (!user.confirmedAt)
        json["confirmation_sent_at"] = canonicalTimestamp(user.createdAt);
    json["last_sign_in_at"] = orNull(user.lastSignInAt, canonicalTimestamp);
    json["app_metadata"] = {{"provider", "email"}, {"providers", Json::array({"email"})}};
    json["user_metadata"] = user.userMetadata;
    json["identities"] = Json::array({identity});
    json["created_at"] = canonicalTimestamp(user.createdAt);
    json["updated_at"] = canonicalTimestamp(user.updatedAt);
    json["is_anonymous"] = false;
    return json;
}

QString AuthService::newRefreshToken(const QString &sessionId)
{
    const QString token = crypto::randomToken(24);
    // Only the digest is stored. The plain token exists just in the return value, so it cannot be
    // given out a second time; refresh finds it by hashing what the client sends.
    m_refreshTokens.insert(crypto::sha256Hex(token.toLatin1()), {sessionId, false});
    return token;
}

// Builds the response for a session without changing any state; the caller has already stored the
// session and its refresh token.
Json AuthService::sessionJson(const User &user, const QString &sessionId,
                              const QString &refreshToken, qint64 nowMicros) const
{
    // Token times are whole seconds while the service counts microseconds, and the division drops
    // the fraction. With a lifetime of 3600, a time of 1,000,900,000 microseconds gives an issue
    // time of 1000 and an expiry of 4600.
    const qint64 now = nowMicros / 1'000'000;
    const qint64 expiresAt = now + m_settings.accessTokenLifetimeSeconds;
    Json claims = Json::object();
    claims["aud"] = "authenticated";
    claims["exp"] = expiresAt;
    claims["iat"] = now;
    claims["iss"] = m_settings.issuer;
    claims["sub"] = user.id;
    claims["email"] = user.email;
    claims["phone"] = "";
    claims["app_metadata"] = {{"provider", "email"}, {"providers", Json::array({"email"})}};
    // Metadata and email are copied into the token as they are now. A later updateUser shows up in
    // the claims only when a new token is issued.
    claims["user_metadata"] = user.userMetadata;
    claims["role"] = "authenticated";
    claims["aal"] = "aal1";
    claims["amr"] = Json::array({{{"method", "password"}, {"timestamp", now}}});
    // Ties the token to an entry in m_sessions. requireUser looks it up on each use, which is how
    // logout takes effect before the token expires.
    claims["session_id"] = sessionId;
    claims["is_anonymous"] = false;
    Json session = Json::object();
    session["access_token"] = QString::fromLatin1(crypto::signJwt(claims, m_settings.jwtSecret));
    session["token_type"] = "bearer";
    session["expires_in"] = m_settings.accessTokenLifetimeSeconds;
    session["expires_at"] = expiresAt;
    session["refresh_token"] = refreshToken;
    session["user"] = toJson(user);
    return session;
}

// Each call opens a further session and leaves the user's earlier ones alone, so several devices
// can be signed in at once.
Json AuthService::issueSession(const QString &userId, qint64 nowMicros)
{
    for (User &user : m_users) {
        if (user.id != userId)
            continue;
        // Set before the response is built, so the user object inside it already shows this
        // sign-in.
        user.lastSignInAt = nowMicros;
        const QString sessionId = newId();
        m_sessions.insert(sessionId, user.id);
        return sessionJson(user, sessionId, newRefreshToken(sessionId), nowMicros);
    }
    throw authFailure(404, QStringLiteral("user_not_found"), QStringLiteral("User not found"));
}

// A wrong password and an unknown address leave the loop for the same code below, so the two get
// the same answer and are counted alike.
HttpResponse AuthService::signInWithPassword(const Json &body, qint64 nowMicros)
{
    const QString email = normalisedEmail(body);
    const Json password = body.value("password", Json());
    if (email.isEmpty() || !password.is_string())
        throw authFailure(400, QStringLiteral("validation_failed"),
                          QStringLiteral("missing email or phone"));
    for (const User &user : m_users) {
        if (user.email != email)
            continue;
        // Tested before the password is compared, so while an address is limited even the right
        // password does not sign in, and no slow comparison is spent on it.
        if (signInsLimited(email, nowMicros))
            break;
        if (!passwordMatches(password.get<QString>(), user.passwordHash))
            break;
        // The right password clears the count even if the account is still unconfirmed, because
        // the failure that follows is not a wrong guess.
        m_failedSignIns.remove(email);
        if (!user.confirmedAt)
            throw authFailure(400, QStringLiteral("email_not_confirmed"),
                              QStringLiteral("Email not confirmed"));
        return HttpResponse::json(200, issueSession(user.id, nowMicros));
    }
    // Repeated outside the loop because addresses without an account are limited too. A refused
    // attempt throws before it is recorded, so it does not lengthen the wait.
    if (signInsLimited(email, nowMicros))
        throw authFailure(429, QStringLiteral("over_request_rate_limit"),
                          QStringLiteral("Request rate limit reached"));
    // Accounts whose failures are all out of the window are forgotten, so that guessing at
    // many addresses does not grow the record without end.
    if (m_failedSignIns.size() > 4096) {
        // Failures are appended in time order, so the last one is the newest; if that one is out
        // of the window, so are the others.
        m_failedSignIns.removeIf([&](const auto &entry) {
            return entry.value().isEmpty()
                || entry.value().last() <= nowMicros - kFailedSignInWindowMicros;
        });
    }
    // The index operator creates an empty list for an address not seen before. Old entries are
    // dropped first, and because the limit was checked above, the list does not grow past
    // kFailedSignInsAllowed.
    QList<qint64> &failures = m_failedSignIns[email];
    failures.removeIf([&](qint64 at) { return at <= nowMicros - kFailedSignInWindowMicros; });
    failures.append(nowMicros);
    throw authFailure(400, QStringLiteral("invalid_credentials"),
                      QStringLiteral("Invalid login credentials"));
}

bool AuthService::signInsLimited(const QString &email, qint64 nowMicros) const
{
    const auto found = m_failedSignIns.constFind(email);
    if (found == m_failedSignIns.constEnd())
        return false;
    // The window's edge matches the clean-up in signInWithPassword: a failure exactly one window
    // old no longer counts here and is removed there.
    const auto recent = std::count_if(found->cbegin(), found->cend(), [&](qint64 at) {
        return at > nowMicros - kFailedSignInWindowMicros;
    });
    return recent >= kFailedSignInsAllowed;
}

// Uses a comparison prepared by addPasswordResult if there is one for exactly this password and
// stored hash. Otherwise it compares on the spot, so a missing result costs time but does not
// change the answer.
bool AuthService::passwordMatches(const QString &password, const QString &storedHash)
{
    const auto found = m_comparedPasswords.find(comparisonKey(password, storedHash));
    if (found != m_comparedPasswords.end()) {
        // Copied out before the erase, which invalidates the iterator. The entry is used once; the
        // next attempt needs a new result or a new comparison.
        const bool matches = *found;
        m_comparedPasswords.erase(found);
        return matches;
    }
    return crypto::verifyPassword(password, storedHash);
}

QString AuthService::newPasswordHash(const QString &password)
{
    const auto found = m_hashedPasswords.find(hashingKey(password));
    if (found != m_hashedPasswords.end()) {
        const QString hash = *found;
        // Taken out on use, so that a second account choosing the same password does not receive
        // the same prepared hash.
        m_hashedPasswords.erase(found);
        return hash;
    }
    return crypto::hashPassword(password, m_settings.passwordIterations);
}

// Works only on the values stored in this object and reads nothing from the service, so it can run
// apart from it. An empty stored hash asks for a new hash; otherwise the result is "1" for a match
// and empty for a mismatch, which addPasswordResult decodes.
QString AuthService::PasswordWork::run() const
{
    if (storedHash.isEmpty())
        return crypto::hashPassword(password, iterations);
    return crypto::verifyPassword(password, storedHash) ? QStringLiteral("1") : QString();
}

// Foretells the password work that handle would do for this request, without changing state or
// refusing anything. An empty result means there is nothing to prepare: handle still runs and
// gives the proper answer or failure.
std::optional<AuthService::PasswordWork>
AuthService::passwordWorkFor(const QString &endpoint, const HttpRequest &request,
                             const QList<QPair<QString, QString>> &query, qint64 nowMicros) const
{
    Json body;
    try {
        body = Json::parse(request.body.toStdString());
    } catch (const std::exception &) {
        // Malformed JSON is not reported here, since handle parses the body again and raises the
        // failure.
        return std::nullopt;
    }
    const Json &password = platform::json::valueAt(body, "password");
    if (!password.is_string())
        return std::nullopt;
    const QString text = password.get<QString>();
    // For sign-up and password changes these lengths are refused before hashing. Sign-in has no
    // such check, so such a password is compared inside passwordMatches instead.
    if (text.size() < kMinimumPasswordLength || text.toUtf8().size() > kMaximumPasswordBytes)
        return std::nullopt;
    const bool passwordGrant = std::any_of(query.cbegin(), query.cend(), [](const auto &item) {
        return item.first == QLatin1String("grant_type")
            && item.second == QLatin1String("password");
    });
    if (endpoint == QLatin1String("token") && request.method == "POST" && passwordGrant) {
        const QString email = normalisedEmail(body);
        // signInWithPassword stops before comparing in this case, so a prepared result would go
        // unused.
        if (signInsLimited(email, nowMicros))
            return std::nullopt;
        for (const User &user : m_users) {
            // The zero iteration count is not read, because run only uses it when the stored hash
            // is empty.
            if (user.email == email)
                return PasswordWork{text, user.passwordHash, 0};
        }
        return std::nullopt;
    }
    if ((endpoint == QLatin1String("signup") && request.method == "POST")
        || (endpoint == QLatin1String("user") && request.method == "PUT"))
        return PasswordWork{text, {}, m_settings.passwordIterations};
    return std::nullopt;
}

void AuthService::addPasswordResult(const PasswordWork &work, const QString &result)
{
    // Some results are not collected, such as the hash for a sign-up whose address turns out to be
    // taken. At 256 entries across both tables, both are emptied; a result lost this way is
    // computed again when needed.
    if (m_comparedPasswords.size() + m_hashedPasswords.size() >= kResultsKept) {
        m_comparedPasswords.clear();
        m_hashedPasswords.clear();
    }
    // The same test as in PasswordWork::run, so the work passed in must be the one that produced
    // the result. Mixing them up would file a hash as a match or the reverse.
    if (work.storedHash.isEmpty())
        m_hashedPasswords.insert(hashingKey(work.password), result);
    else
        m_comparedPasswords.insert(comparisonKey(work.password, work.storedHash),
                                   !result.isEmpty());
}

// Removes the session with its refresh tokens, used ones included. Its access tokens stop working
// for requireUser at the same moment, because the session they name is gone. An unknown id is
// harmless.
void AuthService::endSession(const QString &sessionId)
{
    m_sessions.remove(sessionId);
    for (auto it = m_refreshTokens.begin(); it != m_refreshTokens.end();) {
        // erase already returns the next position, so the iterator is advanced only when nothing
        // was removed.
        if (it->sessionId == sessionId)
            it = m_refreshTokens.erase(it);
        else
            ++it;
    }
}

// Exchanges a refresh token for a new pair within the same session. With tokens A and B: A yields
// B and is marked revoked but stays stored; sending A again is then recognised as reuse and ends
// the session, which takes B with it.
HttpResponse AuthService::refresh(const Json &body, qint64 nowMicros)
{
    const Json token = body.value("refresh_token", Json());
    if (!token.is_string() || token.get<QString>().isEmpty())
        throw authFailure(400, QStringLiteral("validation_failed"),
                          QStringLiteral("Refresh token is required"));
    const QByteArray hash = crypto::sha256Hex(token.get<QString>().toLatin1());
    const auto found = m_refreshTokens.find(hash);
    if (found == m_refreshTokens.end())
        throw authFailure(400, QStringLiteral("refresh_token_not_found"),
                          QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
    // A copy, since endSession erases the entry that the iterator points to.
    const QString sessionId = found->sessionId;
    if (found->revoked) {
        // A rotated token used again may have been stolen: end the whole session.
        endSession(sessionId);
        throw authFailure(400, QStringLiteral("refresh_token_already_used"),
                          QStringLiteral("Invalid Refresh Token: Already Used"));
    }
    // A session that is no longer known gives an empty user id, which matches no account and leads
    // to the failure below the loop.
    const QString userId = m_sessions.value(sessionId);
    for (const User &user : m_users) {
        if (user.id != userId)
            continue;
        // Marked before newRefreshToken inserts into the same container, because an insertion may
        // invalidate the iterator.
        found->revoked = true;
        return HttpResponse::json(
            200, sessionJson(user, sessionId, newRefreshToken(sessionId), nowMicros));
    }
    // The token was known but its session or user is not, so what is left of the session is
    // removed too.
    endSession(sessionId);
    throw authFailure(400, QStringLiteral("refresh_token_not_found"),
                      QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
}

// Depending on the settings, this answers with a full session or, while confirmation is required,
// with just the user.
HttpResponse AuthService::signUp(const Json &body, qint64 nowMicros)
{
    const QString email = normalisedEmail(body);
    const Json password = body.value("password", Json());
    const Json metadata = body.value("data", Json::object());
    if (!password.is_string())
        throw authFailure(422, QStringLiteral("validation_failed"),
                          QStringLiteral("Signup requires a valid password"));
    if (!metadata.is_object())
        throw authFailure(400, QStringLiteral("validation_failed"),
                          QStringLiteral("User metadata must be a JSON object"));
    // An invalid address skips this branch without failing, and createUser then raises the format
    // error.
    if (m_settings.confirmEmail && validEmail(email) && userIdForEmail(email)) {
        // While confirmation is required the service does not tell who has an account: it
        // answers a look-alike user without identities and sends nothing.
        Json obfuscated = toJson(User{newId(), email, {}, metadata, {}, {}, nowMicros, nowMicros});
        obfuscated["identities"] = Json::array();
        return HttpResponse::json(200, obfuscated);
    }
    // Where confirmation is not required, the account is created as already confirmed.
    const QString id
        = createUser(email, password.get<QString>(), metadata, !m_settings.confirmEmail, nowMicros);
    // No session is issued here, since the address still has to be confirmed. The optional is
    // certain to hold a value, because createUser has just added this id.
    if (m_settings.confirmEmail)
        return HttpResponse::json(200, *userJson(id));
    return HttpResponse::json(200, issueSession(id, nowMicros));
}

// Judges the token alone, with time converted to the whole seconds its claims use. A token that
// passes may still name an ended session, which requireUser checks.
crypto::JwtCheck AuthService::checkAccessToken(const QByteArray &token, qint64 nowMicros) const
{
    return verifiedAccessTokens().check(token, m_settings.jwtSecret, nowMicros / 1'000'000);
}

AuthIdentity AuthService::identityOf(const Json &claims) const
{
    AuthIdentity identity;
    identity.claims = claims;
    identity.role = claims.value("role", Json("anon")).is_string()
        ? claims.at("role").get<QString>()
        : QStringLiteral("anon");
    // For other roles the user id and email stay empty, even if the claims carry them.
    if (identity.role == QLatin1String("authenticated")) {
        identity.userId = platform::json::stringAt(claims, "sub");
        identity.email = platform::json::stringAt(claims, "email");
    }
    return identity;
}

// Goes from token to account in order: present, signed and unexpired, right role, live session,
// existing user. The returned reference points into m_users, so it must not be kept across a
// change to that list. claimsOut may be null and is written only on success.
const AuthService::User &AuthService::requireUser(const HttpRequest &request, qint64 nowMicros,
                                                  Json *claimsOut) const
{
    const QByteArray token = bearerOf(request);
    if (token.isEmpty())
        throw authFailure(401, QStringLiteral("no_authorization"),
                          QStringLiteral("This endpoint requires a valid Bearer token"));
    const crypto::JwtCheck check = checkAccessToken(token, nowMicros);
    if (check.problem == crypto::JwtProblem::Expired)
        throw authFailure(403, QStringLiteral("bad_jwt"),
                          QStringLiteral("invalid JWT: unable to parse or verify signature, token "
                                         "has invalid claims: token is expired"));
    // A correctly signed token with another role, such as anon, is refused as well, because it
    // does not stand for a user.
    if (check.problem != crypto::JwtProblem::None
        || check.claims.value("role", Json()) != Json("authenticated"))
        throw authFailure(403, QStringLiteral("bad_jwt"),
                          QStringLiteral("invalid JWT: unable to parse or verify signature"));
    const QString sessionId = platform::json::stringAt(check.claims, "session_id");
    if (!m_sessions.contains(sessionId))
        throw authFailure(403, QStringLiteral("session_not_found"),
                          QStringLiteral("Session from session_id claim in JWT does not exist"));
    const QString userId = platform::json::stringAt(check.claims, "sub");
    for (const User &user : m_users) {
        if (user.id == userId) {
            if (claimsOut)
                *claimsOut = check.claims;
            return user;
        }
    }
    throw authFailure(403, QStringLiteral("user_not_found"),
                      QStringLiteral("User from sub claim in JWT does not exist"));
}

HttpResponse AuthService::updateUser(const HttpRequest &request, const Json &body, qint64 nowMicros)
{
    // Only the id is copied, because requireUser returns a const reference; the loop below finds
    // the same account again in a form that can be changed.
    const QString userId = requireUser(request, nowMicros, nullptr).id;
    for (User &user : m_users) {
        if (user.id != userId)
            continue;
        if (body.contains("data")) {
            if (!body.at("data").is_object())
                throw authFailure(400, QStringLiteral("validation_failed"),
                                  QStringLiteral("User metadata must be a JSON object"));
            // Merged key by key, not replaced: stored {a:1, b:2} with a sent {b:3} becomes {a:1,
            // b:3}.
            for (const auto &[key, value] : body.at("data").items())
                user.userMetadata[key] = value;
        }
        if (body.contains("password")) {
            const Json password = body.at("password");
            // A password that is not a string is checked as an empty one and so refused as too
            // short, which means the conversion on the next line only sees strings.
            requireAcceptablePassword(password.is_string() ? password.get<QString>() : QString());
            user.passwordHash = newPasswordHash(password.get<QString>());
        }
        if (body.contains("email")) {
            const QString email = normalisedEmail(body);
            requireValidEmail(email);
            const auto other = userIdForEmail(email);
            // Sending one's own current address again is accepted; only another account's address
            // is a conflict.
            if (other && *other != user.id)
                throw authFailure(422, QStringLiteral("email_exists"),
                                  QStringLiteral("A user with this email address has already been "
                                                 "registered"));
            user.email = email;
        }
        user.updatedAt = nowMicros;
        return HttpResponse::json(200, toJson(user));
    }
    throw authFailure(403, QStringLiteral("user_not_found"),
                      QStringLiteral("User from sub claim in JWT does not exist"));
}

HttpResponse AuthService::logout(const HttpRequest &request,
                                 const QList<QPair<QString, QString>> &query, qint64 nowMicros)
{
    Json claims;
    // The claims are fetched along with the user because the session id, needed to tell the
    // current session from the others, is only in the token.
    const QString userId = requireUser(request, nowMicros, &claims).id;
    const QString sessionId = platform::json::stringAt(claims, "session_id");
    QString scope = QStringLiteral("global");
    for (const auto &[key, value] : query) {
        if (key == QLatin1String("scope"))
            scope = value;
    }
    // The ids are collected first, since endSession removes from m_sessions and would upset the
    // iteration. For a user with current session A and another session B, global ends both, local
    // ends A and others ends B.
    QStringList ending;
    for (auto it = m_sessions.cbegin(); it != m_sessions.cend(); ++it) {
        if (it.value() != userId)
            continue;
        const bool current = it.key() == sessionId;
        if (scope == QLatin1String("global") || (scope == QLatin1String("local") && current)
            || (scope == QLatin1String("others") && !current))
            ending.append(it.key());
    }
    for (const QString &session : ending)
        endSession(session);
    return HttpResponse::empty(204);
}

// Covers accounts, sessions and refresh tokens. Failed sign-ins and prepared password results are
// left out, so they do not survive a restart.
Json AuthService::snapshot() const
{
    Json users = Json::array();
    for (const User &user : m_users) {
        // Times are stored as raw microseconds, with null for one that is not set. restore reads
        // the same key names, so the two must change together.
        users.push_back({{"id", user.id},
                         {"email", user.email},
                         {"password_hash", user.passwordHash},
                         {"user_metadata", user.userMetadata},
                         {"confirmed_at", user.confirmedAt ? Json(*user.confirmedAt) : Json()},
                         {"last_sign_in_at", user.lastSignInAt ? Json(*user.lastSignInAt) : Json()},
                         {"created_at", user.createdAt},
                         {"updated_at", user.updatedAt}});
    }
    Json sessions = Json::object();
    for (auto it = m_sessions.cbegin(); it != m_sessions.cend(); ++it)
        sessions[it.key().toStdString()] = it.value();
    // Refresh tokens are kept only as hashes, so a snapshot never holds a usable token.
    Json tokens = Json::array();
    for (auto it = m_refreshTokens.cbegin(); it != m_refreshTokens.cend(); ++it) {
        tokens.push_back({{"hash", QString::fromLatin1(it.key())},
                          {"session_id", it->sessionId},
                          {"revoked", it->revoked}});
    }
    return {{"users", users}, {"sessions", sessions}, {"refresh_tokens", tokens}};
}

// Replaces the current accounts, sessions and refresh tokens instead of merging into them. The
// clearing comes first, so a snapshot that is not an object leaves the service empty.
void AuthService::restore(const Json &snapshot)
{
    m_users.clear();
    m_sessions.clear();
    m_refreshTokens.clear();
    if (!snapshot.is_object())
        return;
    // Null or a missing value becomes an unset time, which keeps an unconfirmed account
    // unconfirmed after a restart.
    auto optionalMicros = [](const Json &value) {
        return value.is_number_integer() ? std::optional<qint64>(value.get<qint64>())
                                         : std::nullopt;
    };
    for (const Json &entry : snapshot.value("users", Json::array())) {
        if (!entry.is_object())
            continue;
        User user;
        user.id = platform::json::stringAt(entry, "id");
        user.email = platform::json::stringAt(entry, "email");
        user.passwordHash = platform::json::stringAt(entry, "password_hash");
        user.userMetadata = entry.value("user_metadata", Json::object());
        user.confirmedAt = optionalMicros(entry.value("confirmed_at", Json()));
        user.lastSignInAt = optionalMicros(entry.value("last_sign_in_at", Json()));
        user.createdAt = entry.value("created_at", Json(0)).get<qint64>();
        user.updatedAt = entry.value("updated_at", Json(0)).get<qint64>();
        // An entry without an id is dropped, since sessions and tokens refer to users by id alone.
        if (!user.id.isEmpty())
            m_users.append(user);
    }
    // Held in a named variable because items() refers to the object it is called on; calling it on
    // the temporary from value() could leave the loop with a destroyed object.
    const Json sessions = snapshot.value("sessions", Json::object());
    for (const auto &[session, user] : sessions.items()) {
        if (user.is_string())
            m_sessions.insert(QString::fromStdString(session), user.get<QString>());
    }
    for (const Json &entry : snapshot.value("refresh_tokens", Json::array())) {
        if (!entry.is_object())
            continue;
        // The stored digest is used directly as the key, in the same byte form that
        // newRefreshToken files it under, so tokens issued before the snapshot are still found by
        // refresh. Revoked ones stay revoked, which keeps reuse detectable.
        m_refreshTokens.insert(
            platform::json::stringAt(entry, "hash").toLatin1(),
            {platform::json::stringAt(entry, "session_id"), entry.value("revoked", false)});
    }
}

} // namespace localbackend
