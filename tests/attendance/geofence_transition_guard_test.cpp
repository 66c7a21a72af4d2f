/*
 * Checks the guard that decides whether an arrival or departure at a depot is new or a repeat, and
 * that queues events for later handling. Its state lives in the preferences store: last enter and
 * exit times and an on-site flag by depot, a mark by arrived shift, and one list of pending
 * events. A caller asks shouldProcessEnter or shouldProcessExit first and then records the outcome
 * with the matching mark method, which changes later answers. The store is in memory, so the tests
 * can also plant damaged values and read the exact stored text.
 */
#include "attendance/geofence_transition_guard.h"

#include <gtest/gtest.h>
#include <memory>

#include "platform/registry/platform_services.h"
#include "platform/storage/preferences_store.h"
#include "support/await_task.h"

namespace geofence_transition_guard_test {

namespace {

using platform::DateTime;
using testsupport::awaitTask;

// "depot-7" is also spelled out below in an expected event key and in a stored JSON entry, so a
// new value here has to be changed there too.
const QString kDepot = QStringLiteral("depot-7");
const QString kShift = QStringLiteral("shift-1");

DateTime at(int hour, int minute, int second = 0)
{
    return DateTime::utc(2025, 3, 4, hour, minute, second);
}

class GeofenceTransitionGuardTest : public ::testing::Test
{
protected:
    // Each test starts with an empty store, so marks and queued events cannot leak from one test
    // into the next.
    void SetUp() override { platform::PlatformServices::setPreferences(preferences); }

