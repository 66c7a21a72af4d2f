/*
 * Checks the small attendance value types on their own, with no backend or repository: text is
 * turned into enumerations, reason names into keys, geofence entries into ids, and a diagnostic
 * into a map and back. The parsers are fed both good and bad text, because what they fall back to
 * differs from one type to the next. Tests that build a local time first set the device time zone
 * through platform::Clock, which is shared state, so their expected UTC text does not depend on
 * the machine.
 */
#include <gtest/gtest.h>

#include "attendance/attendance_exception.h"
#include "attendance/attendance_record.h"
#include "attendance/geofence_attendance_diagnostic.h"
#include "attendance/late_clock_out_reason.h"
#include "attendance/presence_evidence.h"
#include "backend/user_facing_error.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"

namespace {

TEST(AttendanceRecords, EnumerationsReadOnlyTheirOwnNames)
{
    // This parser takes both the stored spelling and the enumerator's own spelling, but writing
    // gives back only not_applicable.
    EXPECT_EQ(overtimeStatusFromString(QStringLiteral("not_applicable")),
              OvertimeStatus::notApplicable);
    EXPECT_EQ(overtimeStatusFromString(QStringLiteral("notApplicable")),
              OvertimeStatus::notApplicable);
    EXPECT_EQ(overtimeStatusFromString(QStringLiteral("approved")), OvertimeStatus::approved);
    // Matching is exact: a capital letter or a leading space is enough to be refused. The answer
    // is then an empty optional, so callers can tell unreadable text from a real status.
    for (const char *junk : {"Not_applicable", " not_applicable", "", "maybe"}) {
        SCOPED_TRACE(junk);
        EXPECT_FALSE(overtimeStatusFromString(QString::fromUtf8(junk)).has_value());
    }
    EXPECT_FALSE(overtimeStatusFromString(std::nullopt).has_value());
    EXPECT_EQ(overtimeStatusWireValue(OvertimeStatus::notApplicable), "not_applicable");

    // Unlike the overtime parser, this one has no empty answer: text it does not know, and no
    // text, read as expected.
    EXPECT_EQ(attendanceStatusFromString(QStringLiteral("onShift")), AttendanceStatus::onShift);
    EXPECT_EQ(attendanceStatusFromString(QStringLiteral("on_shift")), AttendanceStatus::expected);
    EXPECT_EQ(attendanceStatusFromString(std::nullopt), AttendanceStatus::expected);
    EXPECT_EQ(attendanceMethodFromString(QStringLiteral("depotDevice")),
              AttendanceMethod::depotDevice);
    EXPECT_EQ(attendanceMethodFromString(QStringLiteral("depot_device")),
              AttendanceMethod::unknown);

    // The same unread text, depot_device, becomes manual here but unknown for AttendanceMethod
    // above, so the two parsers cannot stand in for each other.
    EXPECT_EQ(presenceMethodFromString(QStringLiteral("depotDevice")), PresenceMethod::depotDevice);
    EXPECT_EQ(presenceMethodFromString(QStringLiteral("depot_device")), PresenceMethod::manual);
    // A capital letter makes the text unknown, and unknown confidence lands on medium rather than
    // on the high it resembles.
    EXPECT_EQ(presenceConfidenceFromString(QStringLiteral("High")), PresenceConfidence::medium);
    EXPECT_EQ(presenceConfidenceFromString(QStringLiteral("high")), PresenceConfidence::high);
}

TEST(LateClockOutReasonDefaults, KeysAreMadeFromTheName)
{
    // A key is the lower-cased name with each run of other characters turned into one underscore
    // and none left at the ends. In "Café stop 2" the é and the space after it form one run,
    // giving caf_stop_2. A name that leaves nothing gets the key reason.
    const struct
    {
        const char *name;
        const char *key;
    } cases[] = {
        {"Traffic delay", "traffic_delay"},
        {"  Vehicle --- breakdown  ", "vehicle_breakdown"},
        {"Other", "other"},
        {"?!...", "reason"},
        {"", "reason"},
        {"   ", "reason"},
        {"Waited   at    customer!!", "waited_at_customer"},
        {"Café stop 2", "caf_stop_2"},
        {"__already_keyed__", "already_keyed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LateClockOutReasonDefaults::reasonKeyForName(QString::fromUtf8(c.name)),
                  QString::fromUtf8(c.key));
    }
}

TEST(LateClockOutReasonDefaults, OnlyTheKeyOtherNeedsDetailsAndIsNoOvertime)
{
    // The clock-out rules compare the key exactly, so "Other" with a capital is an ordinary
    // reason: no details needed, and it counts as overtime.
    EXPECT_TRUE(LateClockOutReasonDefaults::requiresDetailsForKey(QStringLiteral("other")));
    EXPECT_FALSE(LateClockOutReasonDefaults::countsAsOvertimeForKey(QStringLiteral("other")));
    EXPECT_FALSE(LateClockOutReasonDefaults::requiresDetailsForKey(QStringLiteral("Other")));
    EXPECT_TRUE(LateClockOutReasonDefaults::countsAsOvertimeForKey(QStringLiteral("Other")));
    EXPECT_TRUE(LateClockOutReasonDefaults::countsAsOvertimeForKey(QStringLiteral("traffic")));
    // The clock-in rule takes the reason's text instead of a key, so spaces around it and the
    // capital do not matter.
    EXPECT_TRUE(LateClockInReasonDefaults::requiresDetails(QStringLiteral("  Other ")));
    EXPECT_FALSE(LateClockInReasonDefaults::requiresDetails(QStringLiteral("Traffic")));
}

TEST(PresenceEvidence, GeofenceEntriesWithinOneUtcMinuteShareAnId)
{
    // The depot is passed before the user, yet the id has the user first: gf_c1_u1_d1.
    const auto id = [](const platform::DateTime &at) {
        return PresenceEvidence::geofenceEnterId(QStringLiteral("c1"), QStringLiteral("d1"), at,
                                                 QStringLiteral("u1"));
    };
    // Seconds are cut off, not rounded: 06:58:01 and 06:58:59 give one id, and 06:59 starts the
    // next.
    EXPECT_EQ(id(platform::DateTime::utc(2024, 3, 5, 6, 58, 1)), "gf_c1_u1_d1_2024-03-05T06:58");
    EXPECT_EQ(id(platform::DateTime::utc(2024, 3, 5, 6, 58, 59)), "gf_c1_u1_d1_2024-03-05T06:58");
    EXPECT_EQ(id(platform::DateTime::utc(2024, 3, 5, 6, 59)), "gf_c1_u1_d1_2024-03-05T06:59");
    // Paris is one hour ahead of UTC in early March, so 07:58:30 there must fall in the 06:58
    // minute.
    platform::Clock::setDeviceTimeZone(QTimeZone("Europe/Paris"));
    EXPECT_EQ(id(platform::DateTime::local(2024, 3, 5, 7, 58, 30)), "gf_c1_u1_d1_2024-03-05T06:58");

    // copyWith changes only the fields it is given; the depot set beforehand has to survive.
    PresenceEvidence evidence;
    evidence.depotId = QStringLiteral("d1");
    const PresenceEvidence matched
        = evidence.copyWith({.shiftId = QStringLiteral("s1"), .processed = true});
    EXPECT_EQ(matched.shiftId, "s1");
    EXPECT_TRUE(matched.processed);
    EXPECT_EQ(matched.depotId, "d1");
}

TEST(AttendanceException, ShowsItsMessageUnchanged)
{
    const AttendanceException failure(QStringLiteral("You are late for this shift."));
    EXPECT_EQ(failure.message(), "You are late for this shift.");
    // The type name appears only in the text form. What the user sees is the bare message, and the
    // fallback goes unused.
    EXPECT_EQ(failure.textForm(), "AttendanceException: You are late for this shift.");
    EXPECT_EQ(UserFacingError::from(failure, QStringLiteral("fallback")),
              "You are late for this shift.");
}

TEST(GeofenceAttendanceDiagnostic, RoundTripsThroughItsMap)
{
    // London is on summer time in July, so 09:15:30 local is written as 08:15:30 UTC.
    platform::Clock::setDeviceTimeZone(QTimeZone("Europe/London"));
    GeofenceAttendanceDiagnostic diagnostic;
    diagnostic.recordedAt = platform::DateTime::local(2026, 7, 1, 9, 15, 30);
    diagnostic.userId = QStringLiteral("u1");
    diagnostic.companyId = QStringLiteral("c1");
    diagnostic.shiftId = QStringLiteral("s1");
    diagnostic.depotId = QStringLiteral("d1");
    diagnostic.depotName = QStringLiteral("North yard");
    diagnostic.permissionState = QStringLiteral("backgroundAllowed");
    diagnostic.locationServicesEnabled = false;
    diagnostic.preciseLocationEnabled = false;
    diagnostic.monitoringActive = true;
    diagnostic.activeZoneCount = 2;
    diagnostic.registeredMonitorCount = 3;
    diagnostic.registeredMonitorIds = {QStringLiteral("d1"), QStringLiteral("z1")};
    diagnostic.accuracyMetresRounded = 12;
    diagnostic.zoneMatchSummary = QStringLiteral("matched Gate");
    diagnostic.lastEventSummary = QStringLiteral("enter d1");
    diagnostic.lastRpcStatus = QStringLiteral("checked_in");
    diagnostic.lastRpcMessage = QStringLiteral("Arrival verified.");
    diagnostic.lastError = QStringLiteral("none");
    diagnostic.configurationSummary = QStringLiteral("1 depot");

    const Json map = diagnostic.toMap();
    // One entry for each of the twenty fields set above; a new field in the map changes this
    // number.
    EXPECT_EQ(map.size(), 20u);
    // recorded_at would not come first in alphabetical order, so this holds only while the map
    // keeps insertion order.
    EXPECT_EQ(map.begin().key(), "recorded_at");
    EXPECT_EQ(map["recorded_at"], "2026-07-01T08:15:30.000Z");
    const GeofenceAttendanceDiagnostic read = GeofenceAttendanceDiagnostic::fromMap(map);
    // The time comes back in UTC, hence the conversion before comparing.
    EXPECT_EQ(read.recordedAt, diagnostic.recordedAt.toUtc());
    EXPECT_EQ(read.toMap(), map);
}

TEST(GeofenceAttendanceDiagnostic, ReadsDefaultsAndRefusesWrongKinds)
{
    // An empty map is readable: a missing time becomes the start of 1970, and precise location
    // counts as on. Location services stay unset, which keeps "not known" apart from "off".
    const GeofenceAttendanceDiagnostic empty
        = GeofenceAttendanceDiagnostic::fromMap(Json::object());
    EXPECT_EQ(empty.recordedAt, platform::DateTime::utc(1970));
    EXPECT_TRUE(empty.preciseLocationEnabled);
    EXPECT_FALSE(empty.monitoringActive);
    EXPECT_FALSE(empty.locationServicesEnabled.has_value());
    EXPECT_EQ(empty.activeZoneCount, 0);
    EXPECT_EQ(empty.registeredMonitorCount, 0);
    EXPECT_TRUE(empty.registeredMonitorIds.isEmpty());
    EXPECT_EQ(GeofenceAttendanceDiagnostic::fromMap(Json{{"recorded_at", "whenever"}}).recordedAt,
              platform::DateTime::utc(1970));

    // Some looseness is allowed: 2.9 is cut to 2, and numbers become text, both alone and inside a
    // list.
    const GeofenceAttendanceDiagnostic loose = GeofenceAttendanceDiagnostic::fromMap(
        Json{{"active_zone_count", 2.9}, {"user_id", 42}, {"registered_monitor_ids", {1, "z"}}});
    EXPECT_EQ(loose.activeZoneCount, 2);
    EXPECT_EQ(loose.userId, "42");
    EXPECT_EQ(loose.registeredMonitorIds, (QStringList{"1", "z"}));

    // Text is not converted to a flag, a number or a list, even when it looks like one; each case
    // throws instead of falling back to a default.
    for (const Json &bad : {Json{{"monitoring_active", "true"}}, Json{{"active_zone_count", "2"}},
                            Json{{"registered_monitor_ids", "d1"}}}) {
        SCOPED_TRACE(bad.dump());
        EXPECT_THROW(GeofenceAttendanceDiagnostic::fromMap(bad), platform::TypeError);
    }
}

} // namespace
