/*
 * Checks what a driver's rota shows: week totals, the offer that decides a day, requests per day,
 * shift badges, today's main shift, week labels and vehicle texts. The fixture freezes the
 * process-wide clock at a Wednesday morning in London and resets it after each test, so "today",
 * "upcoming" and "This Week" have fixed meanings. Shifts and part-day entries are built as London
 * instants, but all-day requests and offers carry UTC day bounds. Several tests depend on that
 * difference, because in summer the two are an hour apart.
 */
#include <QTimeZone>
#include <gtest/gtest.h>

#include "availability/work_availability_presentation.h"
#include "pages/driver/driver_rota_presentation.h"
#include "platform/time/clock.h"
#include "rota/driver_rota_visibility_policy.h"

namespace driver_rota_presentation_test {

using platform::DateTime;
using Presentation = DriverRotaPresentation;

namespace {

// Built on first use and shared by july() and the tests, so all of them agree on where a day
// begins.
const CompanyClock &londonClock()
{
    static const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    return clock;
}

// Wall clock in London in July 2026 (summer time, UTC+1); 13 July is a Monday.
DateTime july(int day, int hour = 0, int minute = 0)
{
    // Midnight in July is 23:00 UTC of the day before: july(14) is 13 July 23:00 UTC. Comparing
    // such a value with an all-day bound by instant alone would therefore be an hour out.
    return londonClock().combineLocal(QDate(2026, 7, day), hour, minute).instant();
}

// Status, kind and vehicle assignment keep their defaults; tests that need a cancelled, missed or
// standby shift change the field afterwards.
Shift shiftOn(const char *id, DateTime start, DateTime end)
{
    Shift shift;
    shift.id = QString::fromLatin1(id);
    shift.scheduledStart = start;
    shift.scheduledEnd = end;
    return shift;
}

// Both dates are included, so passing the same date twice makes a one-day request. The id comes
// from the first date alone, so two requests starting on one day would share it.
DriverAvailabilityRequest allDayRequest(QDate first, QDate last)
{
    DriverAvailabilityRequest request;
    request.id = QStringLiteral("request-") + first.toString(Qt::ISODate);
    request.allDay = true;
    request.startAt = DateTime::utc(first.year(), first.month(), first.day());
    request.endAt = DateTime::utc(last.year(), last.month(), last.day(), 23, 59, 59);
    request.status = AvailabilityRequestStatus::submitted;
    return request;
}

// Covers a single date, with the same UTC day bounds as allDayRequest. Submitted is the default
// status, so only the withdrawn cases have to name one.
WorkAvailabilityOffer offerOn(const char *id, QDate date, WorkAvailabilityKind kind,
                              WorkAvailabilityOfferStatus status
                              = WorkAvailabilityOfferStatus::submitted)
{
    WorkAvailabilityOffer offer;
    offer.id = QString::fromLatin1(id);
    offer.allDay = true;
    offer.startAt = DateTime::utc(date.year(), date.month(), date.day());
    offer.endAt = DateTime::utc(date.year(), date.month(), date.day(), 23, 59, 59);
    offer.kind = kind;
    offer.status = status;
    return offer;
}

// GoogleTest runs SetUp before and TearDown after each test, even when an assertion failed in
// between. A test may therefore move the fixed time without affecting the next one.
class RotaPresentation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::Clock::setDeviceTimeZone(QTimeZone("Europe/London"));
        // Wednesday 15 July 2026, 10:40 in London.
        platform::Clock::setFixedNow(july(15, 10, 40));
    }
    void TearDown() override { platform::Clock::reset(); }
};

} // namespace

