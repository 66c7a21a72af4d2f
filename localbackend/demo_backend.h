#pragma once

#include <QDate>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

#include "localbackend/demo_seed.h"
#include "localbackend/local_backend.h"

namespace localbackend {

// The demo mode's backend: the local backend on a loopback port, with its data kept in a
// folder of the user's. The first start seeds the demo workplace; later starts load what was
// saved, changes included (every change is written to the folder atomically).
class DemoBackend
{
public:
    // The data file and the sign-in file (office and driver, and the key that signs the
    // backend's tokens, so that sessions outlive a restart) inside the folder.
    static inline const QString snapshotFileName = QStringLiteral("demo-backend.json");
    static inline const QString signInFileName = QStringLiteral("demo-sign-in.json");

    // Throws platform::StateError when the folder cannot be made or written, or no port is free.
    // Serves on the port given (0 picks a free one). A fresh workplace's drivers sign in with
    // their username at `driverLoginDomain` (see seedDemoWorkplace).
    static std::unique_ptr<DemoBackend> start(const QString &dataFolder, const QDate &today,
                                              quint16 port = 0,
                                              const QString &driverLoginDomain = {});
    // Lays what each area's pages show over a seeded workplace, as every start does: each area
    // lays its records once, or once a day. Then the areas' records are made one story (one
    // odometer per vehicle, one MOT date): the rows in `keptIds`, laid by an earlier start or
    // made by the user, are left as they are.
    static void seedAreas(LocalBackend &backend, const QDate &today,
                          const QSet<QString> &keptIds = {});
    // The cost of the password hashes the backends started from now on make; none: the local
    // backend's own. Only tests lower it: hashing at full cost is most of a first start's time.
    static void setPasswordHashIterations(std::optional<int> iterations);

    LocalBackend &backend() { return *m_backend; }
    // The office user's sign-in.
    const DemoSignIn &signIn() const { return m_signIns.office; }
    // The sign-in of the one demo driver with an account.
    const DemoSignIn &driverSignIn() const { return m_signIns.driver; }
    // The demo workplace's open invite code; empty when the data has none.
    const QString &inviteCode() const { return m_inviteCode; }
    // A setup code that registers a shared device with the demo workplace; a new one is made
    // at each start once the last is used.
    const QString &setupCode() const { return m_setupCode; }
    // Where the demo's devices stand: at the home depot of the driver who signs in (the demo's
    // shared device stands at the same depot). None when the data has no such depot.
    struct Position
    {
        double latitude = 0;
        double longitude = 0;
    };
    std::optional<Position> position() const;
    // True when this start seeded the workplace afresh.
    bool seeded() const { return m_seeded; }

private:
    DemoBackend() = default;

    std::unique_ptr<LocalBackend> m_backend;
    DemoSignIns m_signIns;
    QString m_inviteCode;
    QString m_setupCode;
    bool m_seeded = false;
};

} // namespace localbackend
