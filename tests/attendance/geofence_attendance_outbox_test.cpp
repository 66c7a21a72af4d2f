/*
 * Exercises a queue that keeps geofence arrivals in the preferences store until the server gives
 * them a final answer. Tests build records with one helper, enqueue them, script the backend's
 * verify_arrival call, run the static drain, and then check the raw stored strings, the records
 * read back and the requests sent. The drain is not called on the fixture's outbox object; the two
 * meet only through the store, so what one writes the other must be able to read. The signed-in
 * user is part of the input too, because a record may name the driver it belongs to.
 */
#include "attendance/geofence_attendance_outbox.h"

#include <gtest/gtest.h>

#include "attendance/attendance_service.h"
#include "attendance/geofence_transition_guard.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "support/backend/signed_in_backend_fixture.h"

namespace {

using platform::DateTime;
using testsupport::awaitTask;

// Everything except the zone is fixed or derived from the shift id, so two calls with equal
// arguments give equal records and a test can rebuild its expected value. For "s1" the depot is
// "depot-s1" and the source event is "geofence_auto_s1". The driver id stays unset.
PendingGeofenceAttendance pending(const QString &shiftId,
                                  std::optional<QString> zone = std::nullopt)
{
    PendingGeofenceAttendance record;
    record.shiftId = shiftId;
    record.depotId = QStringLiteral("depot-") + shiftId;
    record.latitude = 53.8;
    record.longitude = -1.55;
    record.accuracyMetres = 12.5;
    record.detectedAt = DateTime::utc(2025, 3, 4, 7, 58, 12);
    record.sourceEventId = QStringLiteral("geofence_auto_") + shiftId;
    record.verificationZoneId = std::move(zone);
    return record;
}

// Keeps the queue's order, so comparing the result checks the order of entries as well as which
// ones remain.
QStringList shiftsOf(const QList<PendingGeofenceAttendance> &records)
{
    QStringList ids;
    for (const PendingGeofenceAttendance &record : records)
        ids.append(record.shiftId);
    return ids;
}

class GeofenceAttendanceOutboxTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        signInAs(UserRole::driver, amy);
    }

    // Reads the raw strings without going through the outbox, so entries it would skip as
    // unreadable still count here. A missing key reads as an empty list.
    QStringList stored() const
    {
        return preferences->getStringList(GeofenceAttendanceOutbox::preferenceKey)
            .value_or(QStringList());
    }

    // verify_arrival answers each shift by the status given for it; a shift without one fails
    // the call.
    void answerByShift(QHash<QString, QString> statuses)
    {
        // The handler holds its own copy of the map, because it runs later, during a drain, when
        // this function's parameter no longer exists.
        backend().registerRpc(
            QStringLiteral("verify_arrival"),
            [statuses](const localbackend::RpcCall &call) -> Json {
                const QString shift = platform::json::stringAt(call.params, "p_shift_id");
                if (!statuses.contains(shift))
                    throw platform::RestError(QStringLiteral("boom"), QStringLiteral("XX000"));
                return Json{{"status", statuses.value(shift)}, {"message", "answered"}};
            });
    }

    GeofenceAttendanceOutbox outbox;
};

TEST_F(GeofenceAttendanceOutboxTest, ARecordIsStoredWithItsKeysInOrderAndReadsBackTheSame)
{
    awaitTask(outbox.enqueue(pending(QStringLiteral("s1"))));
    awaitTask(outbox.enqueue(pending(QStringLiteral("s2"), QStringLiteral("zone-9"))));

    ASSERT_EQ(stored().size(), 2);
    // The literal fixes the key order and shows that unset optionals are left out altogether:
    // there is no zone key and no driver key, not even a null.
    EXPECT_EQ(stored().at(0),
              "{\"shiftId\":\"s1\",\"depotId\":\"depot-s1\",\"latitude\":53.8,\"longitude\":-1.55,"
              "\"accuracyMetres\":12.5,\"detectedAt\":\"2025-03-04T07:58:12.000Z\","
              "\"sourceEventId\":\"geofence_auto_s1\"}");
    EXPECT_TRUE(stored().at(1).endsWith(QStringLiteral(",\"verificationZoneId\":\"zone-9\"}")));
    const QList<PendingGeofenceAttendance> read = awaitTask(outbox.peekAll());
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read.at(0), pending(QStringLiteral("s1")));
    EXPECT_EQ(read.at(1), pending(QStringLiteral("s2"), QStringLiteral("zone-9")));
}

