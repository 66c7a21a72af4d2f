#pragma once

#include <memory>

#include "platform/storage/preferences_store.h"
#include "platform/storage/secure_store.h"

namespace platform::crash {
class ErrorTracking;
}

namespace platform {

// Where the application finds its platform services. The desktop host registers the real ones
// at start-up, in its fixed order; tests register in-memory ones. Asking for a service that was
// never registered is a programming error and throws a StateError naming it.
//
// Services are handed out shared: work that awaits a service (a keychain job) keeps it alive
// however long it takes, even when the registration is replaced or reset meanwhile. Hold the
// pointer in a named local across a co_await. QObject services are registered through
// makeSharedQObject, so the last owner letting go never deletes one inside its own signal.
class PlatformServices
{
public:
    static std::shared_ptr<PreferencesStore> preferences();
    static std::shared_ptr<SecureStore> secureStore();

    static void setPreferences(std::shared_ptr<PreferencesStore> store);
    static void setSecureStore(std::shared_ptr<SecureStore> store);

    // Error tracking is optional: none registered (the default) means reporting is off.
    static std::shared_ptr<crash::ErrorTracking> errorTracking();
    static void setErrorTracking(std::shared_ptr<crash::ErrorTracking> tracking);

    // Drops every registration (tests call this between cases).
    static void reset();
};

} // namespace platform
