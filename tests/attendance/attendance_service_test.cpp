/*
 * Exercises the attendance service against a test backend that holds one seeded depot and shift.
 * Some tests expect a guard to refuse with a given message before a request goes out; others let
 * the call through and compare both the parameters sent and the record returned. Refusals surface
 * as exceptions from awaited tasks, and a helper turns them into text so that tables of cases can
 * compare them. The request log gathers calls as a test runs, so cases that check what was sent
 * clear it first. The final suite tests the clock-in window on its own, without the service.
 */
#include "attendance/attendance_service.h"

#include <gtest/gtest.h>

#include "attendance/attendance_exception.h"
#include "attendance/depot_clock_windows.h"
#include "attendance/seeded_shift_fixture.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"

namespace attendance_service_test {

namespace {

using platform::DateTime;
using testsupport::awaitTask;
using testsupport::kCompany;

// The ids under which the fixture's set-up seeds the yard and its shift; later calls and lookups
// use the same ones.
const QString kDepot = QStringLiteral("5e000000-0000-4000-8000-000000000001");
const QString kShift = QStringLiteral("7a000000-0000-4000-8000-000000000001");
constexpr double kDepotLatitude = 51.5;
constexpr double kDepotLongitude = -0.12;
// Metres per degree of latitude on the sphere the fence rules use.
constexpr double kMetresPerDegree = 111'194.93;
// The shift runs 08:00 to 16:00 UTC; the depot opens clock-in 30 minutes before.
const DateTime kNow = DateTime::utc(2026, 12, 15, 7, 55);

// Gives the outcome of a task as text, whichever way it ends. An attendance refusal yields its
// bare message, while success and other exceptions yield a marker in angle brackets, so an
// unexpected outcome shows up as a readable difference in the comparison instead of ending the
// test.
template <typename T> QString attendanceFailureOf(QCoro::Task<T> task)
{
    try {
        // The task is consumed by this wait, and a failure inside it is thrown from here, so the
        // wait has to stay within the try block.
        awaitTask(std::move(task));
    } catch (const AttendanceException &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QStringLiteral("<not an AttendanceException: %1>")
            .arg(QString::fromUtf8(error.what()));
    }
    return QStringLiteral("<no failure>");
}

// A fix the given number of metres north of the depot centre.
GeoLocation northOfDepot(double metres, double accuracy)
{
    GeoLocation location;
    // Moving along the meridian changes only the latitude, so metres divided by metres per degree
    // gives the offset: 190 m adds 190 / 111194.93, about 0.0017 degrees.
    location.latitude = kDepotLatitude + metres / kMetresPerDegree;
    location.longitude = kDepotLongitude;
    location.accuracyMetres = accuracy;
    location.capturedAt = kNow;
    return location;
}

// Adds the pinned clock, one yard and the service to the seeded fixture. The tests change the
// inherited company freely, and pass it and the shift to each call.
class AttendanceServiceTest : public attendancetest::SeededShiftFixture
{
protected:
    void SetUp() override
    {
        SeededShiftFixture::SetUp();
        // Five minutes before the shift starts, clock-in has been open since 07:30, so an
        // unaltered shift passes the window guard and a test can reach the guards behind it.
        platform::Clock::setFixedNow(kNow);
        // Automatic attendance stays off at this depot.
        seedYard({kDepot, kShift, kDepotLatitude, kDepotLongitude, false});
    }

    // Checks in with the fixture's company and shift, without verification zones and without a
    // manual reason, so the depot's own circle decides on the area.
    QCoro::Task<AttendanceRecord> checkIn(std::optional<GeoLocation> location,
                                          std::optional<Depot> atDepot)
    {
        return service.manualCheckIn(company, shift, std::move(atDepot), std::move(location), {},
                                     std::nullopt);
    }

