/*
 * Keeps one auth session in memory, in the secure store and fresh on the server. Requests go
 * through authCall, and most session answers come by way of tokenRequest; a result enters memory
 * through commitSession or commitSignOut, which advance m_generation, set the timer and announce
 * the change, and persistSession then brings the store into line. Work that suspends takes a
 * ticket first and drops its result if the generation has moved on. Refreshes are shared: while
 * one is out, further callers wait for refreshSettled and get its outcome.
 */
#include "platform/supabase/supabase_auth_client.h"

#include <QCryptographicHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <qcoro/qcorosignal.h>

#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/registry/platform_services.h"
#include "platform/storage/secure_store.h"
#include "platform/supabase/client_core.h"
#include "platform/time/clock.h"

Q_LOGGING_CATEGORY(lcSupabaseAuth, "plimsorra.supabase.auth")

namespace platform::supabase {

namespace {

// Carried by AuthErrors that stand for a failed connection. It is not among the refusal codes, so
// such a failure does not end a session.
const QString kNetworkFailureCode = QStringLiteral("network_failure");

// Raised locally when an operation needs a session and memory holds none.
AuthError sessionMissing()
{
    return AuthError(QStringLiteral("Auth session missing!"), 400,
                     QStringLiteral("session_not_found"));
}

// Takes the first non-empty text from each key list, most specific first. A body with error
// "invalid_grant" and error_description "Expired" gives the message "Expired" and the code
// "invalid_grant"; with "error" alone, that text serves as both. A body that is not a JSON object
// gives a generic message and no code.
AuthError authErrorFrom(const HttpResponse &response)
{
    const Json body = json::parseOrDiscarded(response.body);
    QString message;
    QString code;
    if (!body.is_discarded() && body.is_object()) {
        for (const char *key : {"msg", "message", "error_description", "error"}) {
            message = json::stringAt(body, key);
            if (!message.isEmpty())
                break;
        }
        for (const char *key : {"error_code", "code", "error"}) {
            code = json::stringAt(body, key);
            if (!code.isEmpty())
                break;
        }
    }
    if (message.isEmpty())
        message = QStringLiteral("Auth request failed with HTTP status %1").arg(response.status);
    return AuthError(message, response.status,
                     code.isEmpty() ? std::nullopt : std::optional<QString>(code));
}

// Whether the auth server refused the session itself, for good: its refresh token is unknown,
// already used or revoked, or its user is gone. Anything else (no answer, a timeout, a rate
// limit, the server failing, an answer we cannot read) says nothing about the session, which is
// kept and tried again.
bool isSessionRefusal(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AuthError &error) {
        // An error without a status, such as a failed connection, becomes 0 here and so counts as
        // no refusal.
        const int status = error.status().value_or(0);
        // Status and code must both fit. A 429 or 500 keeps the session whatever its code, and so
        // does a 400 with a code outside the list.
        if (status != 400 && status != 401 && status != 403 && status != 404)
            return false;
        static const QStringList refusals = {
            QStringLiteral("refresh_token_not_found"),
            QStringLiteral("refresh_token_already_used"),
            QStringLiteral("session_not_found"),
            QStringLiteral("session_expired"),
            QStringLiteral("user_not_found"),
            QStringLiteral("user_banned"),
            // Older auth servers name every refused refresh token so, in "error".
            QStringLiteral("invalid_grant"),
        };
        return refusals.contains(error.code().value_or(QString()));
    } catch (...) {
        return false;
    }
}

// Turns a NetworkError into an AuthError without status, so callers of the auth methods deal with
// one error type and isSessionRefusal sees that the server gave no verdict. The core is taken by
// value, which keeps it alive while the request is out.
QCoro::Task<HttpResponse> sendAuth(std::shared_ptr<detail::ClientCore> core, HttpRequest request)
{
    try {
        HttpResponse response = co_await detail::send(core, std::move(request));
        co_return response;
    } catch (const NetworkError &error) {
        // The sign-in mappers look for the word "network" to say so to the user.
        throw AuthError(QStringLiteral("Network request failed (%1)").arg(error.message()),
                        std::nullopt, kNetworkFailureCode);
    }
}

QByteArray base64Url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// 64 random bytes become 86 characters without padding, within the 43 to 128 that PKCE allows for
// a verifier. The system generator is used because the verifier has to be unguessable.
QString newCodeVerifier()
{
    QByteArray random(64, Qt::Uninitialized);
    QRandomGenerator::system()->generate(random.begin(), random.end());
    return QString::fromLatin1(base64Url(random));
}

// With a margin of 60 seconds, a token living 3600 seconds keeps 60 and one living 80 seconds gets
// 40. An expiresIn of zero or less says nothing about the lifetime, so the margin stays as it is.
int effectiveMargin(const Session &session, int margin)
{
    // A token that lives shorter than twice the margin would be refreshed the moment it
    // arrives; half its life is early enough then.
    if (session.expiresIn > 0)
        return static_cast<int>(std::min<qint64>(margin, session.expiresIn / 2));
    return margin;
}

const char *scopeName(SignOutScope scope)
{
    switch (scope) {
    case SignOutScope::Global:
        return "global";
    case SignOutScope::Others:
        return "others";
    case SignOutScope::Local:
        // Shares the return after the switch, which also gives a value outside the enum a valid
        // scope name.
        break;
    }
    return "local";
}

} // namespace

