#include <QSignalSpy>
#include <gtest/gtest.h>

#include "backend/repository_factory.h"
#include "backend/supabase_config_service.h"
#include "devices/company_device_repository.h"
#include "devices/device_profile.h"
#include "localbackend/functions/devices.h"
#include "platform/errors/errors.h"
#include "support/backend/configured_backend_fixture.h"
#include "support/expect_error.h"
#include "support/fake_session_state.h"
#include <QRegularExpression>

namespace {

using testsupport::awaitTask;

const QString kCompany = QStringLiteral("0b8f2c1e-4d6a-4c1b-9a53-1f0e2d3c4b5a");
const QString kInstallation = QStringLiteral("a1b2c3d4-0000-4000-8000-00000000aaaa");

class DeviceProfileTest : public testsupport::ConfiguredBackendFixture
{
protected:
    void SetUp() override
    {
        ConfiguredBackendFixture::SetUp();
        seed(QStringLiteral("companies"), Json{{"id", kCompany}, {"name", "Alpha Haulage"}});
        preferences->setString(DeviceIdentityStore::identifierKey, kInstallation);
        functions = std::make_unique<localbackend::functions::DeviceFunctions>(backend(), kCompany);
        configureClient();
    }

    // This installation registered as a shared device the office may since have switched off.
    QString registerInstallation(bool active)
    {
        const Json stored = seed(QStringLiteral("company_devices"),
                                 Json{{"company_id", kCompany},
                                      {"friendly_name", "Yard tablet"},
                                      {"device_identifier", kInstallation},
                                      {"active", active}});
        const QString deviceId = platform::json::stringAt(stored.front(), "id");
        awaitTask(DeviceModeStore().saveRegistration(kCompany, deviceId));
        backend().clearRequestLog();
        return deviceId;
    }

    bool backendWasAsked() const
    {
        return !const_cast<DeviceProfileTest *>(this)->backend().requestLog().isEmpty();
    }

