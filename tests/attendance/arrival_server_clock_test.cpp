/*
 * Runs arrivals through the attendance service against a seeded backend with the process clock
 * fixed, then reads back the records, alerts and notices they leave. The fixed clock plays the
 * server's time, while the detection time passed in is only a claim that may or may not be kept.
 * Each test must set the clock before its calls, and teardown resets it because the whole process
 * shares it.
 */
#include <gtest/gtest.h>

#include "attendance/attendance_service.h"
#include "attendance/seeded_shift_fixture.h"
#include "backend/repository_factory.h"
#include "comms/alert.h"
#include "comms/alert_repository.h"
#include "platform/time/clock.h"

namespace arrival_server_clock_test {

namespace {

using attendancetest::SeededYard;
using platform::DateTime;
using testsupport::awaitTask;

const QString kClockDepot = QStringLiteral("5e000000-0000-4000-8000-0000000000c1");
const QString kClockShift = QStringLiteral("7a000000-0000-4000-8000-0000000000c1");
// Built from the two ids above, so it has to stay below them: globals in one source file are
// initialised in the order they are written.
const SeededYard kClockYard{kClockDepot, kClockShift};

DateTime at(int hour, int minute)
{
    return DateTime::utc(2026, 12, 15, hour, minute);
}

// Amy's 08:00 shift at a yard with 10 minutes' grace; the backend's clock is the process clock
// the case sets, and the phone reports what detection time it likes.
class ArrivalServerClockTest : public attendancetest::SeededShiftFixture
{
protected:
    void SetUp() override
    {
        SeededShiftFixture::SetUp();
        seedYard(kClockYard);
    }

    void TearDown() override
    {
        platform::Clock::reset();
        SeededShiftFixture::TearDown();
    }
};

TEST_F(ArrivalServerClockTest, LatenessIsJudgedByTheServersClockAndAPlausibleDetectionIsKept)
{
    struct Case
    {
        const char *name;
        DateTime serverNow;
        std::optional<DateTime> detectedAt;
        ArrivalVerificationStatus status;
        const char *attendance; // the record's status, when one is made
        std::optional<DateTime> actualStart;
    };
    // A claim shortly before the call is kept: 08:04 for a call at 08:05. A claim of 07:58 at
    // 08:20 is 22 minutes old, and one of 08:30 at 08:05 lies ahead, so both give way to the
    // server's time. The status follows the 10 minutes' grace, so a call at 08:05 is arrived and
    // one at 08:12 is late.
    const Case cases[] = {
        {"a late arrival that claims an early detection is late, at the server's time", at(8, 20),
         at(7, 58), ArrivalVerificationStatus::checkedIn, "late", at(8, 20)},
        {"a detection a minute before the call is the arrival time", at(8, 5), at(8, 4),
         ArrivalVerificationStatus::checkedIn, "arrived", at(8, 4)},
        {"a detection after the call is not believed", at(8, 5), at(8, 30),
         ArrivalVerificationStatus::checkedIn, "arrived", at(8, 5)},
        {"a late call is late though its claimed detection was within the grace", at(8, 12),
         at(8, 11), ArrivalVerificationStatus::checkedIn, "late", at(8, 11)},
        {"no detection time is the server's time", at(7, 45), std::nullopt,
         ArrivalVerificationStatus::checkedIn, "arrived", at(7, 45)},
        {"a call before the window opens is not eligible whatever it claims", at(6, 0), at(7, 50),
         ArrivalVerificationStatus::notEligible, nullptr, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a shift with no arrival yet; a record left by the case before would
        // affect the outcome and the row count.
        backend().clearTable(QStringLiteral("attendance"));
        platform::Clock::setFixedNow(c.serverNow);
        const ArrivalVerificationOutcome outcome = awaitTask(AttendanceService().verifyArrival(
            kClockShift, kClockYard.latitude, kClockYard.longitude, 10, c.detectedAt));
        EXPECT_EQ(outcome.status, c.status) << outcome.message.toStdString();
        const QList<Json> rows = backend().rows(QStringLiteral("attendance"));
        if (!c.attendance) {
            EXPECT_TRUE(rows.isEmpty());
            continue;
        }
        // Has to stop the test when no row was made, since front() on an empty list is undefined.
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(platform::json::stringAt(rows.front(), "status"), c.attendance);
        EXPECT_EQ(DateTime::parseIso8601(platform::json::stringAt(rows.front(), "actual_start")),
                  c.actualStart);
    }
}

TEST_F(ArrivalServerClockTest, ALateArrivalRaisesOneDriverLateAlertForTheOffice)
{
    platform::Clock::setFixedNow(at(8, 25));
    // The same arrival is reported twice, and the second call must not add another alert. The
    // claim of 08:00 does not hide a call made 25 minutes after the start.
    for (int attempt = 0; attempt < 2; ++attempt)
        awaitTask(AttendanceService().verifyArrival(kClockShift, kClockYard.latitude,
                                                    kClockYard.longitude, 10, at(8, 0)));

    signInAs(UserRole::office, office);
    const QList<Alert> alerts
        = awaitTask(RepositoryFactory::alert(CompanyScope())->getOpenAlerts());
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.front().type, AlertType::driverLate);
    EXPECT_EQ(alerts.front().shiftId, kClockShift);
}

TEST_F(ArrivalServerClockTest, TheInboxTellsOfACheckInAndAsksOnceForAnArrivalItCouldNotVerify)
{
    // Reads the table afresh on each call, so the same filter serves before and after the
    // check-in.
    const auto notices = [this](const char *type) {
        QStringList messages;
        for (const Json &row : backend().rows(QStringLiteral("driver_notifications"))) {
            if (platform::json::stringAt(row, "type") == QLatin1String(type)
                && platform::json::stringAt(row, "shift_id") == kClockShift)
                messages.append(platform::json::stringAt(row, "message"));
        }
        return messages;
    };
    platform::Clock::setFixedNow(at(7, 55));
    // Two region events from a kilometre away: the arrival cannot be verified.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // An offset of 0.01 degrees of latitude is about 1,110 metres. Both attempts are refused,
        // yet the driver must be asked to check in manually only once.
        const ArrivalVerificationOutcome away = awaitTask(AttendanceService().verifyArrival(
            kClockShift, kClockYard.latitude + 0.01, kClockYard.longitude, 10, at(7, 55)));
        EXPECT_EQ(away.status, ArrivalVerificationStatus::outsideGeofence);
    }
    EXPECT_EQ(notices("attendanceManualRequired").size(), 1);
    EXPECT_TRUE(notices("attendanceCheckedIn").isEmpty());

    // Comes after the failed attempts on purpose: they must not block a later check-in from the
    // right place.
    awaitTask(AttendanceService().verifyArrival(kClockShift, kClockYard.latitude,
                                                kClockYard.longitude, 10, at(7, 55)));
    // In company time: London is on GMT in December.
    EXPECT_EQ(
        notices("attendanceCheckedIn"),
        QStringList{QStringLiteral("You were checked in at %1 at 07:55.").arg(kClockYard.name)});
}

} // namespace

} // namespace arrival_server_clock_test
