/*
 * Exercises the store that keeps geofence diagnostics in preferences as one latest snapshot plus a
 * capped history, and the helpers that round accuracy and format log lines. Snapshots go in whole
 * through record, or as a server result that is merged over the latest snapshot; both paths update
 * the latest entry and the history. The tests look at the raw preference values as well as at the
 * decoded ones, because stored keys, nulls and trimming cannot be seen from decoded objects alone.
 */
#include "attendance/geofence_attendance_diagnostics_store.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

#include "attendance/location_diagnostics.h"
#include "platform/json/json.h"
#include "platform/registry/platform_services.h"
#include "platform/storage/preferences_store.h"
#include "platform/time/clock.h"
#include "support/await_task.h"

namespace geofence_attendance_diagnostics_test {

namespace {

using platform::DateTime;
using testsupport::awaitTask;

const DateTime kNow = DateTime::utc(2025, 3, 4, 8, 0);

// GoogleTest builds a new fixture for each test, so each one starts with an empty in-memory
// preferences store.
class GeofenceAttendanceDiagnosticsTest : public ::testing::Test
{
protected:
    // The store member already exists when the preferences are registered here, so these tests
    // rely on it looking them up when it is used, not when it is constructed.
    void SetUp() override
    {
        platform::PlatformServices::setPreferences(preferences);
        platform::Clock::setFixedNow(kNow);
    }
    // The fixed time is process-wide and would otherwise carry over into later tests.
    void TearDown() override { platform::Clock::reset(); }

    // The index sets both the time and the text, so an entry can be recognised by its summary:
    // snapshot 3 is recorded at 08:03.
    static GeofenceAttendanceDiagnostic snapshot(int index)
    {
        GeofenceAttendanceDiagnostic diagnostic;
        diagnostic.recordedAt = kNow.addMinutes(index);
        diagnostic.configurationSummary = QStringLiteral("snapshot %1").arg(index);
        return diagnostic;
    }

    // Only status and message vary; accuracy, depot, event, shift and zone match stay the same. In
    // the store's parameter list the message comes before the shift and the status after it. All
    // are strings, so swapped arguments would still compile.
    QCoro::Task<> recordRpc(QString status, QString message)
    {
        return store.recordRpcResult(
            13, QStringLiteral("depot-2"), QStringLiteral("enter @ 2025-03-04T07:58:12.000Z"),
            message, QStringLiteral("shift-2"), status, QStringLiteral("matched depot fallback"));
    }