    std::unique_ptr<localbackend::functions::DeviceFunctions> functions;
    DeviceProfile profile;
    QSignalSpy changes{&profile, &DeviceProfile::changed};
};

TEST_F(DeviceProfileTest, TheIdentifierIsMadeOnceAndReadWithoutBlanks)
{
    DeviceIdentityStore store;
    preferences->setString(DeviceIdentityStore::identifierKey, QStringLiteral("  kept-id \n"));
    EXPECT_EQ(awaitTask(store.getOrCreateIdentifier()), "kept-id");
    EXPECT_EQ(preferences->getString(DeviceIdentityStore::identifierKey), "  kept-id \n");

    for (const QString &missing : {QStringLiteral("   "), QString()}) {
        if (missing.isNull())
            preferences->remove(DeviceIdentityStore::identifierKey);
        else
            preferences->setString(DeviceIdentityStore::identifierKey, missing);
        const QString created = awaitTask(store.getOrCreateIdentifier());
        EXPECT_TRUE(
            QRegularExpression(
                QStringLiteral(
                    "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                .match(created)
                .hasMatch())
            << created.toStdString();
        EXPECT_EQ(preferences->getString(DeviceIdentityStore::identifierKey), created);
        EXPECT_EQ(awaitTask(store.getOrCreateIdentifier()), created);
    }
}

TEST_F(DeviceProfileTest, OnlyTheExactModeWordsCount)
{
    DeviceModeStore store;
    const struct
    {
        const char *stored;
        std::optional<DeviceUsageMode> expected;
    } cases[] = {
        {"personal", DeviceUsageMode::personal},
        {"shared", DeviceUsageMode::shared},
        {"Shared", std::nullopt},
        {" shared", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        preferences->setString(DeviceModeStore::modeKey, QString::fromUtf8(c.stored));
        EXPECT_EQ(awaitTask(store.getMode()), c.expected);
        EXPECT_EQ(awaitTask(store.isSharedMode()), c.expected == DeviceUsageMode::shared);
    }
}

TEST_F(DeviceProfileTest, ADeviceNeverSetUpIsReadyUnsetAndComplete)
{
    awaitTask(profile.initialize());
    EXPECT_TRUE(profile.isInitialized());
    EXPECT_EQ(profile.mode(), std::nullopt);
    EXPECT_TRUE(profile.isSharedRegistrationComplete());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(backendWasAsked());
}

TEST_F(DeviceProfileTest, TheStartUpLoadReadsTheRegistrationOfASharedDevice)
{
    const struct
    {
        const char *name;
        bool registered;
        bool active;
        bool expected;
    } cases[] = {
        {"registered and active", true, true, true},
        {"registered, switched off by the office", true, false, false},
        {"never registered", false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backend().clearTable(QStringLiteral("company_devices"));
        backend().clearRequestLog();
        preferences->remove(DeviceModeStore::registeredCompanyIdKey);
        if (c.registered)
            registerInstallation(c.active);
        preferences->setString(DeviceModeStore::modeKey, QStringLiteral("shared"));
        DeviceProfile fresh;
        awaitTask(fresh.initialize());
        EXPECT_TRUE(fresh.isInitialized());
        EXPECT_EQ(fresh.mode(), DeviceUsageMode::shared);
        EXPECT_EQ(fresh.isSharedRegistrationComplete(), c.expected);
        // Without a stored registration there is nothing to ask the backend.
        EXPECT_EQ(backendWasAsked(), c.registered);
    }
}

TEST_F(DeviceProfileTest, AFailedRegistrationCheckLeavesTheProfileNotReady)
{
    registerInstallation(true);
    preferences->setString(DeviceModeStore::modeKey, QStringLiteral("shared"));
    SupabaseConfigService::resetForTests();
    testsupport::expectStateError([&] { awaitTask(profile.initialize()); },
                                  "Supabase client requested before SupabaseConfigService "
                                  "initialization.");
    EXPECT_FALSE(profile.isInitialized());
    EXPECT_EQ(profile.mode(), std::nullopt);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(DeviceProfileTest, ChoosingPersonalIsCompleteWithoutTheBackend)
{
    awaitTask(profile.setMode(DeviceUsageMode::personal));
    EXPECT_EQ(profile.mode(), DeviceUsageMode::personal);
    EXPECT_TRUE(profile.isSharedRegistrationComplete());
    EXPECT_EQ(preferences->getString(DeviceModeStore::modeKey), "personal");
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(backendWasAsked());
}

TEST_F(DeviceProfileTest, ChoosingSharedFollowsTheBackendsRecordOfThisInstallation)
{
    awaitTask(profile.setMode(DeviceUsageMode::shared));
    EXPECT_FALSE(profile.isSharedRegistrationComplete());
    EXPECT_FALSE(backendWasAsked());

    const QString deviceId = registerInstallation(false);
    awaitTask(profile.setMode(DeviceUsageMode::shared));
    EXPECT_FALSE(profile.isSharedRegistrationComplete());
    EXPECT_TRUE(backendWasAsked());

    auto repository = RepositoryFactory::companyDevice();
    testsupport::FakeSessionState office;
    AppUser user;
    // The backend re-enables a device only for an office member of its workplace.
    user.id = signInAsMember({kCompany});
    user.role = UserRole::office;
    user.companyId = kCompany;
    office.user = user;
    awaitTask(repository->setDeviceActive(deviceId, true));
    awaitTask(profile.setMode(DeviceUsageMode::shared));
    EXPECT_TRUE(profile.isSharedRegistrationComplete());
    EXPECT_EQ(changes.count(), 3);
}

TEST_F(DeviceProfileTest, ClearingTheModeKeepsTheRegistrationForTheNextChoice)
{
    registerInstallation(true);
    awaitTask(profile.setMode(DeviceUsageMode::shared));
    ASSERT_TRUE(profile.isSharedRegistrationComplete());

    awaitTask(profile.clearMode());
    EXPECT_EQ(profile.mode(), std::nullopt);
    EXPECT_FALSE(profile.isSharedRegistrationComplete());
    EXPECT_FALSE(preferences->contains(DeviceModeStore::modeKey));
    EXPECT_EQ(preferences->getString(DeviceModeStore::registeredCompanyIdKey), kCompany);

    backend().clearRequestLog();
    awaitTask(profile.setMode(DeviceUsageMode::shared));
    EXPECT_TRUE(profile.isSharedRegistrationComplete());
    EXPECT_TRUE(backendWasAsked());
}

TEST_F(DeviceProfileTest, ABackendFailureWhileChoosingSharedKeepsTheModeButNotifiesNobody)
{
    awaitTask(profile.setMode(DeviceUsageMode::personal));
    registerInstallation(true);
    SupabaseConfigService::resetForTests();
    EXPECT_THROW(awaitTask(profile.setMode(DeviceUsageMode::shared)), platform::StateError);
    EXPECT_EQ(profile.mode(), DeviceUsageMode::shared);
    EXPECT_EQ(preferences->getString(DeviceModeStore::modeKey), "shared");
    EXPECT_TRUE(profile.isSharedRegistrationComplete()); // the value it had
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(DeviceProfileTest, RegisteringStoresTheRegistrationOnlyWhenTheBackendAcceptsIt)
{
    CompanyDeviceService &service = profile.deviceService();
    EXPECT_THROW(awaitTask(service.registerSharedDevice(QStringLiteral("Yard tablet"),
                                                        QStringLiteral("NOPE00"))),
                 platform::RestError);
    for (const QString &key : {DeviceModeStore::modeKey, DeviceModeStore::registeredDeviceIdKey,
                               DeviceModeStore::registeredCompanyIdKey})
        EXPECT_FALSE(preferences->contains(key)) << key.toStdString();

    const CompanyDevice device = awaitTask(
        service.registerSharedDevice(QStringLiteral("Yard tablet"), functions->issueCode()));
    EXPECT_EQ(device.deviceIdentifier, kInstallation);
    EXPECT_EQ(preferences->getString(DeviceModeStore::modeKey), "shared");
    EXPECT_EQ(preferences->getString(DeviceModeStore::registeredDeviceIdKey), device.id);
    EXPECT_EQ(preferences->getString(DeviceModeStore::registeredCompanyIdKey), kCompany);
    EXPECT_TRUE(awaitTask(service.isSharedRegistrationComplete()));

    profile.onSharedRegistrationComplete();
    EXPECT_TRUE(profile.isSharedRegistrationComplete());
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(DeviceProfileTest, TheProcessHasOneProfile)
{
    EXPECT_EQ(&DeviceProfile::instance(), &DeviceProfile::instance());
}

} // namespace
