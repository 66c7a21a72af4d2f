/*
 * Checks how unsent work is kept in preferences: a walkaround draft, one pending defect and a
 * ledger of operation ids. The fixture supplies in-memory preferences and a fixed clock, and the
 * tests go through the store's tasks, waiting for each before the next. Some look directly into
 * the preferences to plant bad values or to see what was written.
 */
#include <gtest/gtest.h>
#include <memory>

#include "checks/pending_operations_store.h"
#include "platform/registry/platform_services.h"
#include "platform/storage/preferences_store.h"
#include "platform/time/clock.h"
#include "support/await_task.h"

namespace {

using testsupport::awaitTask;

// The members are built before SetUp registers the preferences, so the store has to look them up
// when it is used, not in its constructor.
class PendingOperationsStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::PlatformServices::setPreferences(preferences);
        platform::Clock::setFixedNow(*platform::DateTime::parseIso8601("2026-12-15T08:00:00Z"));
    }
    // The fixed time is global, so without the reset it would carry over into later tests in the
    // same program.
    void TearDown() override { platform::Clock::reset(); }

    std::shared_ptr<platform::InMemoryPreferencesStore> preferences
        = std::make_shared<platform::InMemoryPreferencesStore>();
    PendingOperationsStore store;
};

TEST_F(PendingOperationsStoreTest, ADraftIsStoredAsADraftWithEveryKeyItWasGiven)
{
    const Json draft{{"vehicleId", "v1"}, {"status", "pendingSync"}, {"resumeStep", 2}};
    awaitTask(store.saveWalkaroundDraft(draft));

    // Loading through a new store shows that the draft lives in the preferences and not in the
    // object that saved it.
    const std::optional<Json> loaded = awaitTask(PendingOperationsStore().loadWalkaroundDraft());
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ((*loaded)["status"], "draft");
    EXPECT_EQ((*loaded)["updatedAt"], "2026-12-15T08:00:00.000Z");
    EXPECT_EQ((*loaded)["vehicleId"], "v1");
    EXPECT_EQ((*loaded)["resumeStep"], 2);
    // The status is overwritten in the stored copy; the caller's own value must stay as it was.
    EXPECT_EQ(draft["status"], "pendingSync");

    awaitTask(store.clearWalkaroundDraft());
    EXPECT_FALSE(awaitTask(store.loadWalkaroundDraft()).has_value());
}

TEST_F(PendingOperationsStoreTest, UnreadableStoredValuesLoadAsNoneUntilTheNextSave)
{
    // An array and a bare string are valid JSON but not objects, so they load as none just like
    // broken text.
    for (const char *stored : {"", "[]", "not json", "\"text\""}) {
        SCOPED_TRACE(stored);
        preferences->setString(PendingOperationsStore::walkaroundDraftKey,
                               QString::fromLatin1(stored));
        EXPECT_FALSE(awaitTask(store.loadWalkaroundDraft()).has_value());
    }
    awaitTask(store.saveWalkaroundDraft(Json{{"vehicleId", "v2"}}));
    EXPECT_TRUE(awaitTask(store.loadWalkaroundDraft()).has_value());
}

TEST_F(PendingOperationsStoreTest, AFailedDefectKeepsItsSaveTimeAndNothingIsWrittenWithoutOne)
{
    awaitTask(store.markPendingDefectFailed(QStringLiteral("No connection.")));
    EXPECT_FALSE(preferences->contains(PendingOperationsStore::pendingDefectKey));

    awaitTask(store.savePendingDefect(Json{{"clientOperationId", "op-1"}, {"photoCount", 2}}));
    // The clock moves on an hour so that a failure which stamped the time anew would show 09:00
    // instead of the original 08:00.
    platform::Clock::setFixedNow(*platform::DateTime::parseIso8601("2026-12-15T09:00:00Z"));
    awaitTask(store.markPendingDefectFailed(QStringLiteral("No connection.")));

    const Json failed = *awaitTask(store.loadPendingDefect());
    EXPECT_EQ(failed["status"], "failed");
    EXPECT_EQ(failed["failureReason"], "No connection.");
    EXPECT_EQ(failed["updatedAt"], "2026-12-15T08:00:00.000Z");
    awaitTask(store.clearPendingDefect());
    EXPECT_FALSE(awaitTask(store.loadPendingDefect()).has_value());
}

TEST_F(PendingOperationsStoreTest, TheLedgerKeepsTheLast200IdsInOrderWithoutMovingRepeats)
{
    EXPECT_FALSE(awaitTask(store.hasClientOperation(QStringLiteral("op-1"))));
    // The 201st id pushes out op-1, leaving op-2 to op-201, which is 200. Recording op-2 again
    // must neither duplicate nor move it; had it moved to the end, op-3 would be at the front.
    for (int i = 1; i <= 201; ++i)
        awaitTask(store.recordClientOperation(QStringLiteral("op-%1").arg(i)));
    awaitTask(store.recordClientOperation(QStringLiteral("op-2")));

    const QStringList ids
        = *preferences->getStringList(PendingOperationsStore::clientOperationsKey);
    ASSERT_EQ(ids.size(), 200);
    EXPECT_EQ(ids.front(), QStringLiteral("op-2"));
    EXPECT_EQ(ids.back(), QStringLiteral("op-201"));
    EXPECT_FALSE(awaitTask(store.hasClientOperation(QStringLiteral("op-1"))));
    EXPECT_TRUE(awaitTask(store.hasClientOperation(QStringLiteral("op-201"))));
}

} // namespace