// The first entry wins. A later record is ignored if it matches on either the shift or the source
// event; it neither replaces the first nor joins it.
TEST_F(GeofenceAttendanceOutboxTest, OneEntryPerShiftAndPerSourceEventWhateverIsQueuedLater)
{
    awaitTask(outbox.enqueue(pending(QStringLiteral("s1"))));
    const QStringList before = stored();

    // Same shift under a different event id, with a changed latitude so that an overwrite would
    // show in the stored text.
    PendingGeofenceAttendance sameShift = pending(QStringLiteral("s1"));
    sameShift.sourceEventId = QStringLiteral("another-id");
    sameShift.latitude = 1;
    awaitTask(outbox.enqueue(sameShift));
    // The reverse case: a new shift that reuses the event id already held for s1.
    PendingGeofenceAttendance sameEvent = pending(QStringLiteral("s2"));
    sameEvent.sourceEventId = QStringLiteral("geofence_auto_s1");
    awaitTask(outbox.enqueue(sameEvent));

    EXPECT_EQ(stored(), before);
}

TEST_F(GeofenceAttendanceOutboxTest, UnreadableEntriesAreSkippedAndGoAtTheNextWrite)
{
    // Latitude becomes a string; even though the text looks numeric, the entry must not be read as
    // a number.
    Json wrongKind = pending(QStringLiteral("s3")).toJson();
    wrongKind["latitude"] = "53.8";
    Json badTime = pending(QStringLiteral("s4")).toJson();
    badTime["detectedAt"] = "yesterday";
    Json noSource = pending(QStringLiteral("s5")).toJson();
    noSource.erase("sourceEventId");
    // A whole number is still valid where a fraction is usual: 12 has to read back as 12.0 instead
    // of making the entry unreadable.
    Json integral = pending(QStringLiteral("s6")).toJson();
    integral["accuracyMetres"] = 12;
    // Written straight to the store to place malformed text beside valid entries. Of the seven,
    // only s1 and s6 can be read.
    preferences->setStringList(
        GeofenceAttendanceOutbox::preferenceKey,
        {QStringLiteral("not json"), platform::json::dumpString(pending("s1").toJson()),
         platform::json::dumpString(wrongKind), platform::json::dumpString(badTime),
         platform::json::dumpString(noSource), QStringLiteral("[1]"),
         platform::json::dumpString(integral)});

    EXPECT_EQ(shiftsOf(awaitTask(outbox.peekAll())), (QStringList{"s1", "s6"}));
    EXPECT_EQ(stored().size(), 7); // peeking writes nothing

    // The id matches nothing, yet the list is still rewritten from its readable entries, which
    // takes it from seven to two.
    awaitTask(outbox.remove(QStringLiteral("nothing-held")));
    EXPECT_EQ(stored().size(), 2);
    EXPECT_EQ(awaitTask(outbox.peekAll()).at(1).accuracyMetres, 12.0);
}