// Anything but an object yields a default User rather than an error.
User User::fromJson(const Json &object)
{
    User user;
    if (!object.is_object())
        return user;
    // The whole object is kept because Session::toJson writes it back; fields without a member of
    // their own survive in the store, and getUser compares it to find changes.
    user.raw = object;
    user.id = json::stringAt(object, "id");
    user.email = json::stringAt(object, "email");
    user.phone = json::stringAt(object, "phone");
    if (const Json &meta = json::valueAt(object, "user_metadata"); meta.is_object())
        user.userMetadata = meta;
    if (const Json &meta = json::valueAt(object, "app_metadata"); meta.is_object())
        user.appMetadata = meta;
    const QString confirmed = json::stringAt(object, "email_confirmed_at");
    if (!confirmed.isEmpty())
        user.emailConfirmedAt = DateTime::parseIso8601(confirmed);
    return user;
}

// A non-empty access_token is what makes an object a session. signUp relies on this to tell a
// session from an answer that only describes a user, and readStoredSession to detect stored text
// it cannot use.
std::optional<Session> Session::fromJson(const Json &object)
{
    if (!object.is_object())
        return std::nullopt;
    Session session;
    session.accessToken = json::stringAt(object, "access_token");
    if (session.accessToken.isEmpty())
        return std::nullopt;
    session.refreshToken = json::stringAt(object, "refresh_token");
    if (const QString type = json::stringAt(object, "token_type"); !type.isEmpty())
        session.tokenType = type;
    if (const Json &in = json::valueAt(object, "expires_in"); in.is_number())
        session.expiresIn = in.get<qint64>();
    // The absolute time, in seconds, is preferred. A stored session read back later thus keeps its
    // real expiry, where counting expires_in from now would make an old token look new.
    if (const Json &at = json::valueAt(object, "expires_at"); at.is_number())
        session.expiresAt = DateTime::fromMillisecondsSinceEpoch(at.get<qint64>() * 1000);
    else
        session.expiresAt = Clock::nowUtc().addSeconds(session.expiresIn);
    session.user = User::fromJson(json::valueAt(object, "user"));
    return session;
}

// Writes the keys fromJson reads, so a stored session can be restored. Expiry goes out in whole
// seconds: 1700000000900 ms becomes 1700000000, so a restored session may expire up to a second
// early, never late.
Json Session::toJson() const
{
    Json object = Json::object();
    object["access_token"] = accessToken;
    object["token_type"] = tokenType;
    object["expires_in"] = expiresIn;
    object["expires_at"] = expiresAt.millisecondsSinceEpoch() / 1000;
    object["refresh_token"] = refreshToken;
    object["user"] = user.raw;
    return object;
}