// The expected triples are shifts, worked minutes and rest days for the week from Monday 13 July.
// For a full-time driver a day rests if it has neither a counted shift nor a request. For zero
// hours, offers decide, and without one only Saturday and Sunday rest.
TEST_F(RotaPresentation, WeekStatsCountShiftsMinutesAndRestDays)
{
    const auto available = WorkAvailabilityKind::available;
    const auto unavailable = WorkAvailabilityKind::unavailable;
    QList<Shift> weekdays;
    // Monday to Friday at 8 hours each gives 5 × 480 = 2400 minutes and leaves two rest days. All
    // five share one id and are still counted as five, so the count does not go by id.
    for (int day = 13; day <= 17; ++day)
        weekdays.append(shiftOn("weekday", july(day, 8), july(day, 16)));
    Shift cancelled = shiftOn("cancelled", july(18, 8), july(18, 16));
    cancelled.status = ShiftStatus::cancelled;
    // Two shifts of 240 minutes that overlap from 10:00 to 12:00. Their time is merged into
    // 08:00–14:00, so the total is 360 and not 480, while the shift count remains 2.
    const QList<Shift> overlapping
        = {shiftOn("a", july(14, 8), july(14, 12)), shiftOn("b", july(14, 10), july(14, 14))};
    DriverAvailabilityRequest rejected = allDayRequest(QDate(2026, 7, 18), QDate(2026, 7, 18));
    rejected.status = AvailabilityRequestStatus::rejected;
    // Weekdays are numbered from Monday as 1, so this skips Friday to Sunday and leaves four days
    // that can rest.
    const auto afterThursday = [](const CompanyDateTime &day) { return day.weekday() > 4; };
    struct Case
    {
        const char *name;
        EmploymentType type;
        QList<Shift> shifts;
        QList<DriverAvailabilityRequest> requests;
        QList<WorkAvailabilityOffer> offers;
        // Most cases leave this empty, meaning no day is skipped. Calling an empty std::function
        // throws, so it has to be tested before use.
        std::function<bool(const CompanyDateTime &)> skipDay;
        DriverRotaWeekStats stats;
    };
    // In the zero-hours case with two offers, the unavailable Wednesday becomes a rest day, and
    // the available Sunday stops being one. Together with Saturday, which has no offer, that is 2
    // again. A withdrawn offer changes nothing, so Saturday and Sunday rest as they would without
    // offers.
    const Case cases[] = {
        {"full time, five shifts", EmploymentType::fullTime, weekdays, {}, {}, {}, {5, 2400, 2}},
        {"a pending Saturday request",
         EmploymentType::fullTime,
         weekdays,
         {allDayRequest(QDate(2026, 7, 18), QDate(2026, 7, 18))},
         {},
         {},
         {5, 2400, 1}},
        {"a rejected request still fills its day",
         EmploymentType::fullTime,
         {},
         {rejected},
         {},
         {},
         {0, 0, 6}},
        {"a cancelled shift counts nothing",
         EmploymentType::fullTime,
         {cancelled},
         {},
         {},
         {},
         {0, 0, 7}},
        {"overlapping shifts count once",
         EmploymentType::fullTime,
         overlapping,
         {},
         {},
         {},
         {2, 360, 6}},
        {"zero hours without offers rests at weekends",
         EmploymentType::zeroHours,
         {},
         {},
         {},
         {},
         {0, 0, 2}},
        {"zero hours: unavailable Wednesday, available Sunday",
         EmploymentType::zeroHours,
         {},
         {},
         {offerOn("w", QDate(2026, 7, 15), unavailable),
          offerOn("s", QDate(2026, 7, 19), available)},
         {},
         {0, 0, 2}},
        {"a withdrawn offer decides nothing",
         EmploymentType::zeroHours,
         {},
         {},
         {offerOn("w", QDate(2026, 7, 15), unavailable, WorkAvailabilityOfferStatus::withdrawn)},
         {},
         {0, 0, 2}},
        {"days past the cutoff add nothing",
         EmploymentType::fullTime,
         {},
         {},
         {},
         afterThursday,
         {0, 0, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Presentation::calendarWeekStats(c.requests, londonClock(), c.type, c.shifts,
                                                  july(13), c.skipDay, c.offers),
                  c.stats);
    }
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping and
    // would split the macro's arguments at the commas inside them.
    EXPECT_EQ((DriverRotaWeekStats{1, 45, 1}).shiftCountLabel(), QStringLiteral("1 Shift"));
    EXPECT_EQ((DriverRotaWeekStats{0, 45, 1}).totalHoursLabel(), QStringLiteral("45m"));
    // 2310 minutes are 38 × 60 + 30. Below one hour the hour part is dropped, as in the line
    // above.
    EXPECT_EQ((DriverRotaWeekStats{0, 2310, 0}).totalHoursLabel(), QStringLiteral("38h 30m"));
    EXPECT_EQ((DriverRotaWeekStats{0, 0, 0}).shiftCountLabel(), QStringLiteral("0 Shifts"));
    EXPECT_EQ((DriverRotaWeekStats{0, 0, 1}).restDayLabel(), QStringLiteral("1 Rest day"));
}

// One offer decides a day. Withdrawn offers and those of other days are passed over, then an
// unavailable one beats any available one, wherever it stands in the list.
TEST_F(RotaPresentation, AnUnavailableOfferWinsTheDayInEitherOrder)
{
    const QDate wednesday(2026, 7, 15);
    const WorkAvailabilityOffer availableA
        = offerOn("available-a", wednesday, WorkAvailabilityKind::available);
    const WorkAvailabilityOffer availableB
        = offerOn("available-b", wednesday, WorkAvailabilityKind::available);
    const WorkAvailabilityOffer unavailable
        = offerOn("unavailable", wednesday, WorkAvailabilityKind::unavailable);
    const WorkAvailabilityOffer withdrawn
        = offerOn("withdrawn", wednesday, WorkAvailabilityKind::unavailable,
                  WorkAvailabilityOfferStatus::withdrawn);
    // A part-day offer runs between real instants and its end is excluded. Ending at 00:00 on the
    // 15th, it belongs to the 14th only.
    WorkAvailabilityOffer partDayEndingAtMidnight;
    partDayEndingAtMidnight.id = QStringLiteral("evening");
    partDayEndingAtMidnight.allDay = false;
    partDayEndingAtMidnight.startAt = july(14, 18);
    partDayEndingAtMidnight.endAt = july(15, 0);
    struct Case
    {
        const char *name;
        QList<WorkAvailabilityOffer> offers;
        std::optional<QString> decidingId;
    };
    // Between equals, the first in the list wins: available-b is chosen because it is listed
    // first, not by its id.
    const Case cases[] = {
        {"available first", {availableA, unavailable}, QStringLiteral("unavailable")},
        {"unavailable first", {unavailable, availableA}, QStringLiteral("unavailable")},
        {"two available", {availableB, availableA}, QStringLiteral("available-b")},
        {"withdrawn only", {withdrawn}, std::nullopt},
        {"withdrawn beside available", {withdrawn, availableA}, QStringLiteral("available-a")},
        {"ending at the day's start", {partDayEndingAtMidnight}, std::nullopt},
        {"another date",
         {offerOn("x", QDate(2026, 7, 16), WorkAvailabilityKind::available)},
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<WorkAvailabilityOffer> offer
            = WorkAvailabilityPresentation::offerForDay(londonClock(), july(15, 9), c.offers);
        // The optional is spelled out because a plain QString and std::nullopt have no common type
        // for the conditional operator.
        EXPECT_EQ(offer ? std::optional<QString>(offer->id) : std::nullopt, c.decidingId);
    }
    EXPECT_EQ(Presentation::emptyDayLabel(londonClock(), july(15), EmploymentType::zeroHours,
                                          {availableA, unavailable}),
              QStringLiteral("Unavailable"));
    // On a weekday without an offer, a zero-hours driver has "Not set" and not a rest day, which
    // matches the week totals above. For a full-time driver the next check expects "Rest day" even
    // though an available offer is present.
    EXPECT_EQ(Presentation::emptyDayLabel(londonClock(), july(15), EmploymentType::zeroHours, {}),
              QStringLiteral("Not set"));
    EXPECT_EQ(Presentation::emptyDayLabel(londonClock(), july(15), EmploymentType::fullTime,
                                          {availableA}),
              QStringLiteral("Rest day"));
}

// 00:00:00–23:59:59 UTC of 14 July is 01:00 on the 14th to 00:59:59 on the 15th in London.
TEST_F(RotaPresentation, AOneDayRequestInLondonSummerFillsOneRotaDay)
{
    const QList<DriverAvailabilityRequest> requests
        = {allDayRequest(QDate(2026, 7, 14), QDate(2026, 7, 14))};
    // An all-day request is matched by its stored date. Matched by instants, it would also touch
    // the first hour of the 15th in London and fill two days.
    EXPECT_EQ(Presentation::availabilityForDay(londonClock(), july(13, 12), requests).size(), 0);
    EXPECT_EQ(Presentation::availabilityForDay(londonClock(), july(14, 12), requests).size(), 1);
    EXPECT_EQ(Presentation::availabilityForDay(londonClock(), july(15, 12), requests).size(), 0);

    // A part-day request, in contrast, is compared by instants with an excluded end, so 20:00 to
    // midnight stays on the 14th.
    DriverAvailabilityRequest partDay;
    partDay.allDay = false;
    partDay.startAt = july(14, 20);
    partDay.endAt = july(15, 0);
    EXPECT_EQ(Presentation::availabilityForDay(londonClock(), july(14), {partDay}).size(), 1);
    EXPECT_EQ(Presentation::availabilityForDay(londonClock(), july(15), {partDay}).size(), 0);
}

// Badges depend on the attendance record, the fixed time of 10:40 and the latest checks of the
// assigned vehicle. A required check is only asked for once the driver has checked in: tomorrow's
// shift has the same vehicle and an old check, yet is just upcoming.
TEST_F(RotaPresentation, BadgesFollowAttendanceTheClockAndTheRequiredCheck)
{
    DriverRotaHubData hub;
    hub.clock = londonClock();
    hub.company.requireWalkaroundForShift = true;
    Shift today = shiftOn("today", july(15, 8), july(15, 16));
    today.vehicleAssignmentMode = VehicleAssignmentMode::fixed;
    today.assignedVehicleIds = {QStringLiteral("van-1")};
    AttendanceRecord started;
    started.id = started.shiftId = today.id;
    started.actualStart = july(15, 7, 55);

    WalkaroundCheck yesterday;
    yesterday.vehicle.id = QStringLiteral("van-1");
    yesterday.status = WalkaroundCheckStatus::pass;
    yesterday.items = {ChecklistItem{}};
    yesterday.startedAt = july(14, 7);
    yesterday.submittedAt = july(14, 7, 10);
    // A copy with only the times moved to the 15th, so the lost badge can only be due to the date.
    // It was submitted at 07:10, before the 07:55 start, and still counts for the shift.
    WalkaroundCheck thisMorning = yesterday;
    thisMorning.startedAt = july(15, 7);
    thisMorning.submittedAt = july(15, 7, 10);

    using Kind = DriverRotaShiftBadgeKind;
    struct Case
    {
        const char *name;
        Shift shift;
        std::optional<AttendanceRecord> record;
        QList<WalkaroundCheck> checks;
        QList<Kind> badges;
    };
    Shift later = shiftOn("later", july(15, 14), july(15, 20));
    Shift missed = shiftOn("missed", july(14, 8), july(14, 16));
    missed.status = ShiftStatus::missed;
    Shift tomorrow = today;
    tomorrow.id = QStringLiteral("tomorrow");
    tomorrow.scheduledStart = july(16, 8);
    tomorrow.scheduledEnd = july(16, 16);
    const Case cases[] = {
        {"checked in, last check yesterday",
         today,
         started,
         {yesterday},
         {Kind::checkedIn, Kind::plimSorraRequired}},
        {"checked in, checked this morning", today, started, {thisMorning}, {Kind::checkedIn}},
        {"later today, no vehicle", later, std::nullopt, {}, {Kind::upcoming}},
        {"tomorrow, not checked in", tomorrow, std::nullopt, {yesterday}, {Kind::upcoming}},
        {"missed without attendance", missed, std::nullopt, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The hub is shared by all cases, so the previous attendance is removed first; otherwise a
        // record could remain for a case that expects none.
        hub.attendanceByShiftId.clear();
        if (c.record)
            hub.attendanceByShiftId.insert(c.shift.id, *c.record);
        hub.submittedChecks = c.checks;
        // The lists are compared in order, so checkedIn has to come before plimSorraRequired.
        EXPECT_EQ(Presentation::badgesForShift(hub, c.shift), c.badges);
    }
    // The choice goes by rank and not by position: checkedIn is last in this list and still wins.
    EXPECT_EQ(
        Presentation::primaryBadge({Kind::upcoming, Kind::plimSorraRequired, Kind::checkedIn}),
        Kind::checkedIn);
    EXPECT_EQ(Presentation::primaryBadge({}), std::nullopt);

    // Worked past its end without clocking out: completed, so no check is offered.
    platform::Clock::setFixedNow(july(15, 17));
    // The record has a start but no end. At 17:00 the planned end of 16:00 has passed, and that
    // alone completes the shift. The clock is moved only now because the cases above rely on
    // 10:40.
    EXPECT_TRUE(Presentation::isShiftCompleted(started, londonClock(), today));
    EXPECT_FALSE(Presentation::isShiftUpcoming(started, londonClock(), today));
    EXPECT_FALSE(Presentation::plimSorraAvailableForShift(started, londonClock(), today));
}

// A shift with a running attendance record comes first, otherwise the earliest one of the day.
// Standby shifts are left out, even if they are listed first and cover the current time.
TEST_F(RotaPresentation, TodaysMainShiftIsTheOneBeingWorkedAndNeverAStandby)
{
    DriverRotaHubData hub;
    hub.clock = londonClock();
    Shift standby = shiftOn("standby", july(15, 6), july(15, 18));
    standby.kind = ShiftKind::standby;
    hub.shifts = {standby};
    EXPECT_EQ(hub.primaryTodayShift(), std::nullopt);
    hub.shifts = {standby, shiftOn("early", july(15, 6), july(15, 10)),
                  shiftOn("late", july(15, 14), july(15, 20))};
    // Nobody has checked in yet, so the early shift is chosen although it ended at 10:00, before
    // the fixed time.
    EXPECT_EQ(hub.primaryTodayShift()->id, QStringLiteral("early"));
    AttendanceRecord working;
    working.actualStart = july(15, 14);
    // The hub finds the record through the map key; the record's own shiftId is left unset here.
    hub.attendanceByShiftId.insert(QStringLiteral("late"), working);
    EXPECT_EQ(hub.primaryTodayShift()->id, QStringLiteral("late"));
}

// A week is named by its Monday. The one holding the fixed time gets a name, others a range ending
// six days later, so 27 July runs to 2 August.
TEST_F(RotaPresentation, WeekLabelsNameTheCurrentWeekAndSpanMonths)
{
    EXPECT_EQ(Presentation::weekNavigationCenterLabel(londonClock(), july(13)),
              QStringLiteral("This Week"));
    EXPECT_EQ(Presentation::weekNavigationCenterLabel(londonClock(), july(20)),
              QStringLiteral("20 Jul – 26 Jul"));
    EXPECT_EQ(Presentation::weekDateRangeLabel(londonClock(), july(27)),
              QStringLiteral("27 Jul – 2 Aug"));
    EXPECT_EQ(Presentation::compactDateParts(londonClock(), july(15, 23, 30)),
              (DriverRotaCompactDateParts{QStringLiteral("WED"), QStringLiteral("15"),
                                          QStringLiteral("JUL")}));
}

// The display name needs the vehicle itself, while the registration can also come from a separate
// map of registrations. A nickname of spaces is treated as missing, so the make is shown.
TEST_F(RotaPresentation, VehicleTextsComeFromTheFirstAssignedVehicle)
{
    Shift shift = shiftOn("s", july(15, 8), july(15, 16));
    shift.vehicleAssignmentMode = VehicleAssignmentMode::fixed;
    shift.assignedVehicleIds = {QStringLiteral("van-1")};
    Vehicle van;
    van.id = QStringLiteral("van-1");
    van.registration = QStringLiteral("AB12 CDE");
    van.nickname = QStringLiteral("  ");
    van.make = QStringLiteral("Ford");
    const QHash<QString, Vehicle> vehicles = {{van.id, van}};
    EXPECT_EQ(Presentation::vehicleDisplayName(shift, vehicles), QStringLiteral("Ford"));
    EXPECT_EQ(Presentation::vehicleRegistration(shift, vehicles, {}), QStringLiteral("AB12 CDE"));
    EXPECT_EQ(Presentation::vehicleFleetLabel(shift, vehicles), std::nullopt);
    // The text differs from the vehicle's own registration, so the result reveals which source was
    // used. This map only serves when the vehicle is not found.
    const QHash<QString, QString> registrations = {{van.id, QStringLiteral("OLD 1")}};
    EXPECT_EQ(Presentation::vehicleDisplayName(shift, {}), std::nullopt);
    EXPECT_EQ(Presentation::vehicleRegistration(shift, {}, registrations), QStringLiteral("OLD 1"));
    shift.assignedVehicleIds.clear();
    shift.vehicleAssignmentMode = VehicleAssignmentMode::none;
    // Both maps still know the van, but with nothing assigned to the shift there is no
    // registration to show.
    EXPECT_EQ(Presentation::vehicleRegistration(shift, vehicles, registrations), std::nullopt);
}

} // namespace driver_rota_presentation_test
