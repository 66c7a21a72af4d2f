#include "rota/shift_service.h"

#include <QSet>
#include <gtest/gtest.h>

#include "backend/demo_mode.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/expect_error.h"
#include "time/company_clock.h"
#include "workplace/company.h"

namespace shift_service_test {

namespace {

using platform::DateTime;
using testsupport::awaitTask;
using testsupport::kCompany;

// Wednesday 5 March 2025, 10:00 in London (GMT until 30 March).
const DateTime kNow = DateTime::utc(2025, 3, 5, 10);

// Built on first use and then shared by the helpers and the fake repository, so that dates,
// Mondays and instants are worked out by the same rules.
const CompanyClock &london()
{
    static const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    return clock;
}

// Turns a London wall-clock time in 2025 into an instant; the year is fixed. Before 30 March it
// equals UTC, so at(3, 5, 10) is kNow.
DateTime at(int month, int day, int hour, int minute = 0)
{
    return london().combineLocal(QDate(2025, month, day), hour, minute).instant();
}

// Rota weeks without the backend: published exactly when their Monday is listed.
class ListedRotaWeeks final : public RotaWeekRepository
{
public:
    explicit ListedRotaWeeks(QSet<QString> publishedMondays)
        : m_published(std::move(publishedMondays))
    { }

    // Logs the question before deciding whether to fail, so failed look-ups show up in asked as
    // well. The key is the London date of the instant given, without going back to its Monday, so
    // a week is found only when the caller passes an instant on the Monday itself. A week that is
    // not listed comes back as an unpublished week and not as an empty result.
    QCoro::Task<std::optional<RotaWeek>> getRotaWeek(DateTime weekInstant) override
    {
        const QString key = london().dateKey(weekInstant);
        asked.append(key);
        if (failing.contains(key))
            throw platform::StateError("The rota week is unavailable.");
        RotaWeek week;
        week.published = m_published.contains(key);
        co_return week;
    }
    // Fails as a whole when any week it spans is failing.
    QCoro::Task<QList<RotaWeek>> getRotaWeeksBetween(DateTime first, DateTime last) override
    {
        // Both ends are moved back to their Mondays. The keys are ISO dates, year first and
        // zero-padded, so comparing them as text below gives the same answer as comparing dates.
        const QString from = london().dateKey(london().mondayOfWeek(first));
        const QString to = london().dateKey(london().mondayOfWeek(last));
        spans.append(from + QStringLiteral("..") + to);
        for (const QString &key : std::as_const(failing)) {
            if (key >= from && key <= to)
                throw platform::StateError("The rota weeks are unavailable.");
        }
        // Holds published weeks alone: a week missing from the list has to be taken as
        // unpublished. A QSet has no fixed order, so callers cannot count on the weeks being
        // sorted.
        QList<RotaWeek> weeks;
        for (const QString &key : std::as_const(m_published)) {
            if (key >= from && key <= to) {
                const QDate monday = QDate::fromString(key, Qt::ISODate);
                RotaWeek week;
                week.weekStartDate = DateTime::utc(monday.year(), monday.month(), monday.day());
                week.published = true;
                weeks.append(week);
            }
        }
        co_return weeks;
    }
    // With no co_return or co_await in their bodies, these three are ordinary functions and throw
    // at the call itself, before there is a task to await.
    QCoro::Task<RotaWeek> getOrCreateRotaWeek(DateTime) override { throw unused(); }
    QCoro::Task<RotaWeek> setPublished(bool, DateTime) override { throw unused(); }
    QCoro::Task<int> republish(DateTime) override { throw unused(); }

    // Monday keys from the one-week look-ups in call order, with repeats kept, so a test can see a
    // week being asked for twice.
    QStringList asked;
    QStringList spans;
    // Monday keys whose look-up should throw. Tests fill it before calling the service.
    QSet<QString> failing;

private:
    static platform::StateError unused() { return platform::StateError("not used here"); }
    QSet<QString> m_published;
};

// One call of the mutation hook. The previous version is empty when the shift has just been
// created.
struct Mutation
{
    Shift saved;
    std::optional<Shift> previous;
};

class ShiftServiceTest : public testsupport::SignedInBackendFixture
{
protected:
    // The override replaces the base set-up, so it has to call it by name to get the backend and
    // the session. The clock comes after that, and tests are free to move it later.
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        platform::Clock::setFixedNow(kNow);
    }