// A token that has already expired counts too: 10 seconds past its expiry the difference is -10,
// which is below any margin of zero or more.
bool Session::expiresWithin(int seconds) const
{
    return expiresAt.secondsSince(Clock::nowUtc()) <= seconds;
}

// Holds the core weakly, so methods lock it anew and must cope with its being gone. The timer is
// single shot because each refresh outcome decides when it runs next: commitSession and
// scheduleRetry arm it, commitSignOut stops it.
SupabaseAuthClient::SupabaseAuthClient(std::weak_ptr<detail::ClientCore> core)
    : m_core(std::move(core))
{
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &Timer::timeout, this,
            [this] { runDetached(autoRefresh(), QStringLiteral("supabase token refresh")); });
}

SupabaseAuthClient::~SupabaseAuthClient() = default;

// A configured key wins. Otherwise the first label of the host tells projects apart: a host
// starting with "abc." gives "sb-abc-auth-token". A changed result would leave sessions stored
// under the old key unfound.
QString SupabaseAuthClient::storageKey() const
{
    auto core = m_core.lock();
    if (core && !core->options().storageKey.isEmpty())
        return core->options().storageKey;
    const QString host = core ? core->baseUrl().host() : QString();
    return QStringLiteral("sb-") + host.section(QLatin1Char('.'), 0, 0)
        + QStringLiteral("-auth-token");
}

// Derived from the session's key, so clients with separate sessions keep separate verifiers.
// signUp writes the entry and exchangeCodeForSession redeems it.
QString SupabaseAuthClient::codeVerifierKey() const
{
    return storageKey() + QStringLiteral("-code-verifier");
}

// The client's own store comes first, then the one shared by the platform services.
std::shared_ptr<SecureStore> SupabaseAuthClient::store() const
{
    auto core = m_core.lock();
    if (core && core->options().secureStore)
        return core->options().secureStore;
    return PlatformServices::secureStore();
}

// False as well once the core is gone, so a late persistSession leaves the store alone.
bool SupabaseAuthClient::persists() const
{
    auto core = m_core.lock();
    return core && core->options().persistSession;
}

std::optional<User> SupabaseAuthClient::currentUser() const
{
    if (!m_session)
        return std::nullopt;
    return m_session->user;
}

void SupabaseAuthClient::announce(AuthState state)
{
    // Stored before the signal, so a slot that looks at m_lastState finds the state it is being
    // told about.
    m_lastState = state;
    Q_EMIT authStateChanged(state);
}

// Parameters are taken by value because the coroutine suspends while the caller's originals may go
// away. A null body sends neither content nor Content-Type, and an empty bearer falls back to the
// publishable key. Throws AuthError for a failed connection or a status that is not a success.
QCoro::Task<Json> SupabaseAuthClient::authCall(QByteArray method, QByteArray path, Json body,
                                               QString bearer)
{
    auto core = m_core.lock();
    if (!core)
        throw StateError(QStringLiteral("The Supabase client no longer exists."));
    HttpRequest request;
    request.method = method;
    // The path is read as already encoded, so anything put into it must be percent-encoded by the
    // caller.
    request.url = QUrl::fromEncoded(core->serviceUrl("/auth/v1") + path, QUrl::StrictMode);
    const QByteArray key = core->publishableKey().toUtf8();
    request.setHeader("apikey", key);
    request.setHeader("Authorization", "Bearer " + (bearer.isEmpty() ? key : bearer.toUtf8()));
    request.setHeader("Accept", "application/json");
    if (!body.is_null()) {
        request.setHeader("Content-Type", "application/json");
        request.body = json::dump(body);
    }
    const HttpResponse response = co_await sendAuth(core, std::move(request));
    if (!response.isSuccess())
        throw authErrorFrom(response);
    // An empty success is valid, for instance after a logout, and is returned as null.
    if (response.body.trimmed().isEmpty())
        co_return Json();
    Json result = json::parseOrDiscarded(response.body);
    // Carries the success status, such as 200, which isSessionRefusal does not accept; a garbled
    // answer to a refresh therefore does not sign the user out.
    if (result.is_discarded())
        throw AuthError(QStringLiteral("The auth service answered with a body that is not JSON."),
                        response.status);
    co_return result;
}