// Nine arrivals split three ways: two are confirmed and removed, three are refused for good and
// removed (poor, outside, ineligible), and four stay for another attempt.
TEST_F(GeofenceAttendanceOutboxTest, ADrainKeepsWhatHasNoFinalAnswerAndMarksOnlyConfirmations)
{
    for (const char *shift : {"boom", "checked", "already", "pending", "poor", "outside",
                              "ineligible", "error", "nolocation"})
        awaitTask(outbox.enqueue(pending(QString::fromLatin1(shift))));
    // "boom" is left out of the map on purpose, so its call throws instead of returning a status.
    answerByShift({{"checked", "checked_in"},
                   {"already", "already_checked_in"},
                   {"pending", "pending_additional_evidence"},
                   {"poor", "poor_accuracy"},
                   {"outside", "outside_geofence"},
                   {"ineligible", "not_eligible"},
                   {"error", "something_new"},
                   {"nolocation", "invalid_location"}});

    // The result counts confirmations, not removals: five entries leave the queue but only two are
    // counted.
    const int confirmed = awaitTask(
        GeofenceAttendanceOutbox::drain(AttendanceService(), GeofenceTransitionGuard()));

    EXPECT_EQ(confirmed, 2);
    EXPECT_EQ(shiftsOf(awaitTask(outbox.peekAll())),
              (QStringList{"boom", "pending", "error", "nolocation"}));
    // The failing first entry did not stop the others.
    EXPECT_EQ(sentTo(QStringLiteral("verify_arrival")).size(), 9);
    // A newly built guard sees the marks, so they outlive the guard object handed to the drain.
    // "poor" has left the queue as well, but without either mark, so removal alone must not be
    // taken as proof of arrival.
    GeofenceTransitionGuard guard;
    EXPECT_TRUE(awaitTask(guard.hasProcessedShift(QStringLiteral("checked"))));
    EXPECT_TRUE(awaitTask(guard.hasProcessedShift(QStringLiteral("already"))));
    EXPECT_TRUE(awaitTask(guard.isOnSite(QStringLiteral("depot-checked"))));
    EXPECT_FALSE(awaitTask(guard.hasProcessedShift(QStringLiteral("poor"))));
    EXPECT_FALSE(awaitTask(guard.isOnSite(QStringLiteral("depot-poor"))));
}

TEST_F(GeofenceAttendanceOutboxTest, ADrainResendsTheCapturedArrivalWithItsOwnSourceId)
{
    awaitTask(outbox.enqueue(pending(QStringLiteral("s1"))));
    // This status is not final, so the drain reports 0 and the entry is still stored afterwards.
    answerByShift({{"s1", "pending_additional_evidence"}});
    EXPECT_EQ(
        awaitTask(GeofenceAttendanceOutbox::drain(AttendanceService(), GeofenceTransitionGuard())),
        0);

    // Each parameter must equal the queued value. The detection time in particular is the captured
    // one, not the moment of the drain, and the source id is reused so a resend carries the same
    // identity.
    const Json sent = sentOnceTo(QStringLiteral("verify_arrival"));
    EXPECT_EQ(sent["p_shift_id"], "s1");
    EXPECT_EQ(sent["p_latitude"], 53.8);
    EXPECT_EQ(sent["p_longitude"], -1.55);
    EXPECT_EQ(sent["p_accuracy_metres"], 12.5);
    EXPECT_EQ(sent["p_source_event_id"], "geofence_auto_s1");
    EXPECT_EQ(sent["p_detected_at"], "2025-03-04T07:58:12.000Z");
    EXPECT_EQ(stored().size(), 1);
}

// Guards against a lost update. If the drain wrote back the list it had read before the call,
// minus s1, the s2 added meanwhile would vanish.
TEST_F(GeofenceAttendanceOutboxTest, AnArrivalQueuedWhileADrainWaitsForTheServerIsKept)
{
    awaitTask(outbox.enqueue(pending(QStringLiteral("s1"))));
    // The other context queues its own failed arrival while this drain's call is out.
    const std::shared_ptr<platform::InMemoryPreferencesStore> store = preferences;
    // The handler changes the store in the middle of the call, which places the second write
    // exactly between the drain's read and its removal of s1.
    backend().registerRpc(
        QStringLiteral("verify_arrival"), [store](const localbackend::RpcCall &) -> Json {
            QStringList held = store->getStringList(GeofenceAttendanceOutbox::preferenceKey)
                                   .value_or(QStringList());
            held.append(platform::json::dumpString(pending(QStringLiteral("s2")).toJson()));
            store->setStringList(GeofenceAttendanceOutbox::preferenceKey, held);
            return Json{{"status", "already_checked_in"}, {"message", "Done."}};
        });

    EXPECT_EQ(
        awaitTask(GeofenceAttendanceOutbox::drain(AttendanceService(), GeofenceTransitionGuard())),
        1);
    EXPECT_EQ(shiftsOf(awaitTask(outbox.peekAll())), QStringList{"s2"});
}

