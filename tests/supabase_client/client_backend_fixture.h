#pragma once

#include <QDateTime>
#include <memory>

#include "platform/storage/secure_store.h"
#include "platform/supabase/supabase_auth_client.h"
#include "platform/supabase/supabase_client.h"
#include "support/backend/local_backend_fixture.h"

namespace testsupport {

// The local backend with a small schema of its own (so the client's tests do not depend on the
// application's tables) and clients pointed at it.
class ClientBackendFixture : public LocalBackendFixture
{
protected:
    void configure(localbackend::LocalBackendOptions &options) override;

    // A client of the backend whose session lives in this fixture's secure store.
    platform::supabase::SupabaseClient makeClient(bool autoRefresh = true);

    // Moves the backend's clock (not the client's) by the given number of seconds.
    void advanceBackendClock(qint64 seconds);

    std::shared_ptr<platform::InMemorySecureStore> m_store
        = std::make_shared<platform::InMemorySecureStore>();
    qint64 m_backendOffsetSeconds = 0;
};

// Collects the auth states a client announces.
class AuthStateRecorder : public QObject
{
public:
    explicit AuthStateRecorder(platform::supabase::SupabaseAuthClient &auth);
    QList<platform::supabase::AuthState> states;
};

} // namespace testsupport