// Shared by the password, refresh_token and pkce grants. An answer without a session is not an
// error here: the sign-in methods return it without committing anything, while performRefresh
// rejects it.
QCoro::Task<AuthResponse> SupabaseAuthClient::tokenRequest(QByteArray grantType, Json body)
{
    const Json answer
        = co_await authCall("POST", "/token?grant_type=" + grantType, std::move(body), QString());
    AuthResponse response;
    response.session = Session::fromJson(answer);
    if (response.session)
        response.user = response.session->user;
    co_return response;
}

// Changes memory only; the caller persists afterwards. Everything is in place before announce, so
// slots already see the new session and a running timer.
void SupabaseAuthClient::commitSession(Session session, AuthChangeEvent event)
{
    // Makes every ticket taken earlier stale: a refresh, store read or user query still under way
    // will not overwrite this session.
    m_generation.advance();
    // Copied here, because the parameter itself is moved into the announcement below.
    m_session = session;
    m_failedRefreshes = 0;
    scheduleRefresh();
    announce({event, std::move(session), std::nullopt});
}

void SupabaseAuthClient::commitSignOut(SignOutReason reason)
{
    m_generation.advance();
    m_session.reset();
    m_failedRefreshes = 0;
    // The one timer serves both planned refreshes and retries, so stopping it ends both.
    m_refreshTimer.stop();
    announce({AuthChangeEvent::SignedOut, std::nullopt, reason});
}

// Listeners hear of the session before the store holds it, and the returned task finishes only
// once the store has been dealt with.
QCoro::Task<> SupabaseAuthClient::adoptSession(Session session, AuthChangeEvent event)
{
    commitSession(std::move(session), event);
    co_await persistSession();
}

QCoro::Task<> SupabaseAuthClient::dropSession(SignOutReason reason)
{
    commitSignOut(reason);
    co_await persistSession();
}

// One writer at a time, and it writes what memory holds when it starts, again and again until
// nothing changed meanwhile: the store never ends on an older session than memory, whatever
// order the keychain finishes its jobs in. A failed write is logged and the session stays in
// memory; the next change tries the store again.
QCoro::Task<> SupabaseAuthClient::persistSession()
{
    // Without persistence the session lives in memory only and the store is not touched.
    if (!persists())
        co_return;
    QPointer<SupabaseAuthClient> self(this);
    if (m_persisting) {
        // The writer at work loops until the store holds this change too.
        co_await qCoro(this, &SupabaseAuthClient::persistSettled);
        co_return;
    }
    m_persisting = true;
    for (;;) {
        // Ticket and snapshot are taken with no suspension between them, so a current ticket after
        // the write means the snapshot still matches memory. If a sign-out arrives while a session
        // is being written, the ticket goes stale and the next round removes the key.
        const Generation::Ticket ticket = m_generation.ticket();
        const std::optional<Session> snapshot = m_session;
        const QString key = storageKey();
        try {
            const std::shared_ptr<SecureStore> secure = store();
            if (snapshot)
                co_await secure->write(key, json::dumpString(snapshot->toJson()));
            else
                co_await secure->remove(key);
        } catch (const std::exception &error) {
            qCWarning(lcSupabaseAuth)
                << "Could not bring the stored session up to date:" << logSummaryOf(error);
        }
        // The client may have been destroyed during the write; no member may be read before this
        // test.
        if (!self)
            co_return;
        // Also leaves the loop after a failed write, so a broken store is not tried over and over.
        if (ticket.isCurrent())
            break;
    }
    // Cleared before the signal, so a waiter resumed by it can start a writer of its own.
    m_persisting = false;
    Q_EMIT persistSettled();
}

