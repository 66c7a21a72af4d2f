#pragma once

#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "platform/supabase/auth_types.h"
#include "platform/supabase/supabase_client.h"

// The signed-in user id as the auth client's states unfold: the latest state first, then each
// change. States are handled strictly one at a time, in order: a state that needs an awaited
// step (a silent re-login) holds back every later one until it is done. Destroying the stream
// stops listening.
class AuthUserIdStream final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuthUserIdStream)

public:
    // Turns one auth state into the id to report (null: nobody is signed in).
    using Handler
        = std::function<QCoro::Task<std::optional<QString>>(platform::supabase::AuthState state)>;

    AuthUserIdStream(platform::supabase::SupabaseClient client, Handler handler,
                     QObject *parent = nullptr);
    ~AuthUserIdStream() override;

Q_SIGNALS:
    void userIdChanged(const std::optional<QString> &userId);

private:
    void enqueue(const platform::supabase::AuthState &state);
    QCoro::Task<> drain();

    platform::supabase::SupabaseClient m_client;
    Handler m_handler;
    std::deque<platform::supabase::AuthState> m_pending;
    bool m_draining = false;
};
