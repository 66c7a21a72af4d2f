#pragma once

#include <memory>

#include "platform/storage/preferences_store.h"
#include "platform/storage/secure_store.h"

namespace platform {

// Where the application finds its platform services. The desktop host registers the real ones
// at start-up, in its fixed order; tests register in-memory ones. Asking for a service that was
// never registered is a programming error and throws a StateError naming it.
class PlatformServices
{
public:
    static PreferencesStore &preferences();
    static SecureStore &secureStore();

    static void setPreferences(std::shared_ptr<PreferencesStore> store);
    static void setSecureStore(std::shared_ptr<SecureStore> store);

    // Drops every registration (tests call this between cases).
    static void reset();
};

} // namespace platform