// Only reads: initialize decides whether the result is used. Everything needed after the first
// suspension is in locals, so the client may go away meanwhile. A store that cannot be read is
// left untouched, whereas text that is not a session is removed, so it is not met again at the
// next start.
QCoro::Task<std::optional<Session>> SupabaseAuthClient::readStoredSession()
{
    const QString key = storageKey();
    std::shared_ptr<SecureStore> secure;
    std::optional<QString> text;
    try {
        secure = store();
        text = co_await secure->read(key);
    } catch (const std::exception &error) {
        // Starting signed out is recoverable (the user signs in); waiting for nothing is not.
        qCWarning(lcSupabaseAuth) << "Could not read the stored session; starting signed out:"
                                  << logSummaryOf(error);
        co_return std::nullopt;
    }
    if (!text)
        co_return std::nullopt;
    const Json object = json::parseOrDiscarded(text->toUtf8());
    std::optional<Session> stored
        = object.is_discarded() ? std::nullopt : Session::fromJson(object);
    if (!stored) {
        try {
            co_await secure->remove(key);
        } catch (const std::exception &error) {
            qCWarning(lcSupabaseAuth)
                << "Could not remove an unreadable stored session:" << logSummaryOf(error);
        }
    }
    co_return stored;
}

QCoro::Task<> SupabaseAuthClient::initialize()
{
    auto core = m_core.lock();
    if (!core || m_initialized)
        co_return;
    QPointer<SupabaseAuthClient> self(this);
    // Taken before the store is read, to notice any sign-in or sign-out during the read.
    const Generation::Ticket ticket = m_generation.ticket();
    std::optional<Session> stored;
    if (core->options().persistSession) {
        std::optional<Session> read = co_await readStoredSession();
        stored = std::move(read);
    }
    // Tested a second time because two overlapping calls can both pass the first test; the one
    // that finishes first announces, the other stops here.
    if (!self || m_initialized)
        co_return;
    // A sign-in or sign-out while the store was read wins over what it held.
    const bool restore = stored && ticket.isCurrent();
    if (restore) {
        // Memory is set directly instead of through commitSession: the store already holds this
        // session, and listeners should hear InitialSession.
        m_generation.advance();
        m_session = stored;
    }
    m_initialized = true;
    // Announced without a session too, so listeners learn that the start is over. After a sign-in
    // during the read it carries that newer session.
    announce({AuthChangeEvent::InitialSession, m_session, std::nullopt});
    // A session that arrived meanwhile had its refresh planned by commitSession.
    if (!restore)
        co_return;
    // A token at or near its end is refreshed at once, even when autoRefreshToken is off, which
    // only scheduleRefresh looks at. Detached, so that initialize does not wait for the network.
    if (stored->expiresWithin(effectiveMargin(*stored, core->options().refreshMarginSeconds)))
        runDetached(autoRefresh(), QStringLiteral("supabase session restore refresh"));
    else
        scheduleRefresh();
}

QCoro::Task<AuthResponse> SupabaseAuthClient::signInWithPassword(QString email, QString password)
{
    auto core = m_core.lock();
    Json body = Json::object();
    body["email"] = email;
    body["password"] = password;
    // If the client is destroyed while the request is out, the caller still gets the answer but
    // nothing is adopted.
    QPointer<SupabaseAuthClient> self(this);
    AuthResponse response = co_await tokenRequest("password", std::move(body));
    if (self && response.session)
        co_await adoptSession(*response.session, AuthChangeEvent::SignedIn);
    co_return response;
}