    std::shared_ptr<platform::InMemoryPreferencesStore> preferences
        = std::make_shared<platform::InMemoryPreferencesStore>();
    GeofenceTransitionGuard guard;
};

TEST_F(GeofenceTransitionGuardTest, AnEnterRightAfterADepartureIsRefusedToTheSecond)
{
    awaitTask(guard.markOnSite(kDepot));
    // This starts a window of two minutes, with its end left out: 10:01:59 is 119 seconds later
    // and refused, 10:02:00 is 120 seconds later and allowed.
    awaitTask(guard.markExitProcessed(kDepot, at(10, 0)));
    struct Case
    {
        DateTime enter;
        std::optional<QString> shift;
        bool allowed;
    };
    // The 9:58 row lies two minutes before the stored exit. That difference is negative and so
    // below the window, which makes it a repeat. Both edges are tried with and without a shift,
    // because this window holds for either.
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
    // The arrival window is five minutes, so it runs from 9:59 up to but not including 10:04. The
    // shift mark set here has no such limit: it still refuses kShift at 12:00.
    awaitTask(guard.markEnterProcessed(kDepot, at(9, 59), kShift));
    EXPECT_FALSE(awaitTask(guard.shouldProcessEnter(false, kDepot, at(10, 3), std::nullopt)));
    EXPECT_FALSE(awaitTask(guard.shouldProcessEnter(false, kDepot, at(10, 3, 59), std::nullopt)));
    EXPECT_TRUE(awaitTask(guard.shouldProcessEnter(false, kDepot, at(10, 4), std::nullopt)));
    // The arrival window only holds back enters without a shift; another shift goes through.
    EXPECT_TRUE(
        awaitTask(guard.shouldProcessEnter(false, kDepot, at(10, 0), QStringLiteral("shift-2"))));
    // The arrived shift itself, and anyone already checked in, never again.
    EXPECT_FALSE(awaitTask(guard.shouldProcessEnter(false, kDepot, at(12, 0), kShift)));
    // "other" has no marks at all, so this refusal comes from the first argument alone.
    EXPECT_FALSE(awaitTask(
        guard.shouldProcessEnter(true, QStringLiteral("other"), at(12, 0), std::nullopt)));
}

TEST_F(GeofenceTransitionGuardTest, ArrivalMarksAreWrittenAsUtcTextAndTheShiftMarkCanBeCleared)
{
    awaitTask(
        guard.markEnterProcessed(kDepot, DateTime::utc(2025, 3, 4, 7, 58, 12).toLocal(), kShift));
    // The time went in as a local value, yet the stored text is UTC, so it means the same moment
    // even if the device changes its zone.
    EXPECT_EQ(preferences->getString(GeofenceTransitionGuard::lastEnterKey(kDepot)),
              "2025-03-04T07:58:12.000Z");
    // The key is written out rather than built with arrivedShiftKey, so a changed key fails here.
    // Marks already stored under the old key would no longer be found.
    EXPECT_EQ(
        preferences->getString(QStringLiteral("plimsorra_geofence_guard_arrived_shift_") + kShift),
        "1");
    // One markEnterProcessed call stores the time, sets the on-site flag and marks the shift.
    EXPECT_TRUE(awaitTask(guard.isOnSite(kDepot)));
    EXPECT_TRUE(awaitTask(guard.hasProcessedShift(kShift)));

    awaitTask(guard.clearShiftProcessed(kShift));
    EXPECT_FALSE(awaitTask(guard.hasProcessedShift(kShift)));
    // Clearing the shift mark is enough to let kShift in again, although the depot was never taken
    // off site. Being on site does not refuse an enter.
    EXPECT_TRUE(awaitTask(guard.shouldProcessEnter(false, kDepot, at(9, 0), kShift)));
}

TEST_F(GeofenceTransitionGuardTest, AnExitCountsOnlyWhileOnSiteAndNotTwiceInItsWindow)
{
    // A depot with no stored flag counts as off site, so an exit without an arrival before it is
    // ignored.
    EXPECT_FALSE(awaitTask(guard.shouldProcessExit(kDepot, at(10, 0))));
    EXPECT_FALSE(awaitTask(guard.isOnSite(kDepot)));

    awaitTask(guard.markOnSite(kDepot));
    EXPECT_TRUE(awaitTask(guard.shouldProcessExit(kDepot, at(10, 0))));
    awaitTask(guard.markExitProcessed(kDepot, at(10, 0)));
    // markExitProcessed takes the depot off site, so the next refusal would happen even without a
    // time window.
    EXPECT_EQ(preferences->getBool(GeofenceTransitionGuard::onSiteKey(kDepot)), false);
    EXPECT_FALSE(awaitTask(guard.shouldProcessExit(kDepot, at(10, 1, 30))));

    // Back on site (a new arrival), a second exit inside the window is still a repeat.
    awaitTask(guard.markOnSite(kDepot));
    // With the flag set again, only the window is left to refuse: 10:01:30 is 90 seconds after the
    // exit, while 10:02 is 120 and passes.
    EXPECT_FALSE(awaitTask(guard.shouldProcessExit(kDepot, at(10, 1, 30))));
    EXPECT_TRUE(awaitTask(guard.shouldProcessExit(kDepot, at(10, 2))));
}

TEST_F(GeofenceTransitionGuardTest, UnreadableStoredTimesCountAsAbsent)
{
    preferences->setString(GeofenceTransitionGuard::lastExitKey(kDepot), QStringLiteral("soon"));
    preferences->setString(GeofenceTransitionGuard::lastEnterKey(kDepot), QString());
    // The depot has to be on site, or the exit below would be refused whatever the stored time
    // says.
    preferences->setBool(GeofenceTransitionGuard::onSiteKey(kDepot), true);
    preferences->setString(GeofenceTransitionGuard::arrivedShiftKey(kShift), QString());
    // The enter without a shift tests both stored times, and the one with a shift tests the last
    // exit and the shift mark, so each damaged value gets its turn.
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
    // This key and the snapshot key begin like the guard's shift mark but are not the guard's, so
    // clearAll cannot simply remove whatever shares that beginning.
    preferences->setStringList(QStringLiteral("plimsorra_geofence_attendance_outbox"),
                               {QStringLiteral("{}")});
    preferences->setString(QStringLiteral("plimsorra_geofence_monitor_snapshot"),
                           QStringLiteral("{}"));

    awaitTask(guard.clearAll());
    QStringList left = preferences->keys();
    // Sorted because the comparison depends on order, and the order of keys() is not what is being
    // tested.
    left.sort();
    EXPECT_EQ(left,
              (QStringList{QStringLiteral("plimsorra_geofence_attendance_outbox"),
                           QStringLiteral("plimsorra_geofence_monitor_snapshot")}));
}

// Leaves zone, position and accuracy unset; the comparison with the bare event further down relies
// on that.
GeofenceEvent regionEvent(const QString &region, GeofenceTransition transition, DateTime when)
{
    GeofenceEvent event;
    event.depotId = region;
    event.transition = transition;
    event.detectedAt = when;
    return event;
}

TEST_F(GeofenceTransitionGuardTest, APendingEventIsQueuedOncePerDepotTransitionAndMinute)
{
    const GeofenceEvent first = regionEvent(kDepot, GeofenceTransition::enter, at(7, 58, 1));
    // The key cuts the time at the minute, so 7:58:01 and 7:58:59 share one and the second is
    // dropped. The exit differs in its transition and the enter at 7:59:00 in its minute, which
    // leaves three.
    EXPECT_EQ(GeofenceTransitionGuard::pendingEventKey(first), "depot-7_enter_2025-03-04T07:58");
    awaitTask(guard.enqueuePendingEvent(first));
    awaitTask(
        guard.enqueuePendingEvent(regionEvent(kDepot, GeofenceTransition::enter, at(7, 58, 59))));
    awaitTask(
        guard.enqueuePendingEvent(regionEvent(kDepot, GeofenceTransition::exit, at(7, 58, 30))));
    awaitTask(
        guard.enqueuePendingEvent(regionEvent(kDepot, GeofenceTransition::enter, at(7, 59, 0))));

    const QList<GeofenceEvent> drained = awaitTask(guard.drainPendingEvents());
    ASSERT_EQ(drained.size(), 3);
    // Of two events with the same key the one queued first stays, with its own seconds.
    EXPECT_EQ(drained.at(0), first);
    EXPECT_EQ(drained.at(1).transition, GeofenceTransition::exit);
    EXPECT_EQ(drained.at(2).detectedAt, at(7, 59, 0));
    // Draining removes the key itself instead of storing an empty list, and draining again gives
    // an empty list.
    EXPECT_FALSE(preferences->contains(GeofenceTransitionGuard::pendingEventsKey));
    EXPECT_TRUE(awaitTask(guard.drainPendingEvents()).isEmpty());
}

TEST_F(GeofenceTransitionGuardTest, TheQueueKeepsTheNewestFiftyEvents)
{
    // Queues one event for each minute from 6:00 to 6:50, so none is dropped as a duplicate. The
    // 51st pushes out the oldest, which leaves 6:01 to 6:50.
    for (int i = 0; i < 51; ++i)
        awaitTask(guard.enqueuePendingEvent(
            regionEvent(kDepot, GeofenceTransition::enter, at(6, 0).addMinutes(i))));
    EXPECT_EQ(preferences->getStringList(GeofenceTransitionGuard::pendingEventsKey)->size(), 50);
    const QList<GeofenceEvent> drained = awaitTask(guard.drainPendingEvents());
    ASSERT_EQ(drained.size(), 50);
    EXPECT_EQ(drained.front().detectedAt, at(6, 1));
    EXPECT_EQ(drained.back().detectedAt, at(6, 50));
}

TEST_F(GeofenceTransitionGuardTest, PendingEventsKeepEveryFieldAndUnreadableEntriesAreDropped)
{
    GeofenceEvent full
        = regionEvent(QStringLiteral("z:zone-1"), GeofenceTransition::exit, at(8, 15, 30));
    full.verificationZoneId = QStringLiteral("zone-1");
    full.latitude = 53.8;
    full.longitude = -1.55;
    full.accuracyMetres = 12;
    awaitTask(guard.enqueuePendingEvent(full));
    const QString stored
        = preferences->getStringList(GeofenceTransitionGuard::pendingEventsKey)->front();
    // Compared letter by letter, so the order of the fields and the 12 written as 12.0 are fixed
    // too.
    EXPECT_EQ(stored,
              "{\"depotId\":\"z:zone-1\",\"verificationZoneId\":\"zone-1\","
              "\"transition\":\"exit\",\"detectedAt\":\"2025-03-04T08:15:30.000Z\","
              "\"latitude\":53.8,\"longitude\":-1.55,\"accuracyMetres\":12.0}");

    const GeofenceEvent bare = regionEvent(kDepot, GeofenceTransition::enter, at(9, 0));
    // The second entry fails on its unknown transition, the third because its latitude is text and
    // not a number, and the fourth is no JSON. The last writes its empty fields as null, which has
    // to read the same as leaving them out, so it equals bare.
    preferences->setStringList(
        GeofenceTransitionGuard::pendingEventsKey,
        {stored,
         QStringLiteral("{\"depotId\":\"d\",\"verificationZoneId\":null,"
                        "\"transition\":\"dwell\",\"detectedAt\":\"2025-03-04T09:00:00Z\"}"),
         QStringLiteral("{\"depotId\":\"d\",\"transition\":\"enter\","
                        "\"detectedAt\":\"2025-03-04T09:00:00Z\",\"latitude\":\"53\"}"),
         QStringLiteral("not json"),
         QStringLiteral("{\"depotId\":\"depot-7\",\"verificationZoneId\":null,\"transition\":"
                        "\"enter\",\"detectedAt\":\"2025-03-04T09:00:00Z\",\"latitude\":null,"
                        "\"longitude\":null,\"accuracyMetres\":null}")});
    // A spoilt entry never stands in the way of a new event.
    awaitTask(guard.enqueuePendingEvent(
        regionEvent(QStringLiteral("d"), GeofenceTransition::enter, at(9, 0))));

    const QList<GeofenceEvent> drained = awaitTask(guard.drainPendingEvents());
    ASSERT_EQ(drained.size(), 3);
    EXPECT_EQ(drained.at(0), full);
    EXPECT_EQ(drained.at(1), bare);
    // This event has the same depot, transition and minute as the spoilt third entry. It would be
    // lost as a duplicate if unreadable entries were compared as well.
    EXPECT_EQ(drained.at(2).depotId, "d");
}

TEST_F(GeofenceTransitionGuardTest, AReplayTakesOffOnlyWhatItHandledAndKeepsWhatCameMeanwhile)
{
    const GeofenceEvent first = regionEvent(kDepot, GeofenceTransition::enter, at(7, 58));
    const GeofenceEvent second = regionEvent(kDepot, GeofenceTransition::exit, at(8, 30));
    awaitTask(guard.enqueuePendingEvent(first));
    awaitTask(guard.enqueuePendingEvent(second));
    QStringList stored = preferences->getStringList(GeofenceTransitionGuard::pendingEventsKey)
                             .value_or(QStringList());
    // Put between the two events, so the test also shows that reading goes on after an entry it
    // cannot use.
    stored.insert(1, QStringLiteral("not an event"));
    preferences->setStringList(GeofenceTransitionGuard::pendingEventsKey, stored);

    EXPECT_EQ(awaitTask(guard.pendingEvents()), (QList<GeofenceEvent>{first, second}));
    EXPECT_EQ(awaitTask(guard.pendingEvents()).size(), 2); // looking takes nothing off
    // The background context queues another event while the first is being handled.
    const GeofenceEvent third = regionEvent(kDepot, GeofenceTransition::enter, at(9, 0));
    awaitTask(guard.enqueuePendingEvent(third));
    // Takes off the one matching event instead of emptying the queue, so third survives although
    // it was queued after the list was read.
    awaitTask(guard.removePendingEvent(first));
    EXPECT_EQ(awaitTask(guard.pendingEvents()), (QList<GeofenceEvent>{second, third}));
    // Counts the raw entries: two are left, so the unreadable one has gone by now as well.
    EXPECT_EQ(preferences->getStringList(GeofenceTransitionGuard::pendingEventsKey)->size(), 2);

    awaitTask(guard.removePendingEvent(second));
    awaitTask(guard.removePendingEvent(third));
    EXPECT_FALSE(preferences->contains(GeofenceTransitionGuard::pendingEventsKey));
}

} // namespace

} // namespace geofence_transition_guard_test