    std::shared_ptr<platform::InMemoryPreferencesStore> preferences
        = std::make_shared<platform::InMemoryPreferencesStore>();
    GeofenceAttendanceDiagnosticsStore store;
};

TEST_F(GeofenceAttendanceDiagnosticsTest, TheHistoryKeepsTheLastTwentyNewestFirst)
{
    // One more than the limit, so exactly the first snapshot has to fall out.
    for (int i = 1; i <= 21; ++i)
        awaitTask(store.record(snapshot(i)));

    // Counts the raw preference, which shows that the list is trimmed when written and not merely
    // cut when read.
    EXPECT_EQ(preferences->getStringList(GeofenceAttendanceDiagnosticsStore::historyKey)->size(),
              20);
    const QList<GeofenceAttendanceDiagnostic> history = awaitTask(store.history());
    ASSERT_EQ(history.size(), 20);
    EXPECT_EQ(history.front().configurationSummary, "snapshot 21");
    EXPECT_EQ(history.back().configurationSummary, "snapshot 2");
    EXPECT_EQ(awaitTask(store.latest())->configurationSummary, "snapshot 21");
}

TEST_F(GeofenceAttendanceDiagnosticsTest, UndecodableValuesReadAsNoneOrAreSkipped)
{
    EXPECT_FALSE(awaitTask(store.latest()).has_value());
    EXPECT_TRUE(awaitTask(store.history()).isEmpty());

    const QString good = platform::json::dumpString(snapshot(1).toMap());
    // One good entry among three bad ones: broken JSON, an array where an object is needed, and an
    // object with text in a boolean field. A bad entry is dropped alone and does not cost the rest
    // of the list.
    preferences->setStringList(GeofenceAttendanceDiagnosticsStore::historyKey,
                               {QStringLiteral("{"), good, QStringLiteral("[]"),
                                QStringLiteral("{\"monitoring_active\":\"yes\"}")});
    // A bad latest value reads as none. It is not replaced from the history, which holds a good
    // entry at this point.
    for (const char *latest : {"{", "[]", "{\"active_zone_count\":\"two\"}"}) {
        SCOPED_TRACE(latest);
        preferences->setString(GeofenceAttendanceDiagnosticsStore::latestKey,
                               QString::fromLatin1(latest));
        EXPECT_FALSE(awaitTask(store.latest()).has_value());
    }
    const QList<GeofenceAttendanceDiagnostic> history = awaitTask(store.history());
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.front().configurationSummary, "snapshot 1");
}

TEST_F(GeofenceAttendanceDiagnosticsTest, AServerResultWithoutAnEarlierSnapshotTakesTheDefaults)
{
    awaitTask(recordRpc(QStringLiteral("checkedIn"), QStringLiteral("Checked in.")));

    // Parses the stored text itself, so that the exact keys, the explicit nulls and the time
    // format are checked.
    const Json stored = platform::json::parse(
        *preferences->getString(GeofenceAttendanceDiagnosticsStore::latestKey));
    // The time is that of the fixed clock when the result is recorded, not the 07:58:12 of the
    // event it reports.
    EXPECT_EQ(stored["recorded_at"], "2025-03-04T08:00:00.000Z");
    // With no snapshot to copy from, precise location is assumed on while monitoring is assumed
    // off and the counts are zero.
    EXPECT_EQ(stored["precise_location_enabled"], true);
    EXPECT_EQ(stored["monitoring_active"], false);
    EXPECT_EQ(stored["active_zone_count"], 0);
    EXPECT_EQ(stored["registered_monitor_count"], 0);
    // No monitors are stored as an empty array, not as null.
    EXPECT_EQ(stored["registered_monitor_ids"], Json::array());
    EXPECT_TRUE(stored["user_id"].is_null() && stored["depot_name"].is_null()
                && stored["permission_state"].is_null() && stored["last_error"].is_null());
    EXPECT_EQ(stored["accuracy_metres_rounded"], 13);
    EXPECT_EQ(stored["shift_id"], "shift-2");
    EXPECT_EQ(stored["depot_id"], "depot-2");
    EXPECT_EQ(stored["zone_match_summary"], "matched depot fallback");
    EXPECT_EQ(stored["last_event_summary"], "enter @ 2025-03-04T07:58:12.000Z");
    EXPECT_EQ(stored["last_rpc_status"], "checkedIn");
    EXPECT_EQ(stored["last_rpc_message"], "Checked in.");
    EXPECT_EQ(awaitTask(store.history()).size(), 1);
}

TEST_F(GeofenceAttendanceDiagnosticsTest,
       AServerResultCarriesTheDeviceFieldsOverAndOnlyErrorsSetLastError)
{
    // The earlier snapshot uses values that differ from the defaults, such as precise location
    // off, so a field that was reset instead of carried over would show.
    GeofenceAttendanceDiagnostic controller;
    controller.recordedAt = kNow.addSeconds(-600);
    controller.userId = QStringLiteral("driver-1");
    controller.companyId = QStringLiteral("company-1");
    controller.depotName = QStringLiteral("North yard");
    controller.depotId = QStringLiteral("depot-1");
    controller.permissionState = QStringLiteral("backgroundAllowed");
    controller.locationServicesEnabled = true;
    controller.preciseLocationEnabled = false;
    controller.monitoringActive = true;
    controller.activeZoneCount = 2;
    controller.registeredMonitorCount = 3;
    controller.registeredMonitorIds
        = {QStringLiteral("z:a"), QStringLiteral("z:b"), QStringLiteral("c:x")};
    controller.accuracyMetresRounded = 40;
    controller.lastError = QStringLiteral("Earlier failure.");
    controller.configurationSummary = QStringLiteral("Monitoring registered for 1 depot(s).");
    awaitTask(store.record(controller));

    // Not an error status, so the earlier error text must survive, while the accuracy changes from
    // 40 to the 13 of this call.
    awaitTask(recordRpc(QStringLiteral("pendingAdditionalEvidence"), QStringLiteral("Wait.")));
    GeofenceAttendanceDiagnostic latest = *awaitTask(store.latest());
    EXPECT_EQ(latest.userId, controller.userId);
    EXPECT_EQ(latest.companyId, controller.companyId);
    EXPECT_EQ(latest.depotName, "North yard"); // not refreshed for the new depot
    // The depot id comes from the call and the name from the earlier snapshot, so the two can
    // describe different depots.
    EXPECT_EQ(latest.depotId, "depot-2");
    EXPECT_EQ(latest.permissionState, controller.permissionState);
    EXPECT_EQ(latest.locationServicesEnabled, true);
    EXPECT_FALSE(latest.preciseLocationEnabled);
    EXPECT_TRUE(latest.monitoringActive);
    EXPECT_EQ(latest.activeZoneCount, 2);
    EXPECT_EQ(latest.registeredMonitorCount, 3);
    EXPECT_EQ(latest.registeredMonitorIds, controller.registeredMonitorIds);
    EXPECT_EQ(latest.configurationSummary, controller.configurationSummary);
    EXPECT_EQ(latest.accuracyMetresRounded, 13);
    EXPECT_EQ(latest.lastError, "Earlier failure.");

    // With the status "error" the message is also copied into lastError.
    awaitTask(recordRpc(QStringLiteral("error"), QStringLiteral("Server unavailable.")));
    latest = *awaitTask(store.latest());
    EXPECT_EQ(latest.lastError, "Server unavailable.");
    EXPECT_EQ(latest.lastRpcStatus, "error");

    // Without a rounded accuracy the latest one stays.
    awaitTask(store.recordRpcResult(std::nullopt, QStringLiteral("depot-2"), QString(),
                                    QStringLiteral("ok"), QStringLiteral("shift-2"),
                                    QStringLiteral("checkedIn"), QString()));
    latest = *awaitTask(store.latest());
    EXPECT_EQ(latest.accuracyMetresRounded, 13);
    // A later successful result does not clear the error; it stays until another one replaces it.
    EXPECT_EQ(latest.lastError, "Server unavailable.");
}

TEST(LocationDiagnostics, AccuracyRoundsHalvesAwayFromZeroAndNonNumbersToNone)
{
    // A tie tells the rounding modes apart: 12.5 gives 13 here, where rounding halves to even
    // would give 12. Likewise -0.5 gives -1, not 0.
    EXPECT_EQ(LocationDiagnostics::roundAccuracy(12.5), 13);
    EXPECT_EQ(LocationDiagnostics::roundAccuracy(12.49), 12);
    EXPECT_EQ(LocationDiagnostics::roundAccuracy(-0.5), -1);
    // Converting NaN or an infinity to an integer is undefined in C++, so these have to be caught
    // before the conversion.
    EXPECT_EQ(LocationDiagnostics::roundAccuracy(std::nan("")), std::nullopt);
    EXPECT_EQ(LocationDiagnostics::roundAccuracy(std::numeric_limits<double>::infinity()),
              std::nullopt);
    EXPECT_EQ(LocationDiagnostics::roundAccuracy(-std::numeric_limits<double>::infinity()),
              std::nullopt);
}

TEST(LocationDiagnostics, LogLinesNameEachValueAndNoneForAbsentOnes)
{
    // The time goes in as local time and must come out in UTC, so the line does not depend on the
    // device's timezone.
    EXPECT_EQ(LocationDiagnostics::backgroundEventLine(
                  QStringLiteral("d1"), DateTime::utc(2025, 3, 4, 7, 58, 12).toLocal(),
                  QStringLiteral("enter"), std::nullopt),
              "depot=d1 transition=enter zone=none at=2025-03-04T07:58:12.000Z");
    EXPECT_EQ(LocationDiagnostics::rpcResultLine(QStringLiteral("d1"), QStringLiteral("Done."),
                                                 QStringLiteral("s1"), QStringLiteral("checkedIn")),
              "status=checkedIn shift=s1 depot=d1 message=Done.");
    // Fallback says that no zone matched and the depot was used; the nearest zone is then still
    // named for diagnosis.
    EXPECT_EQ(LocationDiagnostics::verificationZoneMatchLine(true, std::nullopt, std::nullopt,
                                                             QStringLiteral("Gate")),
              "zone_id=none zone_name=none fallback=true nearest=Gate");
    EXPECT_EQ(LocationDiagnostics::verificationZoneMatchLine(false, QStringLiteral("z1"),
                                                             QStringLiteral("Yard"), std::nullopt),
              "zone_id=z1 zone_name=Yard fallback=false nearest=none");
}

} // namespace

} // namespace geofence_attendance_diagnostics_test
