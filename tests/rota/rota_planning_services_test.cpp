/*
 * Exercises the shift template and rota services against a signed-in test backend. Each test
 * starts with the clock pinned and with one depot and one template seeded. Local wall times become
 * instants through the same London clock that both services receive, so expected values and
 * service results share one time zone. Template tests run from validation, through building an
 * unsaved shift, to assigning shifts to a list of drivers. Rota tests cover week boundaries and
 * the rule that a week must be published before it can be republished.
 */
#include <gtest/gtest.h>

#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "rota/rota_service.h"
#include "rota/shift_template_service.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/expect_error.h"
#include "time/company_clock.h"

namespace rota_planning_services_test {

namespace {

using platform::DateTime;
using testsupport::awaitTask;
using testsupport::kCompany;

// Links three things: the seeded depot row, the template's depotId and the key of the depot map
// passed when assigning.
const QString kDepot = QStringLiteral("5e000000-0000-4000-8000-000000000001");

// Built on first use and then shared by reference, so it outlives every fixture that passes it to
// a service.
const CompanyClock &london()
{
    static const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    return clock;
}

// Reads its arguments as London wall time in 2025, so the UTC result depends on the date: at(3,
// 24, 0) is 00:00 UTC, but at(3, 30, 23, 30) is 22:30 UTC because summer time has begun.
DateTime at(int month, int day, int hour, int minute = 0)
{
    return london().combineLocal(QDate(2025, month, day), hour, minute).instant();
}

// Returns a fresh copy that each test may edit freely. The depot snapshot differs on purpose from
// the seeded "North yard", so an assertion on the name shows which source was used.
ShiftTemplate earlyTemplate()
{
    ShiftTemplate t;
    t.id = QStringLiteral("3c000000-0000-4000-8000-000000000001");
    t.companyId = kCompany;
    t.name = QStringLiteral("Early");
    t.startHour = 6;
    t.endHour = 14;
    t.depotId = kDepot;
    t.depotNameSnapshot = QStringLiteral("Old yard name");
    t.breakMinutes = 30;
    t.notes = QStringLiteral("Run out");
    return t;
}

// Only ArgumentError is turned into text; another exception type escapes and fails the test. The
// marker returned on success matches no expected message, so a save that wrongly succeeds cannot
// pass.
QString argumentErrorOf(QCoro::Task<ShiftTemplate> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const platform::ArgumentError &error) {
        return error.message();
    }
    return QStringLiteral("<no failure>");
}

class RotaPlanningTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        // Wednesday 5 March 2025, before every shift date used below, so results do not depend on
        // the day the tests are run.
        platform::Clock::setFixedNow(DateTime::utc(2025, 3, 5, 10));
        seed(QStringLiteral("depots"),
             Json{{"id", kDepot}, {"company_id", kCompany}, {"name", "North yard"}});
        // Shares its id with earlyTemplate(), so saving that template refers to a row that already
        // exists.
        seed(QStringLiteral("shift_templates"),
             Json{{"id", earlyTemplate().id},
                  {"company_id", kCompany},
                  {"name", "Early"},
                  {"start_time", "06:00:00"},
                  {"end_time", "14:00:00"}});
    }

    QString seedShift(const QString &driver, DateTime start, DateTime end, Json extra = {})
    {
        Json row{{"company_id", kCompany},
                 {"driver_id", driver},
                 {"scheduled_start", start.toUtcIsoString()},
                 {"scheduled_end", end.toUtcIsoString()}};
        // Fields in extra override the defaults above. The default argument is not an object, so
        // it is skipped rather than merged.
        if (extra.is_object())
            row.update(extra);
        return platform::json::stringAt(seed(QStringLiteral("shifts"), row).front(), "id");
    }

    AppUser driver(const QString &id, const char *name, bool active = true)
    {
        AppUser user = driverUser(id, name, active);
        user.role = UserRole::driver;
        return user;
    }

    // Both services are constructed before SetUp runs, so they exist before the clock is pinned
    // and the rows are seeded.
    ShiftTemplateService templates{CompanyScope(), london()};
    RotaService rota{london()};
};