// Three kinds of answer are told apart: a session, which signs the user in at once; an object with
// a "user" inside; and the user object itself. The last two fill in only the user and leave the
// current session as it was.
QCoro::Task<AuthResponse> SupabaseAuthClient::signUp(QString email, QString password,
                                                     Json userMetadata)
{
    auto core = m_core.lock();
    if (!core)
        throw StateError(QStringLiteral("The Supabase client no longer exists."));
    Json body = Json::object();
    body["email"] = email;
    body["password"] = password;
    body["data"] = userMetadata.is_object() ? userMetadata : Json::object();
    // PKCE needs the verifier to be there when the link is opened, perhaps after a restart, so it
    // is used only by clients that persist.
    const bool pkce = core->options().persistSession;
    if (pkce) {
        // The confirmation link comes back with a code that only this verifier redeems.
        const QString verifier = newCodeVerifier();
        const std::shared_ptr<SecureStore> secure = store();
        // Stored before the request goes out: if the write throws, no link is sent that could not
        // be redeemed.
        co_await secure->write(codeVerifierKey(), verifier);
        // The server sees only the SHA-256 digest, 32 bytes or 43 characters, and can later check
        // the verifier against it.
        body["code_challenge"] = QString::fromLatin1(
            base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)));
        body["code_challenge_method"] = "s256";
    }
    const Json answer = co_await authCall("POST", "/signup", std::move(body), QString());
    AuthResponse response;
    response.session = Session::fromJson(answer);
    if (response.session) {
        response.user = response.session->user;
        // With a session already in hand there is no code to redeem, so the verifier has served
        // its purpose.
        if (pkce) {
            const std::shared_ptr<SecureStore> secure = store();
            co_await secure->remove(codeVerifierKey());
        }
        co_await adoptSession(*response.session, AuthChangeEvent::SignedIn);
    } else if (const Json &user = json::valueAt(answer, "user"); user.is_object()) {
        response.user = User::fromJson(user);
    } else if (answer.is_object() && answer.contains("id")) {
        response.user = User::fromJson(answer);
    }
    co_return response;
}

QCoro::Task<> SupabaseAuthClient::signOut(SignOutScope scope)
{
    auto core = m_core.lock();
    QPointer<SupabaseAuthClient> self(this);
    // Copied first, because commitSignOut clears m_session and the server call still needs the old
    // access token.
    const std::optional<Session> ending = m_session;
    // Ended here first: a refresh answered while the server is told can no longer bring the
    // session back, and nothing sent from now on carries its token.
    commitSignOut(SignOutReason::UserRequested);
    if (ending) {
        try {
            co_await authCall("POST", QByteArray("/logout?scope=") + scopeName(scope), nullptr,
                              ending->accessToken);
        } catch (const Error &error) {
            // An expired or revoked token, or no network: the session ends here all the same.
            qCDebug(lcSupabaseAuth) << "Server sign-out failed:" << logSummaryOf(error);
        }
    }
    // Writes whatever memory holds by now, so a new sign-in made while the server was being told
    // is stored, not erased.
    if (self)
        co_await persistSession();
}

// An answer without a session becomes an exception, so refreshSession has either a session or a
// failure and no third case.
QCoro::Task<Session> SupabaseAuthClient::performRefresh(QString refreshToken)
{
    Json body = Json::object();
    body["refresh_token"] = refreshToken;
    const AuthResponse response = co_await tokenRequest("refresh_token", std::move(body));
    if (!response.session)
        throw AuthError(QStringLiteral("The auth service answered a refresh without a session."));
    co_return *response.session;
}