// Entries that name a driver wait until that driver is signed in, while entries without a name go
// out under whoever is signed in at the time.
TEST_F(GeofenceAttendanceOutboxTest, OnASharedDeviceEachDriversArrivalsAreSentOnlyUnderThem)
{
    PendingGeofenceAttendance amys = pending(QStringLiteral("amy-shift"));
    amys.driverId = amy;
    PendingGeofenceAttendance bens = pending(QStringLiteral("ben-shift"));
    bens.driverId = ben;
    // Queued before entries named their driver: taken as the signed-in driver's, as then.
    const PendingGeofenceAttendance unnamed = pending(QStringLiteral("unnamed-shift"));
    for (const PendingGeofenceAttendance &record : {amys, bens, unnamed})
        awaitTask(outbox.enqueue(record));
    // The driver key is written last, after the source event id.
    ASSERT_TRUE(stored().at(0).endsWith(",\"driverId\":\"" + amy + "\"}"));
    // As the hosted backend does, another driver's shift is not eligible: a final answer.
    const QHash<QString, QString> owners{
        {"amy-shift", amy}, {"ben-shift", ben}, {"unnamed-shift", ben}};
    // The answer depends on who is calling. Sending Amy's arrival under Ben would return
    // not_eligible, a final answer that removes the entry, so her arrival would be lost.
    backend().registerRpc(
        QStringLiteral("verify_arrival"), [owners](const localbackend::RpcCall &call) -> Json {
            const QString shift = platform::json::stringAt(call.params, "p_shift_id");
            if (owners.value(shift) != call.caller.userId)
                return Json{{"status", "not_eligible"}, {"message", "Not yours."}};
            return Json{{"status", "checked_in"}, {"message", "Welcome."}};
        });
    // Lists the shifts in the order they were sent. The second use below expects only amy-shift,
    // so by then the first drain's requests are no longer reported.
    const auto sentShifts = [this] {
        QStringList shifts;
        for (const Json &sent : sentTo(QStringLiteral("verify_arrival")))
            shifts.append(platform::json::stringAt(sent, "p_shift_id"));
        return shifts;
    };

    signInAs(UserRole::driver, ben); // Amy's arrival failed offline; Ben takes the phone
    EXPECT_EQ(
        awaitTask(GeofenceAttendanceOutbox::drain(AttendanceService(), GeofenceTransitionGuard())),
        2);
    EXPECT_EQ(sentShifts(), (QStringList{"ben-shift", "unnamed-shift"}));
    const QList<PendingGeofenceAttendance> waiting = awaitTask(outbox.peekAll());
    ASSERT_EQ(waiting.size(), 1);
    // Amy's entry is compared whole: being passed over must leave it unchanged, driver id
    // included.
    EXPECT_EQ(waiting.front(), amys);

    signInAs(UserRole::driver, amy);
    EXPECT_EQ(
        awaitTask(GeofenceAttendanceOutbox::drain(AttendanceService(), GeofenceTransitionGuard())),
        1);
    EXPECT_EQ(sentShifts(), QStringList{"amy-shift"});
    EXPECT_TRUE(awaitTask(outbox.peekAll()).isEmpty());
}

// With nothing queued the drain returns 0 and must not contact the backend at all, so no handler
// is registered.
TEST_F(GeofenceAttendanceOutboxTest, AnEmptyOutboxDrainsWithoutACall)
{
    EXPECT_EQ(
        awaitTask(GeofenceAttendanceOutbox::drain(AttendanceService(), GeofenceTransitionGuard())),
        0);
    EXPECT_TRUE(nothingSent());
}

} // namespace