TEST_F(RotaPlanningTest, ATemplateNeedsANameAndAnEndAfterItsStartOnTheSameDay)
{
    struct Case
    {
        const char *name;
        std::function<void(ShiftTemplate &)> edit;
        const char *expected;
    };
    const Case cases[] = {
        {"blank name outranks the times",
         [](ShiftTemplate &t) {
             // Breaks both rules at once, a name of only spaces and an end before the start, to
             // fix which message is reported first.
             t.name = QStringLiteral("  ");
             t.startHour = 22;
             t.endHour = 6;
         },
         "Template name is required."},
        {"a template may not cross midnight",
         [](ShiftTemplate &t) {
             t.startHour = 22;
             t.endHour = 6;
         },
         "End time must be after the start time."},
        {"nor end when it starts",
         [](ShiftTemplate &t) {
             // Start and end are both 09:30, so the comparison must be strict and must include the
             // minutes.
             t.startHour = 9;
             t.startMinute = 30;
             t.endHour = 9;
             t.endMinute = 30;
         },
         "End time must be after the start time."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShiftTemplate t = earlyTemplate();
        c.edit(t);
        EXPECT_EQ(argumentErrorOf(templates.saveTemplate(t)), c.expected);
    }
    // Must stay ahead of the valid save below: it shows that all three refusals happened before
    // any request went out.
    EXPECT_TRUE(nothingSent());

    // The 23:30 to 00:30 window also lies outside the 06:00 to 14:00 shift, so validation does not
    // require it to fall within working hours.
    ShiftTemplate overnightWindow = earlyTemplate();
    overnightWindow.nonWorkingStartHour = 23;
    overnightWindow.nonWorkingStartMinute = 30;
    overnightWindow.nonWorkingEndHour = 0;
    overnightWindow.nonWorkingEndMinute = 30;
    EXPECT_FALSE(ShiftTemplateService::validationProblem(overnightWindow).has_value())
        << "only the non-working window may run past midnight";
    const ShiftTemplate saved = awaitTask(templates.saveTemplate(overnightWindow));
    EXPECT_EQ(saved.name, "Early");
}

TEST_F(RotaPlanningTest, ANightTemplateStoredBeforeStillBuildsAShiftEndingTheNextMorning)
{
    // Saving refuses a night now; one already in the workplace's list is not laid backwards.
    ShiftTemplate night = earlyTemplate();
    night.name = QStringLiteral("Night");
    night.startHour = 22;
    night.endHour = 6;
    night.nonWorkingStartHour = 2;
    night.nonWorkingStartMinute = 0;
    night.nonWorkingEndHour = 2;
    night.nonWorkingEndMinute = 30;
    // Validation still reports the night template, while the build below accepts it: building does
    // not depend on this check passing.
    EXPECT_EQ(ShiftTemplateService::validationProblem(night),
              QStringLiteral("End time must be after the start time."));
    // 1 April is in British Summer Time: local times are an hour ahead of UTC.
    const Shift shift = templates.buildShiftFromTemplate(night, driver(amy, "Amy Driver"),
                                                         QDate(2025, 4, 1), "week-1", std::nullopt);
    EXPECT_EQ(shift.scheduledStart, DateTime::utc(2025, 4, 1, 21));
    EXPECT_EQ(shift.scheduledEnd, DateTime::utc(2025, 4, 2, 5)) << "06:00 the next morning";
    // 02:00 is earlier than the 22:00 shift start, so the whole window moves to 2 April, where
    // 02:00 local is 01:00 UTC.
    EXPECT_EQ(shift.nonWorkingStart, DateTime::utc(2025, 4, 2, 1)) << "02:00 after midnight";
    EXPECT_EQ(shift.nonWorkingEnd, DateTime::utc(2025, 4, 2, 1, 30));
}

TEST_F(RotaPlanningTest, ATemplateBuildsItsShiftInCompanyTimeWithAWindowPastMidnight)
{
    ShiftTemplate t = earlyTemplate();
    t.nonWorkingStartHour = 23;
    t.nonWorkingStartMinute = 30;
    t.nonWorkingEndHour = 0;
    t.nonWorkingEndMinute = 30;
    t.vehicleAssignmentMode = VehicleAssignmentMode::pool;
    t.assignedVehicleIds = {QStringLiteral("v1"), QStringLiteral("v2")};
    Depot depot;
    depot.id = kDepot;
    depot.name = QStringLiteral("North yard");
    // 1 April is in British Summer Time: 06:00 local is 05:00 UTC.
    const Shift shift = templates.buildShiftFromTemplate(t, driver(amy, "Amy Driver"),
                                                         QDate(2025, 4, 1), "week-1", depot);
    EXPECT_EQ(shift.scheduledStart, DateTime::utc(2025, 4, 1, 5));
    EXPECT_EQ(shift.scheduledEnd, DateTime::utc(2025, 4, 1, 13));
    // 23:30 is later than the 06:00 start, so the window opens on 1 April. Its end, 00:30, is
    // earlier than its opening and rolls to 2 April local time, which is still 23:30 UTC on 1
    // April.
    EXPECT_EQ(shift.nonWorkingStart, DateTime::utc(2025, 4, 1, 22, 30));
    EXPECT_EQ(shift.nonWorkingEnd, DateTime::utc(2025, 4, 1, 23, 30)) << "00:30 the next day";
    EXPECT_EQ(shift.driverId, amy);
    EXPECT_EQ(shift.driverNameSnapshot, "Amy Driver");
    EXPECT_EQ(shift.depotNameSnapshot, "North yard") << "the depot found wins over the snapshot";
    // Compared with the shared normalising function rather than fixed values, so building must
    // agree with it whatever it decides for two pooled vehicles.
    EXPECT_EQ(shift.normalizedVehicleAssignment(),
              Shift::normalizeVehicleAssignment(t.assignedVehicleIds, t.vehicleAssignmentMode));
    EXPECT_EQ(
        shift.vehicleAssignmentMode,
        Shift::normalizeVehicleAssignment(t.assignedVehicleIds, t.vehicleAssignmentMode).mode);
    EXPECT_EQ(shift.kind, ShiftKind::timed);
    EXPECT_EQ(shift.status, ShiftStatus::scheduled);
    EXPECT_EQ(shift.rotaWeekId, "week-1");
    EXPECT_EQ(shift.shiftTemplateId, t.id);
    EXPECT_EQ(shift.breakMinutes, 30);
    // Building only fills in a shift in memory; it has no id because nothing has been stored.
    EXPECT_TRUE(shift.id.isEmpty());

    // Clearing one of the four window fields must drop both ends. This build also passes no depot,
    // so the name falls back to the template's snapshot.
    t.nonWorkingEndMinute.reset();
    const Shift withoutWindow
        = templates.buildShiftFromTemplate(t, driver(amy, "Amy Driver"), QDate(2025, 4, 1), {}, {});
    EXPECT_FALSE(withoutWindow.nonWorkingStart || withoutWindow.nonWorkingEnd)
        << "a window missing any part is no window";
    EXPECT_EQ(withoutWindow.depotNameSnapshot, "Old yard name");
}

TEST_F(RotaPlanningTest, AssigningSkipsInactiveAndBusyDriversAndKeepsTheUserOrder)
{
    // The overlap is a single hour, 13:00 to 14:00, which is enough to refuse the driver.
    seedShift(ben, at(3, 10, 13), at(3, 10, 20)); // collides with 06:00-14:00
    seedShift(cal, at(3, 10, 5), at(3, 10, 15), Json{{"kind", "standby"}}); // never collides
    // Refused and accepted drivers are deliberately not in id or name order, so the indexes
    // checked below follow this list.
    const QList<AppUser> users{driver(ben, "Ben Driver"), driver(office, "Olive", false),
                               driver(amy, "Amy Driver"), driver(cal, "Cal Driver")};
    QHash<QString, Depot> depots;
    Depot north;
    north.id = kDepot;
    north.name = QStringLiteral("North yard");
    depots.insert(kDepot, north);

    const ShiftTemplateAssignmentResult result = awaitTask(templates.assignTemplateToDrivers(
        earlyTemplate(), users, QDate(2025, 3, 10), std::nullopt, depots));
    // A fatal assertion, because the lines after it index into the list.
    ASSERT_EQ(result.failures.size(), 2);
    EXPECT_EQ(result.failures[0].driver.id, ben);
    EXPECT_EQ(result.failures[0].reason, "Overlapping shift already scheduled.");
    EXPECT_EQ(result.failures[1].driver.id, office);
    EXPECT_EQ(result.failures[1].reason, "Driver is not active.");
    ASSERT_EQ(result.created.size(), 2);
    EXPECT_EQ(result.created[0].driverId, amy);
    EXPECT_EQ(result.created[1].driverId, cal);
    EXPECT_EQ(result.created[0].companyId, kCompany);
    EXPECT_EQ(result.created[0].depotNameSnapshot, "North yard");
    EXPECT_EQ(result.created[0].scheduledStart, at(3, 10, 6));
}

TEST_F(RotaPlanningTest, AFailedCreationFailsThatDriverWithTheErrorsTextForm)
{
    const QList<AppUser> users{driver(amy, "Amy Driver"), driver(ben, "Ben Driver")};
    // A week id the backend cannot store: every insert is refused, the search is not.
    const ShiftTemplateAssignmentResult result = awaitTask(templates.assignTemplateToDrivers(
        earlyTemplate(), users, QDate(2025, 3, 10), QStringLiteral("week-1"), {}));
    EXPECT_TRUE(result.created.isEmpty());
    // Two failures mean the first refused insert did not stop the loop: the second driver was
    // still tried.
    ASSERT_EQ(result.failures.size(), 2);
    EXPECT_TRUE(result.failures[0].reason.startsWith("Bad state: "))
        << result.failures[0].reason.toStdString();
    EXPECT_EQ(result.failures[1].driver.id, ben);
}

TEST_F(RotaPlanningTest, RepublishingNeedsAPublishedWeek)
{
    testsupport::expectStateError([&] { awaitTask(rota.republish(at(3, 12, 9))); },
                                  "Publish the rota before sending updates.");
    // The refusal comes before the republish call is sent to the backend.
    EXPECT_TRUE(sentTo(QStringLiteral("republish_rota_week")).isEmpty());

    // The week now exists but is unpublished, so the same error must come from a different state
    // than the missing week above.
    const RotaWeek week = awaitTask(rota.getOrCreateRotaWeek(at(3, 12, 9)));
    testsupport::expectStateError([&] { awaitTask(rota.republish(at(3, 14, 9))); },
                                  "Publish the rota before sending updates.");
    // One shift for each of two drivers, linked to the week by id; these give the 2 expected from
    // republishing.
    seedShift(amy, at(3, 11, 6), at(3, 11, 14), Json{{"rota_week_id", week.id}});
    seedShift(ben, at(3, 12, 6), at(3, 12, 14), Json{{"rota_week_id", week.id}});
    EXPECT_TRUE(awaitTask(rota.setPublished(at(3, 16, 23), true)).published)
        << "Sunday evening is still the same week";
    // The 12th, 14th, 16th at 23:00 and 10th at 00:00 all resolve to the week starting Monday 10
    // March, whose first instant is included.
    EXPECT_EQ(awaitTask(rota.republish(at(3, 10, 0))), 2);
}

// This week lasts 167 hours, ending at 23:00 UTC on 30 March. Adding a fixed 168 hours would end
// it at 01:00 local time on Monday and wrongly take in the shift starting at 00:00.
TEST_F(RotaPlanningTest, AWeeksShiftsRunFromMondayToMondayInCompanyTimeAcrossTheClockChange)
{
    // British Summer Time starts on Sunday 30 March 2025.
    seedShift(amy, at(3, 23, 23, 59), at(3, 24, 6)); // Sunday before
    seedShift(amy, at(3, 24, 0), at(3, 24, 8)); // Monday 00:00 GMT
    seedShift(ben, at(3, 30, 23, 30), at(3, 31, 6)); // Sunday 23:30 BST
    seedShift(amy, at(3, 31, 0), at(3, 31, 8)); // next Monday 00:00 BST
    EXPECT_EQ(rota.weekStartForInstant(at(3, 26, 12)), at(3, 24, 0));
    QList<DateTime> starts;
    for (const Shift &shift : awaitTask(rota.getShiftsForWeek(at(3, 26, 12))))
        starts.append(shift.scheduledStart);
    EXPECT_EQ(starts, (QList<DateTime>{at(3, 24, 0), at(3, 30, 23, 30)}));
}

} // namespace

} // namespace rota_planning_services_test