// Runs at most one refresh at a time. The auth server can refuse a refresh token that was already
// used, so two parallel requests with the same token could end a good session. Later callers wait
// for the first and get its error or the session then in memory.
QCoro::Task<Session> SupabaseAuthClient::refreshSession()
{
    auto core = m_core.lock();
    QPointer<SupabaseAuthClient> self(this);
    if (m_refreshing) {
        co_await qCoro(this, &SupabaseAuthClient::refreshSettled);
        if (m_refreshError)
            std::rethrow_exception(m_refreshError);
        if (!m_session)
            throw sessionMissing();
        co_return *m_session;
    }
    if (!m_session)
        throw sessionMissing();

    // Set before the first suspension, so any call made while the request is out takes the waiting
    // branch above.
    m_refreshing = true;
    const Generation::Ticket ticket = m_generation.ticket();
    // Copied, since m_session may be replaced or cleared while the request is out.
    const QString usedToken = m_session->refreshToken;
    std::exception_ptr failure;
    std::optional<Session> fresh;
    try {
        Session session = co_await performRefresh(usedToken);
        fresh = std::move(session);
    } catch (...) {
        // Kept instead of passed on at once: the state must be updated and the waiters released on
        // failure as well.
        failure = std::current_exception();
    }
    // Without the client there is no state left to update, so the caller just gets the raw
    // outcome.
    if (!self) {
        if (failure)
            std::rethrow_exception(failure);
        co_return *fresh;
    }
    // A sign-in or sign-out while the refresh was out wins over its answer.
    const bool current = ticket.isCurrent();
    bool persist = false;
    // Three outcomes change state, all only while the ticket is current: a new session is
    // committed, a refusal signs out, and any other failure is counted and retried later with the
    // session kept. A stale answer changes nothing.
    if (fresh && current) {
        commitSession(*fresh, AuthChangeEvent::TokenRefreshed);
        persist = true;
    } else if (failure && current && isSessionRefusal(failure)) {
        commitSignOut(SignOutReason::SessionExpired);
        persist = true;
    } else if (failure && current) {
        ++m_failedRefreshes;
        scheduleRetry();
    }
    // The refresh succeeded but a sign-out overtook it, so there is no session to return. If a
    // sign-in overtook it, the caller gets that newer session.
    if (!failure && !m_session)
        failure = std::make_exception_ptr(sessionMissing());
    // Copied before the signal and the store write, during which m_session can change. The step
    // above ensures it is set whenever failure is empty.
    const std::optional<Session> result = m_session;
    // Settled before the store is written: requests waiting for the new token need not wait
    // for the keychain too.
    m_refreshing = false;
    // Must be in place before the signal, because the waiters it resumes read m_refreshError first
    // and then m_session.
    m_refreshError = failure;
    Q_EMIT refreshSettled();
    if (persist)
        co_await persistSession();
    if (failure)
        std::rethrow_exception(failure);
    co_return *result;
}

// Entry point of the timer and of the restore in initialize. It refreshes without looking at the
// expiry, so whoever calls it decides when one is due.
QCoro::Task<> SupabaseAuthClient::autoRefresh()
{
    auto core = m_core.lock();
    if (!core || !m_session)
        co_return;
    try {
        co_await refreshSession();
    } catch (const Error &error) {
        // Already handled: a refused refresh ended the session, a missing answer is retried.
        qCDebug(lcSupabaseAuth) << "Automatic refresh failed:" << logSummaryOf(error);
    }
}

void SupabaseAuthClient::scheduleRefresh()
{
    auto core = m_core.lock();
    if (!core || !m_session || !core->options().autoRefreshToken) {
        m_refreshTimer.stop();
        return;
    }
    // A token with 3600 seconds left and a margin of 60 is due in 3600000 - 60000 = 3540000 ms. An
    // overdue one is clamped to 0 and refreshed at once, and one due in more than a day is
    // refreshed after 24 hours.
    const int margin = effectiveMargin(*m_session, core->options().refreshMarginSeconds);
    const qint64 dueMs
        = (m_session->expiresAt.microsecondsSince(Clock::nowUtc()) / 1000) - margin * 1000LL;
    m_refreshTimer.start(
        std::chrono::milliseconds(std::clamp<qint64>(dueMs, 0, 24LL * 3600 * 1000)));
}

// Uses the same timer as the planned refresh, so a later commitSession replaces the retry and
// commitSignOut cancels it. m_failedRefreshes is already raised, so the first failure arrives here
// as 1.
void SupabaseAuthClient::scheduleRetry()
{
    auto core = m_core.lock();
    if (!core || !m_session || !core->options().autoRefreshToken)
        return;
    m_refreshTimer.start(
        std::chrono::seconds(refreshRetryDelaySeconds(m_failedRefreshes, core->options())));
}

