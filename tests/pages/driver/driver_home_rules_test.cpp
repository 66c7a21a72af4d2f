/*
 * Pins the rules that turn shifts, attendance, vehicle use and jobs into what the driver's home
 * page shows: the primary shift, hero label, actions, progress steps, remaining time and greeting.
 * Small builders make the models, contextFor joins a shift to its attendance, and table rows feed
 * the results to the presentation functions. The fixture freezes the platform clock, so a test
 * that depends on another hour must call at() before it calls the function under test. The last
 * test covers the text of a late clock-out reason and needs no clock.
 */
#include <gtest/gtest.h>

#include "attendance/attendance_service.h"
#include "pages/driver/driver_home_presentation.h"
#include "platform/time/clock.h"

namespace driver_home_rules_test {

using platform::DateTime;
namespace P = DriverHomePresentation;
using Hero = DriverHomeHeroLabel;
using Kind = DriverHomePrimaryActionKind;
using StepState = DriverHomeProgressStepState;

// London is on GMT in December, so these UTC hours read as they are on the company clock.
const QString kDepot = QStringLiteral("d1");

// Both ends fall on the same day of December 2026, so a shift that runs past midnight has to
// replace its end afterwards. Kind and status keep their defaults; tests that need a standby or
// cancelled shift set them on the result.
Shift homeShift(const char *id, int startHour, int endHour, int day = 16)
{
    Shift shift;
    shift.id = QString::fromLatin1(id);
    shift.companyId = QStringLiteral("c1");
    shift.driverId = QStringLiteral("amy");
    shift.depotId = kDepot;
    shift.scheduledStart = DateTime::utc(2026, 12, day, startHour);
    shift.scheduledEnd = DateTime::utc(2026, 12, day, endHour);
    return shift;
}

// The record takes the shift's id as its own, and callers key the attendance map by that same id.
// Passing only a start gives a driver who is still clocked in; passing both gives a finished
// shift.
AttendanceRecord attended(const Shift &shift, std::optional<DateTime> start,
                          std::optional<DateTime> end = std::nullopt)
{
    AttendanceRecord record;
    record.id = shift.id;
    record.shiftId = shift.id;
    record.scheduledStart = shift.scheduledStart;
    record.scheduledEnd = shift.scheduledEnd;
    record.actualStart = start;
    record.actualEnd = end;
    return record;
}

// The default vehicle v1 matters to the carry test, where the use has to be of the same vehicle as
// the check.
ShiftVehicleUsage activeUse(const QString &shiftId, bool checked, const char *vehicle = "v1")
{
    ShiftVehicleUsage usage;
    usage.id = QStringLiteral("u1");
    usage.shiftId = shiftId;
    usage.driverId = QStringLiteral("amy");
    usage.vehicleId = QString::fromLatin1(vehicle);
    usage.status = ShiftVehicleUsageStatus::active;
    if (checked)
        usage.walkaroundCheckIds = {QStringLiteral("k1")};
    return usage;
}

// Builds the context by hand instead of through primaryShiftContext, so a row can offer manual
// check-in without setting up depots or location permission. A shift with no entry in the map
// keeps an empty attendance.
DriverHomeShiftContext contextFor(const Shift &shift, const AttendanceByShiftId &attendance,
                                  bool canCheckIn = false)
{
    DriverHomeShiftContext context;
    context.shift = shift;
    if (attendance.contains(shift.id))
        context.attendance = attendance.value(shift.id);
    context.attendanceState.canCheckInManually = canCheckIn;
    // Has to come after the attendance is filled in, because it is derived from it. Checked in
    // means a start without an end: a 12:00 start alone gives true, and adding a 20:00 end gives
    // false. The first test in the chain also guards the dereferences after it.
    context.attendanceState.checkedIn
        = context.attendance && context.attendance->actualStart && !context.attendance->actualEnd;
    return context;
}

// Tests start at 11:00 on 16 December, a Wednesday, and move the time with at() when their case
// needs it.
class DriverHomeRules : public ::testing::Test
{
protected:
    void SetUp() override { at(11); }
    // The fixed time is set through a static call and does not belong to the fixture, so without
    // this reset it would outlast the test and reach later ones that expect real time.
    void TearDown() override { platform::Clock::reset(); }

