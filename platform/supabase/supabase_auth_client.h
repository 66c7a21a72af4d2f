#pragma once

#include <QObject>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "platform/async/generation.h"
#include "platform/supabase/auth_types.h"
#include "platform/supabase/supabase_options.h"
#include "platform/supabase/supabase_transport.h"
#include "platform/time/timer.h"

namespace platform {
class SecureStore;
}

namespace platform::supabase {

// The auth service of one client: password sign-in and sign-up, sign-out, token refresh (on a
// timer before expiry and on demand before a request), the PKCE code exchange and the current
// session, which persists through the secure store. Every change is announced on
// authStateChanged; lastState() repeats the newest one for listeners that come later.
//
// Failures: the auth service's refusals throw AuthError{message, status, code}; a request that
// got no answer throws AuthError with code "network_failure" and a message that names the
// network and the cause.
//
// The session lives in memory first and is persisted after: a keychain that is slow or fails
// never loses a session the server has issued (it has already revoked the refresh token it
// replaced). Every change of session advances one generation; work that awaited (a refresh, the
// start-up read) commits only while the generation it started from is still current, so a
// sign-out always wins over an answer that arrives after it.
class SupabaseAuthClient final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SupabaseAuthClient)

public:
    explicit SupabaseAuthClient(std::weak_ptr<detail::ClientCore> core);
    ~SupabaseAuthClient() override;

    // Reads the persisted session and announces initialSession with it (with no session when the
    // store cannot be read, which is logged). Returns once the read is done; a stored session
    // that has expired is refreshed afterwards, in the background. Calls other than this one
    // work before it too.
    QCoro::Task<> initialize();
    bool isInitialized() const { return m_initialized; }

    QCoro::Task<AuthResponse> signInWithPassword(QString email, QString password);
    // Sends the metadata as the account's user metadata. Without e-mail confirmation the answer
    // holds a session and the client is signed in; with it, only the user.
    QCoro::Task<AuthResponse> signUp(QString email, QString password,
                                     Json userMetadata = Json::object());
    // Ends the session here and on the server (the server call's failure does not keep the
    // local session) and announces a sign-out the user asked for.
    QCoro::Task<> signOut(SignOutScope scope = SignOutScope::Local);
    // A new access token for the current session; without one it throws AuthError. Only the
    // server's refusal of the session itself (refresh token unknown, reused or revoked, user
    // gone) ends the session (announced as not asked for); any other failure keeps it and
    // retries on a timer with growing waits.
    QCoro::Task<Session> refreshSession();
    // The user of the current session, fetched again from the server; a changed user is
    // announced as userUpdated.
    QCoro::Task<User> getUser();
    // Completes a PKCE sign-in from the code of an incoming link, with the verifier stored when
    // the flow began.
    QCoro::Task<AuthResponse> exchangeCodeForSession(QString authCode);

    const std::optional<Session> &currentSession() const { return m_session; }
    std::optional<User> currentUser() const;
    const AuthState &lastState() const { return m_lastState; }

    // The bearer token for a data request: the session's access token (refreshed first when it
    // is about to expire), or empty when signed out.
    QCoro::Task<QString> accessTokenForRequest();

    // How long to wait before trying again after that many refreshes in a row got no usable
    // answer: the first wait, doubled after each further failure, never above the ceiling.
    static int refreshRetryDelaySeconds(int failedRefreshes, const ClientOptions &options);

    // The secure-store keys in use (for the session, and for the PKCE verifier).
    QString storageKey() const;
    QString codeVerifierKey() const;

Q_SIGNALS:
    void authStateChanged(const platform::supabase::AuthState &state);
    // Internal: a refresh in flight has ended (others waiting on it go on).
    void refreshSettled();
    // Internal: the secure store holds the session in memory (or failed to take it).
    void persistSettled();

private:
    QCoro::Task<AuthResponse> tokenRequest(QByteArray grantType, Json body);
    QCoro::Task<Json> authCall(QByteArray method, QByteArray path, Json body, QString bearer);
    // Commit a change of session in memory and announce it; nothing is awaited.
    void commitSession(Session session, AuthChangeEvent event);
    void commitSignOut(SignOutReason reason);
    // The commits followed by persisting them.
    QCoro::Task<> adoptSession(Session session, AuthChangeEvent event);
    QCoro::Task<> dropSession(SignOutReason reason);
    // Brings the secure store in line with the session in memory (see the .cpp).
    QCoro::Task<> persistSession();
    QCoro::Task<std::optional<Session>> readStoredSession();
    QCoro::Task<Session> performRefresh(QString refreshToken);
    QCoro::Task<> autoRefresh();
    void scheduleRefresh();
    void scheduleRetry();
    void announce(AuthState state);
    bool persists() const;
    std::shared_ptr<SecureStore> store() const;

    std::weak_ptr<detail::ClientCore> m_core;
    std::optional<Session> m_session;
    Generation m_generation;
    AuthState m_lastState;
    bool m_initialized = false;
    bool m_refreshing = false;
    std::exception_ptr m_refreshError;
    bool m_persisting = false;
    int m_failedRefreshes = 0;
    Timer m_refreshTimer;
};

} // namespace platform::supabase
