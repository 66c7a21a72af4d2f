/*
 * Checks that the factory returns a new, unconnected gateway on each call and can be used before
 * the backend client is configured. The last case takes one storage object through both stages:
 * its first operation fails at the configuration guard, then the same object works after set-up
 * and sign-in.
 */
#include <gtest/gtest.h>

#include "backend/repository_factory.h"
#include "backend/supabase_realtime_gateway.h"
#include "backend/supabase_storage_gateway.h"
#include "platform/errors/errors.h"
#include "support/backend/configured_backend_fixture.h"

namespace {

using testsupport::awaitTask;

class RepositoryFactoryTest : public testsupport::ConfiguredBackendFixture
{ };

TEST_F(RepositoryFactoryTest, EveryCallBuildsAFreshObject)
{
    const auto storageA = RepositoryFactory::storage();
    const auto storageB = RepositoryFactory::storage();
    // Both objects are alive here, so different addresses do prove two objects.
    EXPECT_NE(storageA.get(), storageB.get());
    EXPECT_NE(dynamic_cast<SupabaseStorageGateway *>(storageA.get()), nullptr);

    const auto realtimeA = RepositoryFactory::realtime();
    const auto realtimeB = RepositoryFactory::realtime();
    EXPECT_NE(realtimeA.get(), realtimeB.get());
}

TEST_F(RepositoryFactoryTest, NewRealtimeGatewayStartsDisconnectedWithoutSubscriptions)
{
    const auto gateway = RepositoryFactory::realtime();
    const auto *supabase = dynamic_cast<const SupabaseRealtimeGateway *>(gateway.get());
    ASSERT_NE(supabase, nullptr);
    EXPECT_EQ(supabase->status(), RealtimeConnectionStatus::disconnected);
    EXPECT_TRUE(supabase->subscriptions().isEmpty());
    EXPECT_FALSE(supabase->hasBeenLive());
}

TEST_F(RepositoryFactoryTest, BuildingBeforeConfigurationSucceedsAndTheFirstOperationHitsTheGuard)
{
    const QString company = QStringLiteral("5a1e0000-0000-4000-8000-00000000c0de");
    const QString photo = company + QStringLiteral("/defects/d-1/p.jpg");
    const auto storage = RepositoryFactory::storage();
    ASSERT_NE(storage, nullptr);
    // Caught by hand so that the message can be compared too; ADD_FAILURE covers the case where
    // nothing is thrown.
    try {
        awaitTask(storage->getReadableUrl(photo));
        ADD_FAILURE() << "the operation did not fail";
    } catch (const platform::StateError &error) {
        EXPECT_EQ(error.message(),
                  "Supabase client requested before SupabaseConfigService initialization.");
    }
    // The guard must act before the network: an empty log shows that no request went out.
    EXPECT_TRUE(backend().requestLog().isEmpty());

    // The same object works once the backend is configured: nothing was bound at build time.
    // The photo lies in its workplace's folder, reached by the workplace's members.
    configureClient();
    // Seeded with the fixed id that the photo path starts with; a generated id would leave the
    // photo outside the member's folder.
    seed(QStringLiteral("companies"), Json{{"id", company}, {"name", "Solent Freight"}});
    signInAsMember({company});
    backend().putObject(QStringLiteral("defect-evidence"), photo, "jpeg", "image/jpeg");
    EXPECT_FALSE(awaitTask(storage->getReadableUrl(photo)).isEmpty());
}

} // namespace
