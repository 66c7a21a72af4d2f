#include "account/auth_user_id_stream.h"

#include <QMetaObject>
#include <QPointer>

#include "platform/async/detached.h"
#include "platform/supabase/supabase_auth_client.h"

AuthUserIdStream::AuthUserIdStream(platform::supabase::SupabaseClient client, Handler handler,
                                   QObject *parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_handler(std::move(handler))
{
    auto &auth = m_client.auth();
    connect(&auth, &platform::supabase::SupabaseAuthClient::authStateChanged, this,
            &AuthUserIdStream::enqueue);
    // Before the client has restored its session there is no state worth repeating: its
    // initial state follows as a change.
    if (auth.isInitialized())
        enqueue(auth.lastState());
}

AuthUserIdStream::~AuthUserIdStream() = default;

void AuthUserIdStream::enqueue(const platform::supabase::AuthState &state)
{
    m_pending.push_back(state);
    if (m_draining)
        return;
    m_draining = true;
    // Always from the event loop, so that a listener connected right after construction hears
    // the first state too.
    QMetaObject::invokeMethod(
        this, [this] { platform::runDetached(drain(), QStringLiteral("auth user stream")); },
        Qt::QueuedConnection);
}

QCoro::Task<> AuthUserIdStream::drain()
{
    QPointer<AuthUserIdStream> self(this);
    const Handler handler = m_handler;
    while (self && !self->m_pending.empty()) {
        const platform::supabase::AuthState state = self->m_pending.front();
        self->m_pending.pop_front();
        std::optional<QString> userId;
        try {
            userId = co_await handler(state);
        } catch (...) {
            userId.reset();
        }
        if (!self)
            co_return;
        Q_EMIT self->userIdChanged(userId);
    }
    if (self)
        self->m_draining = false;
}
