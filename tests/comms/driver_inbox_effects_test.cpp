/*
 * Checks which notifications land in a driver's inbox after office actions and after a reminder
 * check, and how they are worded. A test performs the action through the app's services and
 * repositories, then inboxOf() reads the inbox as the driver and reduces it to type and message
 * for comparison. App and backend share one fixed clock, which aMinuteLater() moves forward
 * between steps so that the order of the notices is certain. Expected lists are complete, so an
 * extra or missing notice fails the test as surely as a wrong text.
 */
#include <gtest/gtest.h>

#include "backend/repository_factory.h"
#include "comms/driver_notification.h"
#include "comms/driver_notification_repository.h"
#include "comms/office_broadcast_repository.h"
#include "fleet/driver_vehicle_job_repository.h"
#include "platform/time/clock.h"
#include "rota/rota_service.h"
#include "rota/shift_service.h"
#include "support/backend/signed_in_backend_fixture.h"

namespace driver_inbox_effects_test {

namespace {

using platform::DateTime;
using testsupport::awaitTask;
using testsupport::kCompany;

// Fixed ids let the tests refer to the seeded rows directly instead of reading generated ids back.
const QString kInboxDepot = QStringLiteral("4e000000-0000-4000-8000-000000000001");
const QString kInboxVan = QStringLiteral("4e000000-0000-4000-8000-000000000002");
// The week of Monday 16 June 2025 is out; the next one is still a draft.
const QString kPublishedWeek = QStringLiteral("4e000000-0000-4000-8000-0000000000a1");
const QString kDraftWeek = QStringLiteral("4e000000-0000-4000-8000-0000000000a2");

using Type = DriverNotificationType;

// The part of a notification the tests compare. Ids and times are left out, so equality means the
// same type and the same text.
struct Notice
{
    Type type;
    QString message;
    bool operator==(const Notice &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Notice. Without it a failed comparison would not show the messages in readable form.
void PrintTo(const Notice &notice, std::ostream *out)
{
    *out << int(notice.type) << ": " << notice.message.toStdString();
}

// Alpha Haulage on London time in June (an hour ahead of UTC), with a depot, a van and two rota
// weeks; the office (Olive) works and the drivers read their inboxes through the app's own
// repositories.
class DriverInboxEffectsTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        // The clock is fixed before the base class sets up, so that whatever is seeded or signed
        // in there already sees this time. It is 09:00 in London.
        platform::Clock::setFixedNow(DateTime::utc(2025, 6, 17, 8));
        SignedInBackendFixture::SetUp();
    }

    void TearDown() override
    {
        SignedInBackendFixture::TearDown();
        // Reset only after the backend is torn down, as the clock is process-wide and would
        // otherwise stay fixed for later tests.
        platform::Clock::reset();
    }

    void configure(localbackend::LocalBackendOptions &options) override
    {
        SignedInBackendFixture::configure(options);
        // The backend asks the app's clock on each call instead of keeping a copy, so moving the
        // fixed time moves both sides together.
        options.clock = [] { return platform::Clock::nowUtc().toQDateTime(); };
    }

    void seedWorkplace() override
    {
        seed(QStringLiteral("depots"),
             Json{{"id", kInboxDepot}, {"company_id", kCompany}, {"name", "North yard"}});
        seed(QStringLiteral("vehicles"),
             Json{{"id", kInboxVan}, {"company_id", kCompany}, {"registration", "AB12 CDE"}});
        seed(QStringLiteral("rota_weeks"),
             Json::array({Json{{"id", kPublishedWeek},
                               {"company_id", kCompany},
                               {"week_start_date", "2025-06-16"},
                               {"published", true}},
                          Json{{"id", kDraftWeek},
                               {"company_id", kCompany},
                               {"week_start_date", "2025-06-23"},
                               {"published", false}}}));
    }

    // The driver's inbox, newest first, as their app reads it; the office is signed in again
    // afterwards.
    QList<Notice> inboxOf(const QString &driverId)
    {
        // Reading needs the driver's own sign-in. Switching back to the office afterwards means a
        // test can go on with office actions, but also that a test acting as a driver must sign in
        // again after calling this.
        signInAs(UserRole::driver, driverId);
        const QList<DriverNotification> read
            = awaitTask(RepositoryFactory::driverNotification(CompanyScope())
                            ->getNotifications(driverId, 50, false));
        signInAs(UserRole::office, office);
        QList<Notice> notices;
        for (const DriverNotification &notification : read)
            notices.append({notification.type, notification.message});
        return notices;
    }

    // Each step of a case a minute after the last, so the inbox's newest-first order is theirs.
    void aMinuteLater()
    {
        m_now = m_now.addMinutes(1);
        platform::Clock::setFixedNow(m_now);
    }

