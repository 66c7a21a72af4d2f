#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

// Configures the one backend client of the process, once, from the build's settings (or, in
// demo mode and tests, from the in-process local backend's address and key).
class SupabaseConfigService
{
public:
    // Refuses missing settings and privileged keys with a StateError before anything is built;
    // a second call after success does nothing. Returns once the client has read the stored
    // session (an expired one is refreshed afterwards, in the background).
    static QCoro::Task<> initialize();
    static bool isInitialized();

    // Makes initialize use this address and key instead of the build's. Called before
    // initialize by demo mode (which starts the local backend) and by tests.
    static void useInProcessBackend(QString url, QString publishableKey);

    // Whether a key is one that must never ship in a client: a service-role key in any of its
    // forms or a secret key.
    static bool isPrivilegedKey(const QString &key);

    // Tests only: back to unconfigured, build settings in force.
    static void resetForTests();
};
