#pragma once

#include <QStringList>
#include <memory>

#include "platform/storage/preferences_store.h"
#include "platform/storage/secure_store.h"
#include "support/await_task.h"
#include "support/backend/local_backend_fixture.h"

namespace testsupport {

// The local backend with the process's backend configuration reset around each test and
// in-memory platform stores registered.
class ConfiguredBackendFixture : public LocalBackendFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Configures the client against the fixture and waits for its session restore to settle.
    void configureClient();
    // Signs the configured client in as a new account with an active membership of each company
    // in the role, so that the tables' row-level rules let it reach those workplaces' rows (a
    // member of several, the app's own scoping is what keeps one workplace's rows apart);
    // returns the account's id.
    QString signInAsMember(const QStringList &companies, const char *role = "office");

    std::shared_ptr<platform::InMemoryPreferencesStore> preferences;
    std::shared_ptr<platform::InMemorySecureStore> secureStore;
};

} // namespace testsupport