    // The week id is taken as given and not derived from the dates, so the caller must pass the
    // week that contains the start.
    Shift amysShift(DateTime start, DateTime end, const QString &week)
    {
        Shift shift;
        shift.companyId = kCompany;
        shift.driverId = amy;
        shift.driverNameSnapshot = QStringLiteral("Amy Driver");
        shift.depotId = kInboxDepot;
        shift.depotNameSnapshot = QStringLiteral("North yard");
        shift.scheduledStart = start;
        shift.scheduledEnd = end;
        shift.rotaWeekId = week;
        return shift;
    }

    ShiftService shifts;

private:
    // Must equal the time fixed in SetUp(), because aMinuteLater() counts from here and not from
    // the clock's current value.
    DateTime m_now = DateTime::utc(2025, 6, 17, 8);
};

TEST_F(DriverInboxEffectsTest, ABroadcastReachesTheInboxOfEveryActiveDriverOnce)
{
    const QString message = QStringLiteral("Yard gate closes at <b>4pm</b> today");
    const auto broadcasts = RepositoryFactory::officeBroadcast();
    const OfficeBroadcastResult sent
        = awaitTask(broadcasts->sendBroadcast(kCompany, QStringLiteral("key-1"), message));
    // The same key a second time is answered as a replay. The one-entry inboxes below show that it
    // delivered nothing more, and that the markup in the message arrives unchanged as plain
    // characters.
    const OfficeBroadcastResult replay
        = awaitTask(broadcasts->sendBroadcast(kCompany, QStringLiteral("key-1"), message));

    EXPECT_EQ(sent.recipientCount, 3);
    EXPECT_TRUE(replay.idempotentReplay);
    for (const QString &driver : {amy, ben, cal}) {
        SCOPED_TRACE(driver.toStdString());
        EXPECT_EQ(inboxOf(driver), (QList<Notice>{{Type::officeBroadcast, message}}));
    }
    EXPECT_TRUE(inboxOf(office).isEmpty());
}

TEST_F(DriverInboxEffectsTest, PublishingAWeekTellsEachDriverWithAShiftInItOnce)
{
    // Amy gets two shifts in the draft week, so one notice for her shows that it is sent per
    // driver and not per shift.
    for (int day : {23, 24})
        seed(QStringLiteral("shifts"),
             Json{{"company_id", kCompany},
                  {"driver_id", amy},
                  {"rota_week_id", kDraftWeek},
                  {"scheduled_start", DateTime::utc(2025, 6, day, 5).toUtcIsoString()},
                  {"scheduled_end", DateTime::utc(2025, 6, day, 13).toUtcIsoString()}});
    RotaService rota(CompanyClock::forTimezone(QStringLiteral("Europe/London")));

    // Any moment in the week selects it: Wednesday 25 June falls in the week beginning Monday 23
    // June. Publishing again must not add a second notice.
    awaitTask(rota.setPublished(DateTime::utc(2025, 6, 25, 12), true));
    awaitTask(rota.setPublished(DateTime::utc(2025, 6, 25, 12), true));

    EXPECT_EQ(inboxOf(amy),
              (QList<Notice>{{Type::rotaPublished,
                              "Your rota for the week beginning Mon 23/06/2025 is published."}}));
    EXPECT_TRUE(inboxOf(ben).isEmpty());
}

// Each step of one shift's life in a published week, told to the driver concerned in company
// time; what happens in a draft week waits for its publishing.
TEST_F(DriverInboxEffectsTest, TheOfficesChangesToAShiftReachItsDriverInCompanyTime)
{
    Shift shift = awaitTask(shifts.createShift(
        amysShift(DateTime::utc(2025, 6, 18, 5), DateTime::utc(2025, 6, 18, 13), kPublishedWeek)));
    // This shift lies in the draft week, so it must leave no trace in Amy's inbox below.
    awaitTask(shifts.createShift(
        amysShift(DateTime::utc(2025, 6, 24, 5), DateTime::utc(2025, 6, 24, 13), kDraftWeek)));
    aMinuteLater();
    shift.scheduledStart = DateTime::utc(2025, 6, 18, 6, 30);
    // Each result is kept, so that the next edit starts from the shift as the service returned it.
    shift = awaitTask(shifts.updateShift(shift));
    aMinuteLater();
    // A change of notes alone tells the driver nothing, so no notice for this step appears in the
    // lists below.
    shift.notes = QStringLiteral("Bring hi-vis");
    shift = awaitTask(shifts.updateShift(shift));
    aMinuteLater();
    // Reassigning yields two notices: Amy's shift is cancelled, without a reason, and Ben is
    // assigned a new one. The later cancellation then reaches Ben alone.
    shift.driverId = ben;
    shift.driverNameSnapshot = QStringLiteral("Ben Driver");
    shift = awaitTask(shifts.updateShift(shift));
    aMinuteLater();
    awaitTask(shifts.cancelShift(shift.id, QStringLiteral("Customer <cancelled>")));

    // Times are stored in UTC and told in London time: 05:00 to 13:00 became 06:00 to 14:00, and
    // the start moved to 06:30 reads 07:30. The newest notice comes first, so the steps read from
    // bottom to top.
    EXPECT_EQ(inboxOf(amy),
              (QList<Notice>{
                  {Type::shiftCancelled,
                   "Your shift on Wed 18/06/2025 from 07:30 to 14:00 at North yard has been "
                   "cancelled."},
                  {Type::shiftChanged,
                   "Your shift is now on Wed 18/06/2025 from 07:30 to 14:00 at "
                   "North yard."},
                  {Type::shiftAssigned,
                   "You have a new shift on Wed 18/06/2025 from 06:00 to 14:00 "
                   "at North yard."},
              }));
    EXPECT_EQ(inboxOf(ben),
              (QList<Notice>{
                  {Type::shiftCancelled,
                   "Your shift on Wed 18/06/2025 from 07:30 to 14:00 at North yard has been "
                   "cancelled. Reason: Customer <cancelled>"},
                  {Type::shiftAssigned,
                   "You have a new shift on Wed 18/06/2025 from 07:30 to 14:00 "
                   "at North yard."},
              }));
}

TEST_F(DriverInboxEffectsTest, AConfirmedStandbyAndAnAssignedJobReachTheDriver)
{
    Shift standby
        = amysShift(DateTime::utc(2025, 6, 19, 5), DateTime::utc(2025, 6, 19, 13), kPublishedWeek);
    standby.kind = ShiftKind::standby;
    standby.standbyPeriod = StandbyPeriod::morning;
    // The helper fills in a depot, which this standby does not have. Its notices give the period,
    // "(morning)", in place of times and a depot.
    standby.depotId.reset();
    standby.depotNameSnapshot.reset();
    standby = awaitTask(shifts.createShift(standby));
    aMinuteLater();
    awaitTask(shifts.confirmStandby(standby));
    // The second confirmation uses the shift as read back after the first one, and must not
    // produce another notice.
    awaitTask(shifts.confirmStandby(awaitTask(shifts.getShiftById(standby.id)).value()));
    aMinuteLater();
    DriverVehicleJobAllocation job;
    job.driverId = amy;
    job.vehicleId = kInboxVan;
    job.kind = DriverVehicleJobKind::cleaning;
    // 15:00 UTC, shown to the driver as 16:00.
    job.dueAt = DateTime::utc(2025, 6, 19, 15);
    awaitTask(RepositoryFactory::driverVehicleJobs(CompanyScope())->allocateJob(job));

    EXPECT_EQ(
        inboxOf(amy),
        (QList<Notice>{
            {Type::driverJobAssigned, "You have a cleaning job on AB12 CDE. Due 19/06/2025 16:00."},
            {Type::standbyConfirmed, "Your standby on Thu 19/06/2025 (morning) is confirmed."},
            {Type::shiftAssigned, "You are on standby on Thu 19/06/2025 (morning)."},
        }));
}

TEST_F(DriverInboxEffectsTest, AShiftReminderGivesTheStartOnTheCompanysClock)
{
    // The driver has shift reminders switched on, and the shift seeded next starts at 09:00 UTC,
    // one hour after the fixed time.
    seed(QStringLiteral("driver_notification_preferences"),
         Json{{"user_id", amy}, {"company_id", kCompany}, {"notify_shift_reminders", true}});
    seed(QStringLiteral("shifts"),
         Json{{"company_id", kCompany},
              {"driver_id", amy},
              {"rota_week_id", kPublishedWeek},
              {"scheduled_start", DateTime::utc(2025, 6, 17, 9).toUtcIsoString()},
              {"scheduled_end", DateTime::utc(2025, 6, 17, 17).toUtcIsoString()}});
    // The reminder check takes no driver id, so it has to run while Amy is signed in.
    signInAs(UserRole::driver, amy);
    awaitTask(RepositoryFactory::driverNotification(CompanyScope())->evaluateMyShiftReminders());

    // The start of 09:00 UTC must read 10:00, the London time.
    EXPECT_EQ(
        inboxOf(amy),
        (QList<Notice>{{Type::shiftReminder, "Your shift starts at 10:00 on Tue 17/06/2025."}}));
}

} // namespace

} // namespace driver_inbox_effects_test