    // Inserts the row directly, bypassing the service, so the mutation hook does not fire and no
    // time check applies. Keys in extra override the defaults, for example a cancelled status.
    // Left out, extra is a JSON null, which the is_object test skips. Returns the id of the stored
    // row.
    QString seedShift(const QString &driver, DateTime start, DateTime end, Json extra = {})
    {
        Json row{{"company_id", kCompany},
                 {"driver_id", driver},
                 {"driver_name_snapshot", "Driver"},
                 {"scheduled_start", start.toUtcIsoString()},
                 {"scheduled_end", end.toUtcIsoString()}};
        if (extra.is_object())
            row.update(extra);
        return platform::json::stringAt(seed(QStringLiteral("shifts"), row).front(), "id");
    }

    // Builds a service that does not enforce driver visibility and records its hook calls. The
    // hook captures the fixture, so the service must not outlive the test. Its parameters are
    // taken by value, which lets the coroutine own them and move them into the list.
    ShiftService officeService()
    {
        ShiftServiceOptions options;
        options.clock = london();
        options.onShiftMutation
            = [this](Shift saved, std::optional<Shift> previous) -> QCoro::Task<> {
            mutations.append({std::move(saved), std::move(previous)});
            co_return;
        };
        return ShiftService(std::move(options));
    }

    // Builds a service that enforces the visibility rules. The weeks may be null when a test looks
    // at the horizon alone and reads no shifts.
    ShiftService driverService(std::optional<int> days, std::shared_ptr<ListedRotaWeeks> weeks)
    {
        ShiftServiceOptions options;
        options.clock = london();
        options.rotaWeekRepository = std::move(weeks);
        options.driverRotaVisibilityDays = days;
        options.enforceDriverVisibility = true;
        return ShiftService(std::move(options));
    }

    // Reduces shifts to their start instants in list order, so one comparison checks which shifts
    // came back, how many and in what order.
    static QList<DateTime> startsOf(const QList<Shift> &shifts)
    {
        QList<DateTime> starts;
        for (const Shift &shift : shifts)
            starts.append(shift.scheduledStart);
        return starts;
    }

    // Counts anything other than a GET as a write. It looks at the whole request log, so earlier
    // requests have to be cleared before the step under test.
    bool nothingWritten()
    {
        for (const localbackend::LoggedRequest &request : backend().requestLog()) {
            if (request.method != QByteArrayLiteral("GET"))
                return false;
        }
        return true;
    }