    AttendanceService service;
};

// A case usually breaks more than one rule, and the message tells which guard answered first. The
// order pinned is attendance switched off, manual check-in switched off, cancelled shift, then
// missing location; separately, the clock-in window comes before the area.
TEST_F(AttendanceServiceTest, ManualCheckInGuardsRunInOrderAndTheFirstFailureSendsNothing)
{
    struct Case
    {
        const char *name;
        // Receives a fresh company and a copy of the shift, and spoils them for one case.
        std::function<void(Company &, Shift &)> setUp;
        // When set, the case passes the fix built below, which lies outside the area; otherwise it
        // passes no location.
        bool withLocation;
        bool withDepot;
        const char *expected;
    };
    // At 1,000 m the fix is outside the 150 m radius even with 5 m of accuracy added, so a case
    // that gets as far as the area guard fails there.
    const GeoLocation far = northOfDepot(1'000, 5);
    const Case cases[] = {
        {"attendance off outranks everything",
         [](Company &c, Shift &s) {
             // With both switches off, the shift cancelled and no location given, four guards have
             // cause to refuse; the expected message shows that this one comes first.
             c.attendanceEnabled = false;
             c.manualCheckInEnabled = false;
             s.status = ShiftStatus::cancelled;
         },
         false, true, "Attendance is not enabled."},
        {"manual check-in off outranks a cancelled shift",
         [](Company &c, Shift &s) {
             c.manualCheckInEnabled = false;
             s.status = ShiftStatus::cancelled;
         },
         false, true, "Manual check-in is not enabled."},
        {"a cancelled shift outranks the missing location",
         [](Company &, Shift &s) { s.status = ShiftStatus::cancelled; }, false, true,
         "This shift has been cancelled."},
        {"the workplace asks for a location even without a depot", [](Company &, Shift &) {}, false,
         false, "Location is required to check in for this shift."},
        {"a monitored depot asks for a location",
         [](Company &c, Shift &) { c.requireLocationForManualCheckIn = false; }, false, true,
         "Location is required to check in for this shift."},
        {"the clock-in window outranks the area",
         [](Company &, Shift &s) {
             // The shift now starts at 08:55, so clock-in opens at 08:25, half an hour after the
             // pinned time. The distant fix would fail the area guard as well, yet the window's
             // message is the one expected.
             s.scheduledStart = kNow.addSeconds(3600);
             s.scheduledEnd = kNow.addSeconds(9 * 3600);
         },
         true, true, "Clock-in is only allowed inside this depot\u2019s clock-in time window."},
        {"the window is checked without monitoring or location",
         [](Company &c, Shift &s) {
             // This and the next line remove both reasons for demanding a location, so the case
             // gets past that guard without one and only the window is left to refuse.
             c.geofenceEnabled = false;
             c.requireLocationForManualCheckIn = false;
             s.scheduledStart = kNow.addSeconds(3600);
             s.scheduledEnd = kNow.addSeconds(9 * 3600);
         },
         false, true, "Clock-in is only allowed inside this depot\u2019s clock-in time window."},
        {"outside the depot's area", [](Company &, Shift &) {}, true, true,
         "You are not currently within the North yard clock-in area."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have switched flags off, so each one starts from a new company
        // with default flags. The shift is copied below for the same reason.
        company = Company();
        company.id = kCompany;
        Shift caseShift = shift;
        c.setUp(company, caseShift);
        // Empties the log so that the check at the end of the loop speaks for this case alone.
        backend().clearRequestLog();
        const QString failure = attendanceFailureOf(service.manualCheckIn(
            company, caseShift, c.withDepot ? std::optional<Depot>(depot) : std::nullopt,
            c.withLocation ? std::optional<GeoLocation>(far) : std::nullopt, {}, std::nullopt));
        EXPECT_EQ(failure, QString::fromUtf8(c.expected));
        EXPECT_TRUE(nothingSent());
    }
}

TEST_F(AttendanceServiceTest, WithoutMonitoringOrARequiredLocationNoPositionIsNeeded)
{
    // Either setting by itself still demands a location, as the guard cases above show, so both
    // have to be off.
    company.geofenceEnabled = false;
    company.requireLocationForManualCheckIn = false;
    const AttendanceRecord record = awaitTask(service.manualCheckIn(
        company, shift, depot, std::nullopt, {}, QStringLiteral("Tablet at the gate")));
    const Json sent = sentOnceTo(QStringLiteral("manual_check_in"));
    // The absent position travels as null and not as zeros, which would be a real place.
    EXPECT_TRUE(sent["p_latitude"].is_null());
    EXPECT_TRUE(sent["p_accuracy_metres"].is_null());
    EXPECT_EQ(sent["p_platform"], AttendanceService::platformName().toStdString());
    EXPECT_EQ(sent["p_manual_reason"], "Tablet at the gate");
    EXPECT_EQ(record.actualStart, kNow);
    EXPECT_EQ(record.checkInMethod, AttendanceMethod::manual);
}

// The allowance is limited to 0..50 m. At 190 m the fix is within 150 + 50 = 200 and passes; at
// 230 m it fails, though the full 180 m would have reached 330. An accuracy of -30 counts as 0, so
// 140 m passes, where an unclamped sum would give 120 and refuse.
TEST_F(AttendanceServiceTest, TheAreaIsMatchedWithTheAccuracyClampedButTheMeasuredOneIsSent)
{
    struct Case
    {
        const char *name;
        double metresNorth;
        double accuracy;
        bool accepted;
    };
    // The depot's radius is 150 m; a fix counts inside within radius + accuracy (0..50 m).
    const Case cases[] = {
        {"a poor fix is widened by no more than 50 m", 190, 180, true},
        {"a poor fix does not reach further than 50 m", 230, 180, false},
        {"a negative accuracy widens by nothing", 140, -30, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // More than one case checks in to the same shift, so the record left by an earlier case
        // has to go before the next one runs.
        backend().clearTable(QStringLiteral("attendance"));
        backend().clearRequestLog();
        const QString failure
            = attendanceFailureOf(checkIn(northOfDepot(c.metresNorth, c.accuracy), depot));
        if (c.accepted) {
            EXPECT_EQ(failure, "<no failure>");
            // The request carries the reading as measured, 180 or -30, and not the clamped value
            // used for matching.
            EXPECT_EQ(sentOnceTo(QStringLiteral("manual_check_in"))["p_accuracy_metres"],
                      c.accuracy);
        } else {
            EXPECT_EQ(failure, "You are not currently within the North yard clock-in area.");
            EXPECT_TRUE(nothingSent());
        }
    }
}

TEST_F(AttendanceServiceTest, AClockOutOnlyZoneDoesNotAdmitAClockIn)
{
    DepotVerificationZone gate = DepotVerificationZone::fromDepotTemplate(depot, "Gate");
    // The fix sits on the depot's centre and is still refused: once a zone is given, the depot's
    // own circle does not let the clock-in through. The second call differs only in the zone's
    // use, so that alone decides.
    gate.attendanceUse = AttendanceBoundaryUse::clockOut;
    EXPECT_EQ(attendanceFailureOf(service.manualCheckIn(company, shift, depot, northOfDepot(0, 5),
                                                        {gate}, std::nullopt)),
              "You are not currently within the North yard clock-in area.");
    gate.attendanceUse = AttendanceBoundaryUse::clockIn;
    EXPECT_EQ(attendanceFailureOf(service.manualCheckIn(company, shift, depot, northOfDepot(0, 5),
                                                        {gate}, std::nullopt)),
              "<no failure>");
}

// Statuses are matched exactly. Text that is not recognised, text in other letter case, a number
// and a missing status all end as error, without an exception.
TEST_F(AttendanceServiceTest, VerificationAnswersMapOntoOutcomes)
{
    struct Case
    {
        Json answer;
        ArrivalVerificationStatus status;
    };
    const Case cases[] = {
        {Json{{"status", "checked_in"}}, ArrivalVerificationStatus::checkedIn},
        {Json{{"status", "already_checked_in"}}, ArrivalVerificationStatus::alreadyCheckedIn},
        {Json{{"status", "outside_geofence"}}, ArrivalVerificationStatus::outsideGeofence},
        {Json{{"status", "poor_accuracy"}}, ArrivalVerificationStatus::poorAccuracy},
        {Json{{"status", "not_eligible"}}, ArrivalVerificationStatus::notEligible},
        {Json{{"status", "pending_additional_evidence"}},
         ArrivalVerificationStatus::pendingAdditionalEvidence},
        {Json{{"status", "invalid_location"}}, ArrivalVerificationStatus::locationUnavailable},
        {Json{{"status", "permission_denied"}}, ArrivalVerificationStatus::error},
        {Json{{"status", "CHECKED_IN"}}, ArrivalVerificationStatus::error},
        {Json{{"status", 1}}, ArrivalVerificationStatus::error},
        {Json::object(), ArrivalVerificationStatus::error},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer.dump());
        // Sets the reply for this call, so the mapping is tested without the backend judging the
        // position.
        answer(QStringLiteral("verify_arrival"), c.answer);
        const ArrivalVerificationOutcome outcome
            = awaitTask(service.verifyArrival(kShift, kDepotLatitude, kDepotLongitude, 10));
        EXPECT_EQ(outcome.status, c.status);
        // A reply without a message gets this text whatever its status, the checked-in ones
        // included.
        EXPECT_EQ(outcome.message, "Arrival verification failed.");
        EXPECT_FALSE(outcome.attendance || outcome.distanceMetres || outcome.geofenceRadiusMetres
                     || outcome.depotName);
    }
}

// Optional parts of a reply are kept only in the expected JSON type. The distance "12" is text and
// is dropped, while the numeric radius 150 stays; the row mappers, by contrast, accept numbers
// written as text. An attendance value that is no row is left out and does not spoil the outcome.
TEST_F(AttendanceServiceTest, AVerificationAnswerKeepsOnlyValuesOfTheRightKind)
{
    answer(QStringLiteral("verify_arrival"),
           Json{{"status", "outside_geofence"},
                {"message", "You are not currently within the depot attendance area."},
                {"distance_metres", "12"},
                {"geofence_radius_metres", 150},
                {"depot_name", "North yard"},
                {"attendance", "not a row"}});
    const ArrivalVerificationOutcome outcome = awaitTask(service.verifyArrival(
        kShift, kDepotLatitude, kDepotLongitude, 10, DateTime::utc(2026, 12, 15, 7, 54)));
    EXPECT_EQ(outcome.status, ArrivalVerificationStatus::outsideGeofence);
    EXPECT_EQ(outcome.message, "You are not currently within the depot attendance area.");
    EXPECT_FALSE(outcome.distanceMetres.has_value());
    EXPECT_EQ(outcome.geofenceRadiusMetres, 150.0);
    EXPECT_EQ(outcome.depotName, "North yard");
    EXPECT_FALSE(outcome.attendance.has_value());
    const Json sent = sentOnceTo(QStringLiteral("verify_arrival"));
    // The detection time given by the caller is sent in UTC, with milliseconds and a closing Z.
    EXPECT_EQ(sent["p_detected_at"], "2026-12-15T07:54:00.000Z");
    EXPECT_EQ(sent["p_platform"], AttendanceService::platformName().toStdString());
}

// No reply is set here, so the test backend judges the position itself. The coordinates are
// exactly the depot's centre, hence a distance of 0, and the record that was made comes back
// inside the outcome.
TEST_F(AttendanceServiceTest, ARealVerificationCarriesTheRecordItMade)
{
    const ArrivalVerificationOutcome outcome
        = awaitTask(service.verifyArrival(kShift, kDepotLatitude, kDepotLongitude, 10));
    EXPECT_EQ(outcome.status, ArrivalVerificationStatus::checkedIn);
    ASSERT_TRUE(outcome.attendance.has_value());
    EXPECT_EQ(outcome.attendance->shiftId, kShift);
    EXPECT_EQ(outcome.distanceMetres, 0.0);
}

TEST_F(AttendanceServiceTest, ManualCheckOutSendsTheSelectionAndNoPosition)
{
    // The shift has to be checked in before it can be checked out; the log is then emptied so that
    // it holds the check-out alone.
    awaitTask(checkIn(northOfDepot(0, 5), depot));
    backend().clearRequestLog();
    // Nine hours after 07:55 is 16:55, 55 minutes past the scheduled end, and the check-out comes
    // back with overtime pending.
    platform::Clock::setFixedNow(kNow.addSeconds(9 * 3600));
    const LateClockOutReasonSelection selection{QStringLiteral("other"), QStringLiteral("Other"),
                                                QStringLiteral("Waited for the tow truck")};
    const AttendanceRecord record = awaitTask(service.manualCheckOut(shift, selection));
    const Json sent = sentOnceTo(QStringLiteral("manual_check_out"));
    EXPECT_TRUE(sent["p_latitude"].is_null() && sent["p_longitude"].is_null()
                && sent["p_accuracy_metres"].is_null());
    // The selection is split over three parameters: its label goes out as the manual reason, its
    // key and its free text separately.
    EXPECT_EQ(sent["p_manual_reason"], "Other");
    EXPECT_EQ(sent["p_reason_key"], "other");
    EXPECT_EQ(sent["p_reason_details"], "Waited for the tow truck");
    EXPECT_EQ(record.overtimeStatus, OvertimeStatus::pending);
}

TEST_F(AttendanceServiceTest, ClockOutAndAdjustmentGuardsSendNothing)
{
    company.attendanceEnabled = false;
    EXPECT_EQ(
        attendanceFailureOf(service.geofenceClockOut(kNow, company, northOfDepot(0, 5), shift)),
        "Attendance is not enabled.");
    AttendanceRecord record;
    record.id = record.shiftId = kShift;
    // A reason made of blanks counts as no reason. The text is tested that way but not trimmed
    // when sent, as the office adjustment test shows.
    EXPECT_EQ(attendanceFailureOf(service.officeAdjust(record, std::nullopt, kNow, AppUser(),
                                                       QStringLiteral("   "))),
              "An adjustment reason is required.");
    // The log is not cleared between the two refusals, so one check covers both.
    EXPECT_TRUE(nothingSent());
    // Throws from the call itself, so there is no task to await and the failure helper is not
    // used.
    EXPECT_THROW(AttendanceService::automaticCheckIn(), platform::StateError);
}

TEST_F(AttendanceServiceTest, ServerRefusalsArriveAsAttendanceExceptions)
{
    signInAs(UserRole::driver, ben);
    // The fix at the depot's centre passes the local guards, so the refusal comes from the
    // backend, which answers the signed-in driver as if the shift did not exist. It still reaches
    // the caller as an attendance exception.
    EXPECT_EQ(attendanceFailureOf(checkIn(northOfDepot(0, 5), depot)), "Shift not found.");
    EXPECT_EQ(attendanceFailureOf(service.recordLateClockInReason(kShift, "Traffic")),
              "Shift not found.");
}

TEST_F(AttendanceServiceTest, TheOfficeAdjustsARecordWithTheReasonAsGiven)
{
    signInAs(UserRole::office, office);
    AttendanceRecord record;
    // The record passed in needs no more than its ids here; the new times are separate arguments.
    record.id = record.shiftId = kShift;
    const AttendanceRecord adjusted = awaitTask(service.officeAdjust(
        record, DateTime::utc(2026, 12, 15, 8), DateTime::utc(2026, 12, 15, 16, 10), AppUser(),
        QStringLiteral(" Clocked from the office ")));
    EXPECT_EQ(sentOnceTo(QStringLiteral("office_adjust_attendance"))["p_reason"],
              " Clocked from the office ");
    EXPECT_EQ(adjusted.status, AttendanceStatus::manuallyAdjusted);
    EXPECT_EQ(adjusted.actualEnd, DateTime::utc(2026, 12, 15, 16, 10));
    // After the adjustment exactly one record is stored for the shift.
    EXPECT_EQ(awaitTask(service.getAttendanceForShiftIds({kShift})).size(), 1);
}

// Both ends of the window belong to it: 07:30 and 16:00 are open, 07:29 and 16:01 are not.
TEST(DepotClockWindows, ClockInIsOpenFromTheEarlyMinutesToTheLateMinutesOrTheShiftEnd)
{
    Company company;
    company.earlyArrivalWindowMinutes = 30;
    Depot depot;
    Shift shift;
    shift.scheduledStart = DateTime::utc(2026, 12, 15, 8);
    shift.scheduledEnd = DateTime::utc(2026, 12, 15, 16);
    struct Case
    {
        const char *name;
        // Minutes before the scheduled start. When unset, the company's 30 apply; a depot value
        // replaces them, so 10 opens the window at 07:50 and 07:45 is refused.
        std::optional<int> early;
        // Minutes after the scheduled start, not the end: 15 closes the window at 08:15. When
        // unset, it stays open until the shift ends.
        std::optional<int> late;
        DateTime at;
        bool open;
    };
    const Case cases[] = {
        {"the workplace window opens it", std::nullopt, std::nullopt,
         DateTime::utc(2026, 12, 15, 7, 30), true},
        {"a minute before the workplace window", std::nullopt, std::nullopt,
         DateTime::utc(2026, 12, 15, 7, 29), false},
        {"the depot's early minutes win", 10, std::nullopt, DateTime::utc(2026, 12, 15, 7, 45),
         false},
        {"open until the scheduled end", std::nullopt, std::nullopt,
         DateTime::utc(2026, 12, 15, 16), true},
        {"closed after the scheduled end", std::nullopt, std::nullopt,
         DateTime::utc(2026, 12, 15, 16, 1), false},
        {"late minutes close it early", std::nullopt, 15, DateTime::utc(2026, 12, 15, 8, 15), true},
        {"a minute after the late minutes", std::nullopt, 15, DateTime::utc(2026, 12, 15, 8, 16),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        depot.clockInEarlyMinutes = c.early;
        depot.clockInLateMinutes = c.late;
        // The time is passed as local time here and as UTC in the next check. Both name the same
        // instant and must agree, whatever zone the tests run in.
        EXPECT_EQ(DepotClockWindows::canClockIn(company, depot, c.at.toLocal(), shift), c.open);
        // A rejection text exists exactly when clocking in is not allowed, so the two functions
        // have to change together.
        EXPECT_EQ(DepotClockWindows::clockInRejection(company, depot, c.at, shift).has_value(),
                  !c.open);
    }
    // With no early clock-out minutes set on the depot, clock-out opens 45 minutes before the
    // 16:00 end. The late clock-in minutes left over from the last case have no bearing on it.
    EXPECT_EQ(DepotClockWindows::clockOutOpensAt(depot, shift),
              DateTime::utc(2026, 12, 15, 15, 15));
}

} // namespace

} // namespace attendance_service_test
