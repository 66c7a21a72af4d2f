#include "attendance/geofence_transition_guard.h"

#include <gtest/gtest.h>
#include <memory>

#include "platform/registry/platform_services.h"
#include "platform/storage/preferences_store.h"
#include "support/await_task.h"

namespace {

using platform::DateTime;
using testsupport::awaitTask;

const QString kDepot = QStringLiteral("depot-7");
const QString kShift = QStringLiteral("shift-1");

DateTime at(int hour, int minute, int second = 0)
{
    return DateTime::utc(2025, 3, 4, hour, minute, second);
}

class GeofenceTransitionGuardTest : public ::testing::Test
{
protected:
    void SetUp() override { platform::PlatformServices::setPreferences(preferences); }

    std::shared_ptr<platform::InMemoryPreferencesStore> preferences
        = std::make_shared<platform::InMemoryPreferencesStore>();
    GeofenceTransitionGuard guard;
};

TEST_F(GeofenceTransitionGuardTest, AnEnterRightAfterADepartureIsRefusedToTheSecond)
{
    awaitTask(guard.markOnSite(kDepot));
    awaitTask(guard.markExitProcessed(kDepot, at(10, 0)));
    struct Case
    {
        DateTime enter;
        std::optional<QString> shift;
        bool allowed;
    };
    const Case cases[] = {
        {at(9, 58), kShift, false}, // a stored time after the event is inside the window
        {at(10, 1, 59), kShift, false}, {at(10, 1, 59), std::nullopt, false},
        {at(10, 2, 0), kShift, true},   {at(10, 2, 0), std::nullopt, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.enter.toIso8601String().toStdString() + (c.shift ? " shift" : " none"));
        EXPECT_EQ(awaitTask(guard.shouldProcessEnter(false, kDepot, c.enter, c.shift)), c.allowed);
    }
}

TEST_F(GeofenceTransitionGuardTest, AShiftlessEnterSoonAfterAnArrivalIsARepeat)
{
    awaitTask(guard.markEnterProcessed(kDepot, at(9, 59), kShift));
    EXPECT_FALSE(awaitTask(guard.shouldProcessEnter(false, kDepot, at(10, 3), std::nullopt)));
    EXPECT_FALSE(awaitTask(guard.shouldProcessEnter(false, kDepot, at(10, 3, 59), std::nullopt)));
    EXPECT_TRUE(awaitTask(guard.shouldProcessEnter(false, kDepot, at(10, 4), std::nullopt)));
    // The arrival window only holds back enters without a shift; another shift goes through.
    EXPECT_TRUE(
        awaitTask(guard.shouldProcessEnter(false, kDepot, at(10, 0), QStringLiteral("shift-2"))));
    // The arrived shift itself, and anyone already checked in, never again.
    EXPECT_FALSE(awaitTask(guard.shouldProcessEnter(false, kDepot, at(12, 0), kShift)));
    EXPECT_FALSE(awaitTask(
        guard.shouldProcessEnter(true, QStringLiteral("other"), at(12, 0), std::nullopt)));
}

TEST_F(GeofenceTransitionGuardTest, ArrivalMarksAreWrittenAsUtcTextAndTheShiftMarkCanBeCleared)
{
    awaitTask(
        guard.markEnterProcessed(kDepot, DateTime::utc(2025, 3, 4, 7, 58, 12).toLocal(), kShift));
    EXPECT_EQ(preferences->getString(GeofenceTransitionGuard::lastEnterKey(kDepot)),
              "2025-03-04T07:58:12.000Z");
    EXPECT_EQ(
        preferences->getString(QStringLiteral("plimsorra_geofence_guard_arrived_shift_") + kShift),
        "1");
    EXPECT_TRUE(awaitTask(guard.isOnSite(kDepot)));
    EXPECT_TRUE(awaitTask(guard.hasProcessedShift(kShift)));

    awaitTask(guard.clearShiftProcessed(kShift));
    EXPECT_FALSE(awaitTask(guard.hasProcessedShift(kShift)));
    EXPECT_TRUE(awaitTask(guard.shouldProcessEnter(false, kDepot, at(9, 0), kShift)));
}

TEST_F(GeofenceTransitionGuardTest, AnExitCountsOnlyWhileOnSiteAndNotTwiceInItsWindow)
{
    EXPECT_FALSE(awaitTask(guard.shouldProcessExit(kDepot, at(10, 0))));
    EXPECT_FALSE(awaitTask(guard.isOnSite(kDepot)));

    awaitTask(guard.markOnSite(kDepot));
    EXPECT_TRUE(awaitTask(guard.shouldProcessExit(kDepot, at(10, 0))));
    awaitTask(guard.markExitProcessed(kDepot, at(10, 0)));
    EXPECT_EQ(preferences->getBool(GeofenceTransitionGuard::onSiteKey(kDepot)), false);
    EXPECT_FALSE(awaitTask(guard.shouldProcessExit(kDepot, at(10, 1, 30))));

    // Back on site (a new arrival), a second exit inside the window is still a repeat.
    awaitTask(guard.markOnSite(kDepot));
    EXPECT_FALSE(awaitTask(guard.shouldProcessExit(kDepot, at(10, 1, 30))));
    EXPECT_TRUE(awaitTask(guard.shouldProcessExit(kDepot, at(10, 2))));
}

TEST_F(GeofenceTransitionGuardTest, UnreadableStoredTimesCountAsAbsent)
{
    preferences->setString(GeofenceTransitionGuard::lastExitKey(kDepot), QStringLiteral("soon"));
    preferences->setString(GeofenceTransitionGuard::lastEnterKey(kDepot), QString());
    preferences->setBool(GeofenceTransitionGuard::onSiteKey(kDepot), true);
    preferences->setString(GeofenceTransitionGuard::arrivedShiftKey(kShift), QString());
    EXPECT_TRUE(awaitTask(guard.shouldProcessEnter(false, kDepot, at(10, 0), std::nullopt)));
    EXPECT_TRUE(awaitTask(guard.shouldProcessEnter(false, kDepot, at(10, 0), kShift)));
    EXPECT_TRUE(awaitTask(guard.shouldProcessExit(kDepot, at(10, 0))));
    EXPECT_FALSE(awaitTask(guard.hasProcessedShift(kShift)));
}

TEST_F(GeofenceTransitionGuardTest, ClearAllRemovesTheGuardKeysAndNothingElse)
{
    awaitTask(guard.markEnterProcessed(kDepot, at(8, 0), kShift));
    awaitTask(guard.markExitProcessed(QStringLiteral("depot-8"), at(9, 0)));
    preferences->setStringList(GeofenceTransitionGuard::pendingEventsKey, {QStringLiteral("{}")});
    preferences->setStringList(QStringLiteral("plimsorra_geofence_attendance_outbox"),
                               {QStringLiteral("{}")});
    preferences->setString(QStringLiteral("plimsorra_geofence_monitor_snapshot"),
                           QStringLiteral("{}"));

    awaitTask(guard.clearAll());
    QStringList left = preferences->keys();
    left.sort();
    EXPECT_EQ(left,
              (QStringList{QStringLiteral("plimsorra_geofence_attendance_outbox"),
                           QStringLiteral("plimsorra_geofence_monitor_snapshot")}));
}

} // namespace