    static void at(int hour, int minute = 0, int day = 16)
    {
        platform::Clock::setFixedNow(DateTime::utc(2026, 12, day, hour, minute));
    }

    const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    // Built in place by a lambda that is called at once. Tests that need a company without the
    // walkaround rule use a default Company or change a copy.
    Company walkaroundCompany = [] {
        Company company;
        company.id = QStringLiteral("c1");
        company.requireWalkaroundForShift = true;
        return company;
    }();
};

TEST_F(DriverHomeRules, ThePrimaryShiftFollowsClockInsThenOpenShiftsThenTheLastEnded)
{
    const Shift morning = homeShift("morning", 6, 10);
    const Shift afternoon = homeShift("afternoon", 14, 18);
    // Standby runs 08:00 to 20:00 and cancelled 10:00 to 12:00, so both cover 11:00. Only their
    // kind and status can keep them from being chosen.
    Shift standby = homeShift("standby", 8, 20);
    standby.kind = ShiftKind::standby;
    Shift cancelled = homeShift("cancelled", 10, 12);
    cancelled.status = ShiftStatus::cancelled;
    // Overlapping at one depot: the early one's clock-out waits for the later-ending one.
    const Shift early = homeShift("early", 6, 12);
    const Shift late = homeShift("late", 8, 14);
    // The selection takes the time as an argument, so this value decides the rows, not the frozen
    // clock. At 11:00 morning has ended, afternoon has not begun, and early and late are both
    // running.
    const DateTime now = DateTime::utc(2026, 12, 16, 11);
    const auto done = [](const Shift &shift) {
        return attended(shift, shift.scheduledStart, shift.scheduledEnd);
    };
    // An ended shift stays open until its attendance is complete: morning ended at 10:00, yet
    // without a record it still comes before afternoon at 14:00. Once it has both times, afternoon
    // takes over. When both are complete, the later end wins, so 18:00 beats 10:00.
    const struct
    {
        const char *name;
        QList<Shift> today;
        QList<Shift> upcoming;
        AttendanceByShiftId attendance;
        std::optional<QString> primary;
    } cases[] = {
        {"ended and not complete beats a later shift", {morning, afternoon}, {}, {}, "morning"},
        {"a future shift when the earlier is complete",
         {morning, afternoon},
         {},
         {{"morning", done(morning)}},
         "afternoon"},
        {"the deferred clock-out gives way to the later-ending shift",
         {early, late},
         {},
         {{"early", attended(early, early.scheduledStart)},
          {"late", attended(late, late.scheduledStart)}},
         "late"},
        {"all complete: the one that ended last",
         {morning, afternoon},
         {},
         {{"morning", done(morning)}, {"afternoon", done(afternoon)}},
         "afternoon"},
        {"standby and cancelled shifts are never primary", {standby, cancelled}, {}, {}, {}},
        {"an upcoming shift listed twice counts once", {}, {afternoon, afternoon}, {}, "afternoon"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const std::optional<Shift> chosen
            = P::selectPrimaryShift(row.attendance, now, row.today, row.upcoming);
        // Comparing ids inside an optional lets a row with no primary shift be checked the same
        // way as the others.
        EXPECT_EQ(chosen ? std::optional<QString>(chosen->id) : std::nullopt, row.primary);
    }
}

TEST_F(DriverHomeRules, TheHeroLabelReadsTheDayInItsOrder)
{
    const Shift first = homeShift("first", 12, 20);
    const Shift earlier = homeShift("earlier", 6, 10);
    Shift standby = homeShift("standby", 8, 20);
    standby.kind = ShiftKind::standby;
    const AttendanceByShiftId none;
    // A shift already worked today changes the label for the next one: at 11:31 the 12:00 shift
    // reads waitingForArrival on its own, but readyToBegin when this record is present.
    const AttendanceByShiftId earlierStarted{
        {"earlier", attended(earlier, earlier.scheduledStart, earlier.scheduledEnd)}};
    const AttendanceByShiftId firstIn{{"first", attended(first, first.scheduledStart)}};
    const AttendanceByShiftId standbyIn{{"standby", attended(standby, standby.scheduledStart)}};
    const AttendanceByShiftId firstDone{
        {"first", attended(first, first.scheduledStart, first.scheduledEnd)}};
    // Differs from the plain context only in this flag. Its row runs at 11:00, a full hour before
    // the start and earlier than the 11:29 row that still reads shiftStartsSoon, so the flag alone
    // brings waitingForArrival forward.
    DriverHomeShiftContext fallback = contextFor(first, none);
    fallback.showArrivalFallback = true;
    // The first shift starts at 12:00, so 11:29 and 11:31 lie on either side of the half-hour mark
    // where the label changes. After clock-in the vehicle decides: no use gives plimSorraRequired,
    // an unchecked one plimSorraInProgress and a checked one shiftInProgress. Standby rows carry
    // no context, since standby is never primary, and their label comes from today's list and its
    // attendance.
    const struct
    {
        const char *name;
        int hour;
        int minute;
        QList<Shift> today;
        AttendanceByShiftId attendance;
        std::optional<DriverHomeShiftContext> context;
        std::optional<ShiftVehicleUsage> usage;
        Hero hero;
    } cases[] = {
        {"no shift at all", 11, 0, {}, none, std::nullopt, std::nullopt, Hero::noShiftToday},
        {"only standby today",
         11,
         0,
         {standby},
         none,
         std::nullopt,
         std::nullopt,
         Hero::shiftStartsSoon},
        {"a clocked-in standby shift",
         11,
         0,
         {standby},
         standbyIn,
         std::nullopt,
         std::nullopt,
         Hero::shiftInProgress},
        {"31 minutes before the start",
         11,
         29,
         {first},
         none,
         contextFor(first, none),
         std::nullopt,
         Hero::shiftStartsSoon},
        {"29 minutes before the first shift of the day",
         11,
         31,
         {first},
         none,
         contextFor(first, none),
         std::nullopt,
         Hero::waitingForArrival},
        {"29 minutes before, another shift already started",
         11,
         31,
         {earlier, first},
         earlierStarted,
         contextFor(first, earlierStarted),
         std::nullopt,
         Hero::readyToBegin},
        {"the arrival fallback shows",
         11,
         0,
         {first},
         none,
         fallback,
         std::nullopt,
         Hero::waitingForArrival},
        {"manual check-in offered",
         11,
         0,
         {first},
         none,
         contextFor(first, none, true),
         std::nullopt,
         Hero::readyToBegin},
        {"clocked in without a vehicle",
         13,
         0,
         {first},
         firstIn,
         contextFor(first, firstIn),
         std::nullopt,
         Hero::plimSorraRequired},
        {"clocked in with an unchecked vehicle",
         13,
         0,
         {first},
         firstIn,
         contextFor(first, firstIn),
         activeUse("first", false),
         Hero::plimSorraInProgress},
        {"clocked in with a checked vehicle",
         13,
         0,
         {first},
         firstIn,
         contextFor(first, firstIn),
         activeUse("first", true),
         Hero::shiftInProgress},
        {"clocked out",
         21,
         0,
         {first},
         firstDone,
         contextFor(first, firstDone),
         std::nullopt,
         Hero::shiftComplete},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // The label function gets no time argument, so the row's time must be in place before the
        // call.
        at(row.hour, row.minute);
        EXPECT_EQ(P::resolveHeroLabel(row.usage, row.attendance, clock, walkaroundCompany,
                                      row.context, row.today),
                  row.hero);
    }
}

TEST_F(DriverHomeRules, ThePrimaryAndClockOutActionsFollowTheAttendanceAndTheVehicle)
{
    at(13);
    const Shift shift = homeShift("s1", 12, 20);
    // Starts after the first shift ends and has no attendance, so it still counts as open. Adding
    // it turns both actions for a checked vehicle from "End of use" into "End shift".
    const Shift laterOpen = homeShift("s2", 21, 23);
    const AttendanceByShiftId in{{"s1", attended(shift, shift.scheduledStart)}};
    DriverVehicleJob runOut;
    runOut.id = QStringLiteral("job-1");
    runOut.kind = DriverVehicleJobKind::runOut;
    runOut.vehicleRegistration = QStringLiteral("RO12 UTE");
    // A start mileage marks the run-out as begun, which is why its label reads "Finish run-out"
    // with the registration.
    runOut.startMileage = 1000;
    const Company relaxed;
    // The two actions are read from the same state but can differ. With an unchecked vehicle the
    // primary action is "Continue Plimsorra" while clock-out is "End of use"; once the vehicle is
    // checked, both say "End of use". Without a clock-in there is no clock-out action, and a
    // run-out takes the primary place ahead of viewing the shift.
    const struct
    {
        const char *name;
        Company company;
        QList<Shift> today;
        AttendanceByShiftId attendance;
        std::optional<DriverHomeShiftContext> context;
        std::optional<ShiftVehicleUsage> usage;
        QList<DriverVehicleJob> jobs;
        QString primary;
        QString clockOut;
    } cases[] = {
        {"no context and no job", relaxed, {}, {}, std::nullopt, std::nullopt, {}, "", ""},
        {"no context with a run-out",
         relaxed,
         {},
         {},
         std::nullopt,
         std::nullopt,
         {runOut},
         "Finish run-out · RO12 UTE",
         ""},
        {"manual check-in offered",
         relaxed,
         {shift},
         {},
         contextFor(shift, {}, true),
         std::nullopt,
         {},
         "Start shift",
         ""},
        {"due without a vehicle",
         walkaroundCompany,
         {shift},
         in,
         contextFor(shift, in),
         std::nullopt,
         {},
         "Start Plimsorra",
         "End shift"},
        {"due with an unchecked vehicle",
         walkaroundCompany,
         {shift},
         in,
         contextFor(shift, in),
         activeUse("s1", false),
         {},
         "Continue Plimsorra",
         "End of use"},
        {"checked vehicle, no other shift",
         walkaroundCompany,
         {shift},
         in,
         contextFor(shift, in),
         activeUse("s1", true),
         {},
         "End of use",
         "End of use"},
        {"checked vehicle, a later open shift without vehicle",
         walkaroundCompany,
         {shift, laterOpen},
         in,
         contextFor(shift, in),
         activeUse("s1", true),
         {},
         "End shift",
         "End shift"},
        {"not clocked in: the run-out",
         relaxed,
         {shift},
         {},
         contextFor(shift, {}),
         std::nullopt,
         {runOut},
         "Finish run-out · RO12 UTE",
         ""},
        {"not clocked in, nothing else",
         relaxed,
         {shift},
         {},
         contextFor(shift, {}),
         std::nullopt,
         {},
         "View today's shift",
         ""},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const DriverHomePrimaryAction primary = P::resolvePrimaryAction(
            row.usage, row.attendance, clock, row.company, row.jobs, row.context, row.today, {});
        // An action without a label becomes an empty string, which is how the rows write "no
        // action".
        EXPECT_EQ(primary.label.value_or(QString()), row.primary);
        const DriverHomePrimaryAction clockOut
            = P::resolveClockOutAction(row.usage, row.attendance, row.context, row.today, {});
        EXPECT_EQ(clockOut.label.value_or(QString()), row.clockOut);
    }
}

TEST_F(DriverHomeRules, AFailedDepotLoadOffersNeitherCheckInNorAnEndAction)
{
    at(13);
    const Shift shift = homeShift("s1", 12, 20);
    const AttendanceByShiftId in{{"s1", attended(shift, shift.scheduledStart)}};
    Depot depot;
    depot.id = kDepot;
    depot.companyId = QStringLiteral("c1");
    // The shift's depot is in the map and the permission is backgroundAllowed, so neither a
    // missing depot nor a refused permission accounts for the configuration error expected below.
    const QHash<QString, Depot> depots{{kDepot, depot}};
    GeofenceReadiness readiness;
    readiness.permissionState = GeofencePermissionState::backgroundAllowed;
    // The driver is clocked in with no vehicle in both passes. A due walkaround can still be
    // started; without that rule the primary action falls back to viewing the shift. The end
    // action is withheld either way, though the same attendance in an error-free context offers
    // "End shift".
    for (const bool due : {true, false}) {
        SCOPED_TRACE(due ? "walkaround due" : "walkaround not required");
        Company company = walkaroundCompany;
        company.requireWalkaroundForShift = due;
        const std::optional<DriverHomeShiftContext> context = P::primaryShiftContext(
            in, clock, company, depots, false, readiness, {shift}, {}, {}, true);
        ASSERT_TRUE(context.has_value());
        EXPECT_TRUE(context->attendanceState.configurationError);
        EXPECT_EQ(
            P::resolvePrimaryAction(std::nullopt, in, clock, company, {}, context, {shift}, {})
                .label,
            due ? QStringLiteral("Start Plimsorra") : QStringLiteral("View today's shift"));
        EXPECT_EQ(P::resolveClockOutAction(std::nullopt, in, context, {shift}, {}).kind,
                  Kind::none);
    }
}

TEST_F(DriverHomeRules, ARunOutThatHasStartedComesBeforeOneDueSooner)
{
    DriverVehicleJob started;
    started.id = QStringLiteral("started");
    started.kind = DriverVehicleJobKind::runOut;
    started.startMileage = 120;
    started.vehicleRegistration = QStringLiteral("ST12 ART");
    started.createdAt = DateTime::utc(2026, 12, 16, 9);
    // Copies the started job, so the registration and creation time are shared and only the id,
    // mileage and due time set the two apart. Due at 11:05, five minutes after the frozen time, it
    // would come first if urgency outranked having started.
    DriverVehicleJob dueSoon = started;
    dueSoon.id = QStringLiteral("due");
    dueSoon.startMileage.reset();
    dueSoon.dueAt = DateTime::utc(2026, 12, 16, 11, 5);
    // Keeps the due time and id of the job above and changes only the kind, so when it is passed
    // alone the empty result comes from the kind.
    DriverVehicleJob cleaning = dueSoon;
    cleaning.kind = DriverVehicleJobKind::cleaning;
    const std::optional<DriverHomePrimaryAction> action
        = P::runOutAction({cleaning, dueSoon, started});
    ASSERT_TRUE(action.has_value());
    EXPECT_EQ(action->kind, Kind::openRunOut);
    EXPECT_EQ(action->runOutJobId, QStringLiteral("started"));
    EXPECT_EQ(action->label, QStringLiteral("Finish run-out · ST12 ART"));
    EXPECT_EQ(P::runOutAction({cleaning}), std::nullopt);
    const std::optional<DriverHomePrimaryAction> notStarted = P::runOutAction({dueSoon});
    ASSERT_TRUE(notStarted.has_value());
    // Without a start mileage the label is the job's own title instead of the "Finish run-out"
    // wording.
    EXPECT_EQ(notStarted->label, dueSoon.taskTitle());
}

TEST_F(DriverHomeRules, ProgressStepsShowTimesAndTheCurrentStep)
{
    at(13);
    const Shift shift = homeShift("s1", 12, 20);
    const AttendanceByShiftId none;
    // Clocked in at 12:04 and out at 19:58, against a schedule of 12:00 to 20:00, so a step that
    // showed the scheduled time would fail.
    const AttendanceByShiftId in{{"s1", attended(shift, DateTime::utc(2026, 12, 16, 12, 4))}};
    const AttendanceByShiftId out{
        {"s1",
         attended(shift, DateTime::utc(2026, 12, 16, 12, 4), DateTime::utc(2026, 12, 16, 19, 58))}};
    const Company relaxed;
    using Row = QList<std::pair<StepState, QString>>;
    const struct
    {
        const char *name;
        Company company;
        std::optional<DriverHomeShiftContext> context;
        std::optional<ShiftVehicleUsage> usage;
        // Pairs of state and status text in the order of the titles checked below. More than one
        // step can be current: while a walkaround is due after clock-in, the check and the shift
        // are both in progress. Clock-out completes the last two steps with the same time, 19:58.
        Row steps;
    } cases[] = {
        {"no context",
         walkaroundCompany,
         std::nullopt,
         std::nullopt,
         {{StepState::unavailable, ""},
          {StepState::unavailable, ""},
          {StepState::unavailable, ""},
          {StepState::unavailable, ""}}},
        {"check-in offered",
         walkaroundCompany,
         contextFor(shift, none, true),
         std::nullopt,
         {{StepState::current, "In progress"},
          {StepState::upcoming, "Upcoming"},
          {StepState::upcoming, "Upcoming"},
          {StepState::upcoming, "Upcoming"}}},
        {"clocked in, walkaround due",
         walkaroundCompany,
         contextFor(shift, in),
         std::nullopt,
         {{StepState::complete, "12:04"},
          {StepState::current, "In progress"},
          {StepState::current, "In progress"},
          {StepState::upcoming, "Upcoming"}}},
        {"clocked in, checked",
         walkaroundCompany,
         contextFor(shift, in),
         activeUse("s1", true),
         {{StepState::complete, "12:04"},
          {StepState::complete, "Completed"},
          {StepState::current, "In progress"},
          {StepState::upcoming, "Upcoming"}}},
        {"clocked out without a walkaround rule",
         relaxed,
         contextFor(shift, out),
         std::nullopt,
         {{StepState::complete, "12:04"},
          {StepState::unavailable, ""},
          {StepState::complete, "19:58"},
          {StepState::complete, "19:58"}}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const QList<DriverHomeProgressStep> steps
            = P::progressSteps(row.usage, clock, row.company, row.context, {shift});
        // Stops the test before the indexed reads below if the number of steps is wrong.
        ASSERT_EQ(steps.size(), 4);
        const QStringList titles{"Arrival", "Plimsorra", "Shift", "Complete"};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(steps[i].title, titles[i]);
            EXPECT_EQ(steps[i].state, row.steps[i].first) << i;
            EXPECT_EQ(steps[i].statusText, row.steps[i].second) << i;
        }
    }
    // An unavailable step has empty status text, so its spoken label has to say "not applicable"
    // itself. The relaxed company brings that about for Plimsorra while arrival is current.
    const QList<DriverHomeProgressStep> offered
        = P::progressSteps(std::nullopt, clock, relaxed, contextFor(shift, none, true), {shift});
    EXPECT_EQ(offered[0].semanticsLabel, QStringLiteral("Arrival current step"));
    EXPECT_EQ(offered[1].semanticsLabel, QStringLiteral("Plimsorra not applicable"));
    EXPECT_EQ(offered[2].semanticsLabel, QStringLiteral("Shift upcoming"));
}

TEST_F(DriverHomeRules, RemainingTimeKeepsTheRingOffBothEnds)
{
    const Shift tenHours = homeShift("s1", 8, 18);
    const AttendanceByShiftId in{{"s1", attended(tenHours, tenHours.scheduledStart)}};
    const std::optional<AttendanceRecord> record = in.value("s1");
    // Progress is the elapsed share of the 600 minutes, held between 0.08 and 0.92. One minute in
    // is 1/600, about 0.002, and is raised to 0.08; 599/600 is lowered to 0.92; 300/600 stays 0.5.
    // At the end there is no value at all, so that row's 0 is not compared.
    const struct
    {
        const char *name;
        int hour;
        int minute;
        std::optional<QString> label;
        double progress;
    } cases[] = {
        {"1 minute after the start", 8, 1, "9h 59m", 0.08},
        {"half way", 13, 0, "5h 0m", 0.5},
        {"1 minute before the end", 17, 59, "1m", 0.92},
        {"at the end", 18, 0, std::nullopt, 0},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        at(row.hour, row.minute);
        const std::optional<DriverHomeRemainingShiftTime> left
            = P::remainingShiftTime(record, clock, tenHours);
        ASSERT_EQ(left.has_value(), row.label.has_value());
        if (left) {
            EXPECT_EQ(left->label, *row.label);
            EXPECT_DOUBLE_EQ(left->progress, row.progress);
        }
    }
    // The loop leaves the clock at 18:00, where the result is empty anyway. Going back to
    // mid-shift makes the missing record the only reason for it.
    at(13);
    EXPECT_EQ(P::remainingShiftTime(std::nullopt, clock, tenHours), std::nullopt)
        << "not clocked in";
}

TEST_F(DriverHomeRules, TheEyebrowAndGreetingFollowTheCompanyDay)
{
    // Half an hour before midnight separates calendar days from elapsed hours: a 06:00 start on
    // the 16th is only six and a half hours away, yet it reads as tomorrow's.
    at(23, 30, 15);
    const struct
    {
        const char *name;
        Shift shift;
        const char *eyebrow;
    } cases[] = {
        {"later today",
         homeShift("a", 23, 23, 15).copyWith({.scheduledEnd = DateTime::utc(2026, 12, 16, 6)}),
         "TODAY'S SHIFT"},
        {"tomorrow morning", homeShift("b", 6, 14, 16), "TOMORROW'S SHIFT"},
        {"the day after", homeShift("c", 6, 14, 17), "NEXT SHIFT"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(P::shiftCardEyebrow(clock, row.shift), QString::fromUtf8(row.eyebrow));
    }
    // The hours sit on both sides of each change: 11 to 12 for afternoon and 16 to 17 for evening,
    // with 0 and 23 as the ends of the day.
    const std::pair<int, const char *> greetings[]
        = {{0, "Good morning"},    {11, "Good morning"}, {12, "Good afternoon"},
           {16, "Good afternoon"}, {17, "Good evening"}, {23, "Good evening"}};
    for (const auto &[hour, text] : greetings)
        EXPECT_EQ(P::greetingFor(hour), QString::fromLatin1(text)) << hour;
    EXPECT_EQ(P::minutesText(1), QStringLiteral("1 minute"));
    EXPECT_EQ(P::minutesText(2), QStringLiteral("2 minutes"));
}

TEST_F(DriverHomeRules, ACarriedCheckEndsOnceAnotherDriverUsesTheVehicle)
{
    at(11);
    WalkaroundCheck mine;
    mine.driverId = QStringLiteral("amy");
    mine.vehicle.id = QStringLiteral("v1");
    mine.status = WalkaroundCheckStatus::pass;
    mine.submittedAt = DateTime::utc(2026, 12, 16, 7);
    // Another vehicle with an unsubmitted status, so the first row would also return v2 if drafts
    // were carried.
    WalkaroundCheck draft = mine;
    draft.vehicle.id = QStringLiteral("v2");
    draft.status = WalkaroundCheckStatus::draft;
    // Ben's use is of v1, the vehicle Amy checked at 07:00. It is completed by 11:00, which shows
    // that a finished use ends the carry as well as a running one.
    ShiftVehicleUsage bens = activeUse("s9", false);
    bens.driverId = QStringLiteral("ben");
    bens.status = ShiftVehicleUsageStatus::completed;
    bens.startedAt = DateTime::utc(2026, 12, 16, 9);
    bens.endedAt = DateTime::utc(2026, 12, 16, 10);
    // Over by 06:00, before the check was submitted, so it leaves the carry in place.
    ShiftVehicleUsage bensEarlier = bens;
    bensEarlier.startedAt = DateTime::utc(2026, 12, 16, 5);
    bensEarlier.endedAt = DateTime::utc(2026, 12, 16, 6);
    const struct
    {
        const char *name;
        QList<WalkaroundCheck> checks;
        QList<ShiftVehicleUsage> usages;
        int day;
        QSet<QString> carried;
    } cases[] = {
        {"nobody since", {mine, draft}, {bensEarlier}, 16, {"v1"}},
        {"another driver used it 09:00 to 10:00", {mine}, {bens}, 16, {}},
        {"yesterday's check", {mine}, {}, 17, {}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // The last row moves only the day: the 07:00 check from the 16th is no longer carried at
        // 11:00 on the 17th, even though nobody else used the vehicle.
        at(11, 0, row.day);
        EXPECT_EQ(P::vehicleIdsWithValidPlimsorraCarry(row.checks, clock, QStringLiteral("amy"),
                                                       row.usages),
                  row.carried);
    }
}

TEST(LateReasonSelection, TheDisplayReasonAddsTrimmedDetailsToTheLabel)
{
    // Details are trimmed before they are judged empty, so three spaces give the label alone, with
    // no colon left hanging, just as missing details do.
    const struct
    {
        const char *label;
        std::optional<QString> details;
        const char *shown;
    } cases[] = {
        {"Other", QStringLiteral("Roadworks"), "Other: Roadworks"},
        {"Other", QStringLiteral("  Roadworks  "), "Other: Roadworks"},
        {"Traffic delay", QStringLiteral("   "), "Traffic delay"},
        {"Traffic delay", std::nullopt, "Traffic delay"},
    };
    for (const auto &row : cases) {
        LateClockOutReasonSelection selection;
        selection.label = QString::fromLatin1(row.label);
        selection.details = row.details;
        EXPECT_EQ(selection.displayReason(), QString::fromLatin1(row.shown)) << row.shown;
    }
}

} // namespace driver_home_rules_test
