#pragma once

#include <QString>
#include <memory>

namespace platform {
class SecureStore;
}

namespace platform::supabase {

// Fixed when the client is made. The defaults are what the application runs with; tests and the
// background context shorten or switch off what they need to.
struct ClientOptions
{
    // Transfer time-out of every request; a request that stalls longer fails as timed out (0
    // switches it off).
    int requestTimeoutMs = 30'000;
    // Refresh the access token on a timer this many seconds before it expires, and refresh it
    // before a request when it is that close to expiry.
    bool autoRefreshToken = true;
    int refreshMarginSeconds = 60;
    // After a refresh that got no usable answer (no network, 408, 429, 5xx), try again this many
    // seconds later, doubling the wait after each failure up to the ceiling.
    int refreshRetrySeconds = 30;
    int refreshRetryMaxSeconds = 600;
    // Keep the session and the PKCE verifier in the secure store and restore them on start.
    bool persistSession = true;
    // The store that holds them; null means PlatformServices::secureStore() at the moment of use.
    std::shared_ptr<SecureStore> secureStore;
    // Key of the persisted session; empty means "sb-<first label of the host>-auth-token".
    QString storageKey;
};

} // namespace platform::supabase