int SupabaseAuthClient::refreshRetryDelaySeconds(int failedRefreshes, const ClientOptions &options)
{
    // Doubling waits, so a server that is down or rate-limiting is not hammered, with a ceiling
    // so a session kept through a long outage comes back soon after it ends.
    const qint64 first = std::max(1, options.refreshRetrySeconds);
    // A maximum below the first wait is raised to it. With a first wait of 5 and a maximum of 60,
    // failures 1 to 5 wait 5, 10, 20, 40 and then 60 seconds, the last cut down from 80.
    const qint64 ceiling = std::clamp<qint64>(options.refreshRetryMaxSeconds, first, 24 * 3600);
    // Capped at 30, so that an int shifted as a 64-bit value cannot overflow however long the
    // outage lasts.
    const int doublings = std::clamp(failedRefreshes - 1, 0, 30);
    return static_cast<int>(std::min(ceiling, first << doublings));
}

// An empty result means there is no session. A failed refresh is not passed on; the request goes
// ahead with whatever memory holds afterwards.
QCoro::Task<QString> SupabaseAuthClient::accessTokenForRequest()
{
    auto core = m_core.lock();
    if (!core || !m_session)
        co_return QString();
    // A refresh already under way is waited for even if the old token is still valid, so the
    // request carries the new one.
    if (m_refreshing
        || m_session->expiresWithin(
            effectiveMargin(*m_session, core->options().refreshMarginSeconds))) {
        try {
            const Session session = co_await refreshSession();
            co_return session.accessToken;
        } catch (const Error &) {
            // Refused: signed out now, so the request goes with the publishable key. No answer:
            // the old token goes, and the server says what it thinks of it.
        }
    }
    co_return m_session ? m_session->accessToken : QString();
}

QCoro::Task<User> SupabaseAuthClient::getUser()
{
    auto core = m_core.lock();
    if (!m_session)
        throw sessionMissing();
    QPointer<SupabaseAuthClient> self(this);
    const QString token = co_await accessTokenForRequest();
    if (token.isEmpty())
        throw sessionMissing();
    // Taken after the token was obtained: a refresh in that step advances the generation and would
    // make an earlier ticket stale for no reason.
    const Generation::Ticket ticket = m_generation.ticket();
    const Json answer = co_await authCall("GET", "/user", nullptr, token);
    const User user = User::fromJson(answer);
    // The session is updated only if it is still the one asked about and the user really differs,
    // which spares listeners a needless UserUpdated and the store a write.
    if (self && ticket.isCurrent() && m_session && m_session->user.raw != user.raw) {
        Session updated = *m_session;
        updated.user = user;
        co_await adoptSession(std::move(updated), AuthChangeEvent::UserUpdated);
    }
    co_return user;
}

// Second half of the flow begun in signUp: the stored verifier proves that the code came back to
// the device that asked for it.
QCoro::Task<AuthResponse> SupabaseAuthClient::exchangeCodeForSession(QString authCode)
{
    auto core = m_core.lock();
    const std::shared_ptr<SecureStore> secure = store();
    const std::optional<QString> verifier = co_await secure->read(codeVerifierKey());
    // Fails before any request is sent, with a code of its own that callers can tell from a
    // refusal by the server.
    if (!verifier || verifier->isEmpty())
        throw AuthError(QStringLiteral("The sign-in link cannot be completed on this device: no "
                                       "code verifier is stored for it."),
                        std::nullopt, QStringLiteral("pkce_verifier_missing"));
    Json body = Json::object();
    body["auth_code"] = authCode;
    body["code_verifier"] = *verifier;
    AuthResponse response = co_await tokenRequest("pkce", std::move(body));
    // Reached only after the server has answered without error. A failed exchange throws above and
    // leaves the verifier in place for another try.
    co_await secure->remove(codeVerifierKey());
    if (response.session)
        co_await adoptSession(*response.session, AuthChangeEvent::SignedIn);
    co_return response;
}

} // namespace platform::supabase