    QList<Mutation> mutations;
};

TEST_F(ShiftServiceTest, TheHorizonIsClampedToOneThroughThreeHundredSixtyFiveDays)
{
    struct Case
    {
        const char *name;
        std::optional<int> stored;
        int effective;
    };
    // An absent, zero or negative horizon falls back to 14 days and not to the lower limit of 1.
    // Only a value that is too large is cut to the nearest limit: 400 becomes 365.
    const Case cases[] = {
        {"none", std::nullopt, 14}, {"zero", 0, 14},      {"negative", -3, 14}, {"one", 1, 1},
        {"400", 400, 365},          {"in range", 28, 28},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ShiftService service = driverService(c.stored, nullptr);
        EXPECT_EQ(service.driverRotaVisibilityDays(), c.effective);
    }
}

TEST_F(ShiftServiceTest, DriversSeeTheirShiftsUpToTheLastVisibleDayOfPublishedWeeks)
{
    struct Case
    {
        const char *name;
        std::optional<int> stored;
        int lastVisibleDay; // days after today
    };
    const Case cases[] = {
        {"no horizon stored shows 14 days", std::nullopt, 14},
        {"0 behaves as 14", 0, 14},
        {"1 shows today and tomorrow", 1, 1},
        {"400 behaves as 365", 400, 365},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one backend, so shifts left by the previous case would otherwise appear
        // in this one.
        backend().clearTable(QStringLiteral("shifts"));
        const QDate today(2025, 3, 5);
        QSet<QString> mondays;
        // Places a shift today, on the last visible day and on the day after. With a horizon of 1
        // that is 5, 6 and 7 March, and the one on the 7th must be hidden.
        for (const int offset : {0, c.lastVisibleDay, c.lastVisibleDay + 1}) {
            const DateTime start = london().combineLocal(today.addDays(offset), 23, 30).instant();
            // Four hours from 23:30 runs to 03:30 on the next day. The shift on the last visible
            // day therefore ends beyond the horizon and is still shown, which means the start
            // decides.
            seedShift(amy, start, start.addSeconds(4 * 3600));
            // The weeks of the three shifts are published, including that of the hidden one, so
            // the horizon is the sole reason for it to be missing.
            mondays.insert(london().dateKey(london().mondayOfWeek(start)));
        }
        ShiftService service = driverService(c.stored, std::make_shared<ListedRotaWeeks>(mondays));
        // The requested range reaches well past the furthest shift, 366 days ahead in the last
        // case, so the range itself does not cut anything off.
        const QList<Shift> shown = awaitTask(
            service.getDriverShiftsInRange(amy, at(3, 1, 0), DateTime::utc(2027, 1, 1)));
        EXPECT_EQ(startsOf(shown),
                  (QList<DateTime>{
                      london().combineLocal(today, 23, 30).instant(),
                      london().combineLocal(today.addDays(c.lastVisibleDay), 23, 30).instant()}));
    }
}

TEST_F(ShiftServiceTest, UnpublishedWeeksAreHiddenFromDriversButNotFromTheOffice)
{
    const QString thisWeek = seedShift(amy, at(3, 6, 8), at(3, 6, 16));
    seedShift(amy, at(3, 11, 8), at(3, 11, 16));
    seedShift(amy, at(3, 12, 8), at(3, 12, 16), Json{{"status", "cancelled"}});
    auto weeks = std::make_shared<ListedRotaWeeks>(QSet<QString>{"2025-03-03"});
    ShiftService driver = driverService(std::nullopt, weeks);

    const QList<Shift> shown = awaitTask(driver.getUpcomingShiftsForDriver(amy));
    EXPECT_EQ(startsOf(shown), QList<DateTime>{at(3, 6, 8)});
    EXPECT_EQ(weeks->asked, (QStringList{"2025-03-03", "2025-03-10"}))
        << "each week once, in first-seen order, cancelled shifts not looked up";
    EXPECT_TRUE(awaitTask(driver.getDriverShiftById(thisWeek)).has_value());

    // The office sees the shift in the unpublished week and the cancelled one too, hence three.
    // The service is a temporary here, which is fine because it lives until the end of the full
    // expression, after the task has been awaited.
    const QList<Shift> office
        = awaitTask(officeService().getShiftsInRange(at(3, 3, 0), at(3, 17, 0)));
    EXPECT_EQ(office.size(), 3);
}

TEST_F(ShiftServiceTest, TodayAndUpcomingAreReadTogetherEachWeekOnceAndFailApart)
{
    // The method under test takes no driver id and uses the signed-in user, so the shifts have to
    // belong to that user and not to amy.
    const QString driver = session.user->id;
    seedShift(driver, at(3, 5, 12), at(3, 5, 18)); // today, in the week of 3 March
    seedShift(driver, at(3, 6, 8), at(3, 6, 16)); // this week
    seedShift(driver, at(3, 11, 8), at(3, 11, 16)); // the week of 10 March
    seedShift(driver, at(3, 7, 8), at(3, 7, 16), Json{{"status", "cancelled"}});
    struct Case
    {
        const char *name;
        QSet<QString> failing;
        bool raises;
        // Empty means the upcoming list could not be worked out, which differs from a list with no
        // shifts. Today's list can still be good in that case.
        std::optional<QList<DateTime>> upcoming;
        // Weeks asked for one by one, after the span read beside the shifts failed.
        QStringList askedAlone;
    };
    const QStringList both{"2025-03-03", "2025-03-10"};
    // Today needs just the week of 3 March, while upcoming needs 10 March as well. If 10 March
    // fails, the span read fails as a whole, the two weeks are asked for singly, today survives
    // and upcoming is empty. If 3 March fails, the call throws. In the first case the noon shift
    // is in both lists, since it starts after 10:00.
    const Case cases[] = {
        {"every week answers", {}, false, QList<DateTime>{at(3, 5, 12), at(3, 6, 8)}, {}},
        {"a week only the upcoming need fails", {"2025-03-10"}, false, std::nullopt, both},
        {"a week today needs fails", {"2025-03-03"}, true, std::nullopt, both},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto weeks = std::make_shared<ListedRotaWeeks>(QSet<QString>{"2025-03-03"});
        weeks->failing = c.failing;
        ShiftService service = driverService(std::nullopt, weeks);
        if (c.raises) {
            // The expected text is the one from the single-week look-up, not the span's "weeks are
            // unavailable". This shows that the error which reaches the caller comes from the
            // second attempt.
            testsupport::expectStateError(
                [&] { (void)awaitTask(service.getTodayAndUpcomingShiftsForCurrentDriver()); },
                "The rota week is unavailable.");
        } else {
            const DriverShiftOutlook outlook
                = awaitTask(service.getTodayAndUpcomingShiftsForCurrentDriver());
            EXPECT_EQ(startsOf(outlook.today), QList<DateTime>{at(3, 5, 12)});
            ASSERT_EQ(outlook.upcoming.has_value(), c.upcoming.has_value());
            if (outlook.upcoming) {
                EXPECT_EQ(startsOf(*outlook.upcoming), *c.upcoming);
            }
        }
        // Two days before Wednesday 5 March is Monday 3 March, and 14 days after it is 19 March,
        // whose Monday is the 17th. The span is read once even when it fails.
        EXPECT_EQ(weeks->spans, QStringList{"2025-03-03..2025-03-17"})
            << "the weeks from two days back to the horizon's end, in one read";
        // Sorted before comparing, so the test does not depend on which week is asked for first. A
        // repeated week would still show up as an extra entry.
        QStringList asked = weeks->asked;
        asked.sort();
        EXPECT_EQ(asked, c.askedAlone) << "the week both lists need is asked for once";
    }
}

TEST_F(ShiftServiceTest, ADriverServiceReadsTheWorkplacesPublishedWeeks)
{
    const QString nextWeek = seedShift(amy, at(3, 11, 8), at(3, 11, 16));
    Company company;
    company.id = kCompany;
    company.timezone = QStringLiteral("Europe/London");
    company.driverRotaVisibilityDays = 14;
    ShiftService driver = ShiftService::forDriver(company);
    EXPECT_FALSE(awaitTask(driver.getDriverShiftById(nextWeek)).has_value())
        << "no rota week row: not published";

    // The same service object is used before and after this row is added. It must therefore look
    // the week up again and not hold on to its earlier answer.
    seed(QStringLiteral("rota_weeks"),
         Json{{"company_id", kCompany}, {"week_start_date", "2025-03-10"}, {"published", true}});
    EXPECT_TRUE(awaitTask(driver.getDriverShiftById(nextWeek)).has_value());
}

TEST_F(ShiftServiceTest, TheOutlookBringsItsShiftsAttendanceAndTheStoredWeeksPublication)
{
    const QString driver = session.user->id;
    const QString today = seedShift(driver, at(3, 5, 8), at(3, 5, 16));
    const QString later = seedShift(driver, at(3, 6, 8), at(3, 6, 16));
    seedShift(driver, at(3, 11, 8), at(3, 11, 16)); // an unpublished week
    seedShift(amy, at(3, 5, 9), at(3, 5, 17)); // another driver's
    // Gives an attendance row to the two shifts that should be shown. The scheduled times are the
    // same for both, since it is shift_id that ties a record to its shift.
    for (const QString &shift : {today, later}) {
        seed(QStringLiteral("attendance"),
             Json{{"shift_id", shift},
                  {"company_id", kCompany},
                  {"driver_id", driver},
                  {"scheduled_start", at(3, 5, 8).toUtcIsoString()},
                  {"scheduled_end", at(3, 5, 16).toUtcIsoString()},
                  {"actual_start", at(3, 5, 8, 2).toUtcIsoString()}});
    }
    seed(QStringLiteral("rota_weeks"),
         Json{{"company_id", kCompany}, {"week_start_date", "2025-03-03"}, {"published", true}});
    // Here the week has a row that says unpublished, whereas the test above covers a week with no
    // row. Both must hide the shift.
    seed(QStringLiteral("rota_weeks"),
         Json{{"company_id", kCompany}, {"week_start_date", "2025-03-10"}, {"published", false}});
    Company company;
    company.id = kCompany;
    company.timezone = QStringLiteral("Europe/London");
    company.driverRotaVisibilityDays = 14;

    const DriverShiftOutlook outlook
        = awaitTask(ShiftService::forDriver(company).getTodayAndUpcomingShiftsForCurrentDriver());
    EXPECT_EQ(startsOf(outlook.today), QList<DateTime>{at(3, 5, 8)});
    ASSERT_TRUE(outlook.upcoming.has_value());
    EXPECT_EQ(startsOf(*outlook.upcoming), QList<DateTime>{at(3, 6, 8)});
    QStringList recorded;
    for (const AttendanceRecord &record : outlook.attendance)
        recorded.append(record.shiftId);
    EXPECT_EQ(recorded, (QStringList{today, later}));
    // Asserted and not merely expected, because front() on an empty list below would be undefined.
    ASSERT_FALSE(outlook.attendance.isEmpty());
    ASSERT_TRUE(outlook.attendance.front().actualStart.has_value());
    EXPECT_EQ(*outlook.attendance.front().actualStart, at(3, 5, 8, 2));
}

// A shift belongs to today if it overlaps the day from midnight to midnight in London, wherever it
// starts. The night shift from 4 March 23:00 counts, but the one ending at 00:00 on 5 March does
// not, as it merely touches the day's first instant.
TEST_F(ShiftServiceTest, TodaysShiftsAreThoseOverlappingTheCompanyDay)
{
    seedShift(amy, at(3, 4, 23), at(3, 5, 7)); // overnight into today
    seedShift(amy, at(3, 5, 20), at(3, 6, 4)); // overnight out of today
    seedShift(amy, at(3, 3, 21), at(3, 4, 5)); // ended yesterday
    seedShift(amy, at(3, 6, 7), at(3, 6, 15)); // tomorrow
    seedShift(amy, at(3, 4, 23, 59), at(3, 5, 0)); // ends at today's first instant
    seedShift(ben, at(3, 5, 9), at(3, 5, 17));
    const QList<Shift> today = awaitTask(officeService().getTodayShiftsForDriver(amy));
    EXPECT_EQ(startsOf(today), (QList<DateTime>{at(3, 4, 23), at(3, 5, 20)}));
}

// The start has to lie in a window around now whose lower edge is included and upper edge is not.
// Exactly 3,600 seconds ago is in and 3,601 is out; 91,799 seconds ahead is in and 91,800, which
// is 25.5 hours, is out. The standby and the cancelled shift start inside the window and are left
// out for their kind and status.
TEST_F(ShiftServiceTest, GeofenceMonitoringWatchesWorkingShiftsStartingWithinTheNextDay)
{
    seedShift(amy, kNow.addSeconds(-3600), kNow.addSeconds(4 * 3600));
    seedShift(amy, kNow.addSeconds(-3601), kNow.addSeconds(4 * 3600));
    seedShift(amy, kNow.addSeconds(91'799), kNow.addSeconds(100'000));
    seedShift(amy, kNow.addSeconds(91'800), kNow.addSeconds(100'000));
    seedShift(amy, kNow.addSeconds(600), kNow.addSeconds(7200), Json{{"kind", "standby"}});
    seedShift(amy, kNow.addSeconds(900), kNow.addSeconds(7200), Json{{"status", "cancelled"}});
    const QList<Shift> watched = awaitTask(officeService().getShiftsForGeofenceMonitoring(amy));
    EXPECT_EQ(startsOf(watched),
              (QList<DateTime>{kNow.addSeconds(-3600), kNow.addSeconds(91'799)}));
}

// The range under test is 09:00 to 17:00. Shifts that end at 09:00 or start at 17:00 touch it
// without overlapping, so back-to-back shifts are allowed. Of the amy shifts that do overlap, the
// standby and the cancelled one are ignored, which leaves 16:00 to 18:00 with its shared hour.
TEST_F(ShiftServiceTest, OnlyLiveWorkingShiftsOfTheDriverThatReallyOverlapCollide)
{
    seedShift(amy, at(3, 10, 17), at(3, 10, 21)); // touches the end
    seedShift(amy, at(3, 10, 6), at(3, 10, 9)); // touches the start
    seedShift(amy, at(3, 10, 9), at(3, 10, 17), Json{{"kind", "standby"}});
    seedShift(amy, at(3, 10, 10), at(3, 10, 12), Json{{"status", "cancelled"}});
    seedShift(ben, at(3, 10, 10), at(3, 10, 12));
    const QString clash = seedShift(amy, at(3, 10, 16), at(3, 10, 18));
    ShiftService service = officeService();

    const QList<Shift> found
        = awaitTask(service.findOverlappingShiftsForDriver(amy, at(3, 10, 9), at(3, 10, 17)));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.front().id, clash);
    EXPECT_TRUE(
        awaitTask(service.findOverlappingShiftsForDriver(amy, at(3, 10, 9), at(3, 10, 17), clash))
            .isEmpty())
        << "the shift being edited does not collide with itself";
}

TEST_F(ShiftServiceTest, AnInvalidRangeIsRefusedBeforeAnythingIsSent)
{
    Shift shift;
    shift.driverId = amy;
    shift.scheduledStart = at(3, 10, 9);
    // An end equal to the start is the edge case: a shift of no length is refused just like one
    // that runs backwards.
    shift.scheduledEnd = shift.scheduledStart;
    ShiftService service = officeService();
    for (const bool update : {false, true}) {
        SCOPED_TRACE(update ? "update" : "create");
        try {
            awaitTask(update ? service.updateShift(shift) : service.createShift(shift));
            // Reached only if the call returns normally. An exception of another type is not
            // caught here and fails the test by itself.
            ADD_FAILURE() << "no failure";
        } catch (const platform::ArgumentError &error) {
            EXPECT_EQ(error.message(), "Shift end must be after the start time.");
        }
    }
    EXPECT_TRUE(nothingSent());
    // One minute is long enough. A default-constructed ShiftTimeValidation stands for times with
    // nothing wrong.
    EXPECT_EQ(ShiftService::validateTimes(at(3, 10, 9), at(3, 10, 9, 1)), ShiftTimeValidation{});
}

TEST_F(ShiftServiceTest, SavingsAreStampedWithTheWorkplaceAndTellTheNotificationHook)
{
    ShiftService service = officeService();
    Shift standby;
    // A company id other than the signed-in one. The saved shift must come back with kCompany, so
    // the service overwrites what the caller put in.
    standby.companyId = QStringLiteral("7c1d9e2f-3a4b-4d5c-8e6f-0a1b2c3d4e5f");
    standby.driverId = amy;
    standby.kind = ShiftKind::standby;
    standby.scheduledStart = at(3, 10, 9);
    standby.scheduledEnd = at(3, 10, 17);
    const Shift created = awaitTask(service.createShift(standby));
    EXPECT_EQ(created.companyId, kCompany);
    ASSERT_EQ(mutations.size(), 1);
    EXPECT_FALSE(mutations.front().previous.has_value());

    mutations.clear();
    Shift renamed = created;
    renamed.notes = QStringLiteral("Call before 8");
    const Shift stillStandby = awaitTask(service.updateShift(renamed));
    EXPECT_EQ(mutations.size(), 1) << "a standby that stays one is told once";

    mutations.clear();
    Shift working = stillStandby;
    working.kind = ShiftKind::timed;
    // The caller passes just the new version, so the service has to supply the earlier standby by
    // itself. The change of kind gives two hook calls, and it is the second that carries the
    // standby as previous and the timed shift as saved.
    awaitTask(service.updateShift(working));
    ASSERT_EQ(mutations.size(), 2) << "a standby turned working is told twice";
    ASSERT_TRUE(mutations[1].previous.has_value());
    EXPECT_EQ(mutations[1].previous->kind, ShiftKind::standby);
    EXPECT_EQ(mutations[1].saved.kind, ShiftKind::timed);

    mutations.clear();
    // The stored shift is timed by now, so the same argument that caused two calls a moment ago
    // causes one.
    awaitTask(service.updateShift(working));
    EXPECT_EQ(mutations.size(), 1) << "a working shift is told once";
}

TEST_F(ShiftServiceTest, CancellingTellsTheHookOfTheCancelledCopy)
{
    const QString id = seedShift(amy, at(3, 10, 9), at(3, 10, 17));
    ShiftService service = officeService();
    awaitTask(service.cancelShift(id, QStringLiteral("Vehicle off road")));
    ASSERT_EQ(mutations.size(), 1);
    EXPECT_EQ(mutations.front().saved.status, ShiftStatus::cancelled);
    EXPECT_EQ(mutations.front().saved.cancelledAt, kNow);
    EXPECT_EQ(mutations.front().saved.cancellationReason, "Vehicle off road");
    // Reads the shift back to make sure the cancellation was stored and not just reported to the
    // hook.
    EXPECT_EQ(awaitTask(service.getShiftById(id))->status, ShiftStatus::cancelled);

    mutations.clear();
    // Cancelling an id that matches no shift finishes without an exception and without calling the
    // hook, so a caller gets no failure to go by.
    awaitTask(
        service.cancelShift(QStringLiteral("7a000000-0000-4000-8000-0000000000ff"), std::nullopt));
    EXPECT_TRUE(mutations.isEmpty()) << "nothing to tell about a shift that was not found";
}

TEST_F(ShiftServiceTest, AStandbyIsConfirmedOnceAndOnlyAScheduledStandbyCanBe)
{
    const QString standbyId
        = seedShift(amy, at(3, 10, 9), at(3, 10, 17), Json{{"kind", "standby"}});
    ShiftService service = officeService();
    // A copy taken before the confirmation. It is passed in again further down, still without a
    // confirmation time, so the second call can only know of the first from the stored row.
    const Shift given = *awaitTask(service.getShiftById(standbyId));
    const Shift confirmed = awaitTask(service.confirmStandby(given));
    EXPECT_EQ(confirmed.standbyConfirmedAt, kNow);

    // Moves the clock on by ten minutes, so that a second stamp would differ from kNow and be
    // noticed.
    platform::Clock::setFixedNow(kNow.addSeconds(600));
    // Drops the write made by the first confirmation, which nothingWritten would otherwise count.
    backend().clearRequestLog();
    const Shift again = awaitTask(service.confirmStandby(given));
    EXPECT_EQ(again.standbyConfirmedAt, kNow) << "the first confirmation stands";
    EXPECT_TRUE(nothingWritten());

    const QString timed = seedShift(amy, at(3, 11, 9), at(3, 11, 17));
    const QString cancelled = seedShift(amy, at(3, 12, 9), at(3, 12, 17),
                                        Json{{"kind", "standby"}, {"status", "cancelled"}});
    // Neither stored shift may be confirmed: one is timed and the other is a cancelled standby.
    // The object passed in carries little more than the id, and its claim to be a standby must not
    // help.
    for (const QString &id : {timed, cancelled}) {
        Shift shift;
        shift.id = id;
        shift.kind = ShiftKind::standby; // the stored version decides
        testsupport::expectStateError([&] { awaitTask(service.confirmStandby(shift)); },
                                      "Only a scheduled standby can be confirmed.");
    }
}

TEST_F(ShiftServiceTest, ABlankNoteIsNotRememberedAsAJobType)
{
    ShiftService service = officeService();
    awaitTask(service.rememberShiftNotePreset(QStringLiteral("   ")));
    awaitTask(service.rememberShiftNotePreset(std::nullopt));
    // Has to come before the next call, which does send something. Blank text and an absent note
    // are both dropped without a request.
    EXPECT_TRUE(nothingSent());
    // The blanks at the ends are trimmed before storing, so the preset is listed as "Run out".
    awaitTask(service.rememberShiftNotePreset(QStringLiteral("  Run out ")));
    const QList<ShiftNotePreset> presets = awaitTask(service.listShiftNotePresets());
    ASSERT_EQ(presets.size(), 1);
    EXPECT_EQ(presets.front().name, "Run out");
}

TEST_F(ShiftServiceTest, WithNobodySignedInTheDriverIsTheMockDriverOnlyInTheDemo)
{
    // With a user in the session the fallback would not come into play, so the user is removed
    // first.
    session.user.reset();
    DemoMode::activate(
        DemoSignInDetails{.email = QStringLiteral("office@demo.example"), .password = {}});
    EXPECT_EQ(officeService().currentDriverId(), "mock-driver-user");
    // Leaves demo mode so that the same call can be tried without it and must now throw. It also
    // keeps the demo from staying on for the tests that follow.
    DemoMode::resetForTests();
    testsupport::expectStateError([&] { (void)officeService().currentDriverId(); },
                                  "No authenticated PlimSorra user profile is available.");
}

TEST_F(ShiftServiceTest, TheDriverIsTheSignedInUser)
{
    EXPECT_EQ(officeService().currentDriverId(), session.user->id);
}

} // namespace

} // namespace shift_service_test
