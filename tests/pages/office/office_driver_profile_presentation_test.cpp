/*
 * Checks the rules behind a driver's profile in the office: which time windows to fetch, what is
 * derived from the fetched records, how the editors read and save text, and how rows are worded. A
 * range and a moment go into windowsFor, and its windows then go into derive together with the
 * fetched shifts. The editors run from stored user to initial text, and from typed text to a
 * changed user or to nothing when the input is refused. The helpers work in London time, so clock
 * changes and the gap between UTC and company dates are part of many cases.
 */
#include "pages/office/office_driver_profile_presentation.h"

#include <gtest/gtest.h>

namespace office_driver_profile_presentation_test {

namespace {

namespace P = OfficeDriverProfilePresentation;
using platform::DateTime;

// A named zone, not a fixed offset, so that dates in winter get +00:00 and dates in summer +01:00.
CompanyClock profileLondon()
{
    return CompanyClock::forTimezone(QStringLiteral("Europe/London"));
}

// The hour and minute are London wall time: 8 on 2 June 2025 is the instant 07:00 UTC.
DateTime profileAt(const QDate &day, int hour, int minute = 0)
{
    return profileLondon().combineLocal(day, hour, minute).instant();
}

// Measures elapsed time between instants, not the difference on the wall clock. The division drops
// part hours, so 23 h 59 min would count as 23.
qint64 profileHours(const CompanyDateTime &start, const CompanyDateTime &end)
{
    return end.instant().secondsSince(start.instant()) / 3600;
}

// The end is a number of elapsed hours after the start, so a start at 22:00 with 8 hours ends at
// 06:00 on the next day.
Shift profileShift(const QString &id, const DateTime &start, int hours = 8)
{
    Shift shift;
    shift.id = id;
    shift.driverId = QStringLiteral("d");
    shift.scheduledStart = start;
    shift.scheduledEnd = start.addSeconds(hours * 3600);
    return shift;
}

} // namespace

TEST(OfficeDriverProfilePresentation, DayAndWeekAreExactDurationsEvenWhenTheClocksChange)
{
    const struct
    {
        const char *name;
        DateTime now;
        OfficeDriverProfileRange range;
        qint64 hours;
        // The text carries the UTC offset, which shows that the start takes the offset in force at
        // that midnight, before the clocks change.
        QString periodStart;
    } cases[] = {
        {"day the clocks go forward", profileAt(QDate(2025, 3, 30), 12),
         OfficeDriverProfileRange::today, 24, "2025-03-30T00:00:00.000+00:00"},
        {"day the clocks go back", profileAt(QDate(2025, 10, 26), 12),
         OfficeDriverProfileRange::today, 24, "2025-10-26T00:00:00.000+01:00"},
        {"week the clocks go forward", profileAt(QDate(2025, 3, 27), 12),
         OfficeDriverProfileRange::week, 168, "2025-03-24T00:00:00.000+00:00"},
        {"week the clocks go back", profileAt(QDate(2025, 10, 22), 12),
         OfficeDriverProfileRange::week, 168, "2025-10-20T00:00:00.000+01:00"},
    };
    // These periods are elapsed time, not calendar days. On 30 March 2025 the wall day has 23
    // hours, so the 24-hour period ends at 01:00 on the 31st. The week from 20 October ends at
    // 23:00 on Sunday the 26th.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const OfficeDriverProfileWindows w = P::windowsFor(profileLondon(), c.range, c.now);
        EXPECT_EQ(profileHours(w.periodStart, w.periodEnd), c.hours);
        EXPECT_EQ(w.periodStart.toIso8601String(), c.periodStart);
    }
}

TEST(OfficeDriverProfilePresentation, MonthAndYearWindowsFollowTheCalendarAndTheFetchWindow)
{
    const CompanyClock clock = profileLondon();
    // December rolls over into January of the next year.
    const OfficeDriverProfileWindows december
        = P::windowsFor(clock, OfficeDriverProfileRange::month, profileAt(QDate(2025, 12, 10), 9));
    // Unlike the day and the week, the month and the year end at a calendar boundary, the first
    // day of the next one.
    EXPECT_EQ(december.monthStart.date(), QDate(2025, 12, 1));
    EXPECT_EQ(december.monthEnd.date(), QDate(2026, 1, 1));
    EXPECT_EQ(december.yearEnd.date(), QDate(2026, 1, 1));
    // Month: 90 days back; the month's end lies past now plus 14 days, so it is the fetch end.
    EXPECT_EQ(december.fetchStart.instant(), december.todayStart.instant().addSeconds(-7776000));
    // Now plus 14 days is 24 December, earlier than the month's end on 1 January. The later of the
    // two is the fetch end.
    EXPECT_EQ(december.fetchEnd.instant(), december.monthEnd.instant());

    // Week near its end: now plus 14 days is later than the period's end.
    const DateTime friday = profileAt(QDate(2025, 12, 12), 9);
    const OfficeDriverProfileWindows week
        = P::windowsFor(clock, OfficeDriverProfileRange::week, friday);
    // 1209600 seconds are 14 days. The week ends on Monday 15 December, so the fetch runs on to
    // Friday 26 December at 09:00, time of day included.
    EXPECT_EQ(week.fetchEnd.instant(), friday.addSeconds(1209600));

    // A year whose first week began in the previous year fetches from 1 January only.
    const OfficeDriverProfileWindows year
        = P::windowsFor(clock, OfficeDriverProfileRange::year, profileAt(QDate(2026, 1, 2), 9));
    // 2 January 2026 is a Friday and its week began on Monday 29 December. The week window keeps
    // that start even though the fetch begins three days later.
    EXPECT_EQ(year.weekStart.date(), QDate(2025, 12, 29));
    EXPECT_EQ(year.fetchStart.date(), QDate(2026, 1, 1));
    EXPECT_TRUE(year.fetchStart.isAfter(year.weekStart));
}

TEST(OfficeDriverProfilePresentation, WeekHoursInAYearViewCountOnlyShiftsFromTheFirstOfJanuary)
{
    const DateTime now = profileAt(QDate(2026, 1, 2), 20);
    const OfficeDriverProfileWindows w
        = P::windowsFor(profileLondon(), OfficeDriverProfileRange::year, now);
    OfficeDriverProfileFetched fetched;
    fetched.clock = profileLondon();
    // What the fetch from 1 January finds: only the shift of the 1st, not the one of 30 December.
    fetched.shifts = {profileShift(QStringLiteral("jan1"), profileAt(QDate(2026, 1, 1), 8))};
    const OfficeDriverProfileData data = P::derive(fetched, w, OfficeDriverProfileRange::year);
    // One shift of 8 hours makes 480 minutes. Week totals in the year view rest on what was
    // fetched, so work on 29 to 31 December is not in them.
    EXPECT_EQ(data.weekHours.scheduledMinutes, 480);
    EXPECT_EQ(data.weekHours.shiftCount, 1);
}

TEST(OfficeDriverProfilePresentation, UpcomingShiftsAreTheNextFiveWithoutCancelledOnes)
{
    // A Monday, so the week range covers 2 to 8 June, which decides which shifts land in
    // periodShifts below.
    const DateTime now = profileAt(QDate(2025, 6, 2), 12);
    const OfficeDriverProfileWindows w
        = P::windowsFor(profileLondon(), OfficeDriverProfileRange::week, now);
    OfficeDriverProfileFetched fetched;
    fetched.clock = profileLondon();
    // This shift runs from 06:00 to 14:00 and is still going on at noon, yet it is not upcoming:
    // what counts is the start, not the end.
    fetched.shifts.append(profileShift(QStringLiteral("past"), profileAt(QDate(2025, 6, 2), 6)));
    // Seven shifts follow. With day 4 cancelled six remain, so the limit of five is what removes
    // day 9.
    for (int day = 3; day <= 9; ++day) {
        Shift shift
            = profileShift(QStringLiteral("day%1").arg(day), profileAt(QDate(2025, 6, day), 8));
        if (day == 4)
            shift.status = ShiftStatus::cancelled;
        // A standby shift takes one of the five places like a timed one.
        if (day == 5) {
            shift.kind = ShiftKind::standby;
            shift.standbyPeriod = StandbyPeriod::morning;
        }
        fetched.shifts.append(shift);
    }
    const OfficeDriverProfileData data = P::derive(fetched, w, OfficeDriverProfileRange::week);
    QStringList ids;
    for (const Shift &shift : data.upcomingShifts)
        ids.append(shift.id);
    EXPECT_EQ(ids, (QStringList{"day3", "day5", "day6", "day7", "day8"}));
    // The period's shifts, latest first, cancelled ones included.
    ASSERT_FALSE(data.periodShifts.isEmpty());
    // Day 9 starts after the week has ended, so day 8 is the latest. A missing period filter would
    // put "day9" here.
    EXPECT_EQ(data.periodShifts.first().id, QStringLiteral("day8"));
    EXPECT_EQ(data.periodShifts.last().id, QStringLiteral("past"));
    // The morning shift still counts for today although it is not among the upcoming ones.
    EXPECT_EQ(data.todayShifts.size(), 1);
}

TEST(OfficeDriverProfilePresentation, AShiftUsesItsDepotsGraceElseTheCompanyDefault)
{
    OfficeDriverProfileData data;
    data.company.defaultAttendanceGraceMinutes = 7;
    Depot depot;
    depot.id = QStringLiteral("north");
    depot.attendanceGraceMinutes = 15;
    data.depots = {depot};
    Shift atNorth = profileShift(QStringLiteral("a"), profileAt(QDate(2025, 6, 2), 8));
    atNorth.depotId = QStringLiteral("north");
    Shift elsewhere = atNorth;
    // No depot in the list has this id. A depot id that cannot be found must fall back to the
    // company's 7 minutes and not fail or give 0.
    elsewhere.depotId = QStringLiteral("closed-depot");
    EXPECT_EQ(data.graceFor(atNorth), 15);
    EXPECT_EQ(data.graceFor(elsewhere), 7);
}

TEST(OfficeDriverProfilePresentation, ContractedHoursAndHolidayDaysReadAsTheOfficeCountsThem)
{
    const struct
    {
        const char *name;
        EmploymentType type;
        // No value and 0 are different things: full time without hours reads "—", while zero hours
        // without a value reads "0".
        std::optional<double> contracted;
        std::optional<double> holiday;
        QString contractedText;
        QString holidayText;
    } cases[] = {
        {"full time, nothing set", EmploymentType::fullTime, std::nullopt, std::nullopt, "—",
         "Company default"},
        {"zero hours, nothing set", EmploymentType::zeroHours, std::nullopt, std::nullopt, "0",
         "0 (unless set)"},
        {"37 hours", EmploymentType::fullTime, 37.0, std::nullopt, "37", "Company default"},
        {"225 h at 37.5 h a week", EmploymentType::fullTime, 37.5, 225.0, "37.5", "30"},
        {"224 h with no contracted hours", EmploymentType::fullTime, std::nullopt, 224.0, "—",
         "28"},
    };
    // Holiday hours become days by dividing by a fifth of the weekly hours: 37.5 / 5 is 7.5, and
    // 225 / 7.5 is 30. Without contracted hours a day counts as 8 hours, so 224 gives 28.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AppUser driver;
        driver.employmentType = c.type;
        driver.contractedHoursPerWeek = c.contracted;
        driver.annualHolidayEntitlementHours = c.holiday;
        EXPECT_EQ(P::contractedHoursLabel(driver), c.contractedText);
        EXPECT_EQ(P::holidayDaysLabel(driver), c.holidayText);
    }
}

TEST(OfficeDriverProfilePresentation, TheEmploymentEditorSavesOnlyNumbersItCanRead)
{
    // The stored user has both numbers set, so the row with two blank fields proves that clearing
    // a field removes the old value instead of keeping 40 and 224.
    AppUser stored;
    stored.employmentType = EmploymentType::fullTime;
    stored.contractedHoursPerWeek = 40.0;
    stored.annualHolidayEntitlementHours = 224.0;
    const struct
    {
        const char *name;
        EmploymentType chosen;
        QString contracted;
        QString holiday;
        bool saves;
        // Expected result of a save. Rows that do not save leave these last three empty, and the
        // loop moves on before reading them.
        EmploymentType type;
        std::optional<double> contractedHours;
        std::optional<double> holidayHours;
    } cases[] = {
        {"a decimal comma", EmploymentType::fullTime, " 37,5 ", "224", true,
         EmploymentType::fullTime, 37.5, 224.0},
        {"no number", EmploymentType::fullTime, "x", "", false, {}, {}, {}},
        {"a negative number", EmploymentType::fullTime, "-1", "", false, {}, {}, {}},
        {"a negative holiday", EmploymentType::fullTime, "37", "-8", false, {}, {}, {}},
        {"not finite", EmploymentType::fullTime, "inf", "", false, {}, {}, {}},
        {"full time with 0 is zero hours", EmploymentType::fullTime, "0", "", true,
         EmploymentType::zeroHours, 0.0, std::nullopt},
        {"zero hours with 20", EmploymentType::zeroHours, "20", "", true, EmploymentType::zeroHours,
         20.0, std::nullopt},
        {"blank zero hours is 0", EmploymentType::zeroHours, "", "", true,
         EmploymentType::zeroHours, 0.0, std::nullopt},
        {"full time with both blank clears both", EmploymentType::fullTime, "", " ", true,
         EmploymentType::fullTime, std::nullopt, std::nullopt},
        {"224 holiday hours kept", EmploymentType::fullTime, P::initialContracted(stored),
         P::initialHoliday(stored), true, EmploymentType::fullTime, 40.0, 224.0},
    };
    // The saved type can differ from the chosen one: full time with 0 hours is stored as zero
    // hours. The reverse does not happen, as zero hours with 20 keeps its type. A blank field
    // means no value for full time but 0 for zero hours.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<AppUser> saved
            = P::savedEmployment(stored, {c.chosen, c.contracted, c.holiday});
        // ASSERT ends the test on a mismatch, so the optional is not dereferenced below when a
        // save was expected but refused.
        ASSERT_EQ(saved.has_value(), c.saves);
        if (!saved)
            continue;
        EXPECT_EQ(saved->employmentType, c.type);
        EXPECT_EQ(saved->contractedHoursPerWeek, c.contractedHours);
        EXPECT_EQ(saved->annualHolidayEntitlementHours, c.holidayHours);
    }
    // The field holds hours, not the 28 days the label would show. Opening the editor and saving
    // it unchanged therefore gives back exactly 224, as the last table row checks.
    EXPECT_EQ(P::initialHoliday(stored), QStringLiteral("224"));
}

TEST(OfficeDriverProfilePresentation, EmploymentFieldsOpenWithTheStoredValuesWritten)
{
    AppUser driver;
    driver.contractedHoursPerWeek = 37.5;
    driver.annualHolidayEntitlementHours = 112.5;
    EXPECT_EQ(P::initialContracted(driver), QStringLiteral("37.5"));
    EXPECT_EQ(P::initialHoliday(driver), QStringLiteral("112.5"));
    // A missing value opens as a blank field here, but as "0" once the type is zero hours, the
    // same value that a blank field saves for that type.
    driver.contractedHoursPerWeek.reset();
    EXPECT_EQ(P::initialContracted(driver), QString());
    driver.employmentType = EmploymentType::zeroHours;
    EXPECT_EQ(P::initialContracted(driver), QStringLiteral("0"));
}

TEST(OfficeDriverProfilePresentation, ParseOptionalReadsPlainNumbersInTheCLocaleOnly)
{
    // A decimal comma is read as a point and outer blanks are dropped. Blank and unreadable text
    // both give no value, so a caller that must tell them apart has to look at the text too.
    // "1e400" is too large for a double and, like "nan", gives none, so nothing non-finite gets
    // through.
    const struct
    {
        QString text;
        std::optional<double> value;
    } cases[] = {
        {"37,5", 37.5},        {" 12.25 ", 12.25},      {"", std::nullopt},
        {"  ", std::nullopt},  {"x", std::nullopt},     {"1.2.3", std::nullopt},
        {"nan", std::nullopt}, {"1e400", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(P::parseOptional(c.text), c.value);
    }
}

TEST(OfficeDriverProfilePresentation, TheDetailsEditorTrimsAndKeepsAnUnknownHomeDepot)
{
    AppUser driver;
    driver.id = QStringLiteral("d");
    // The e-mail and the notification flag have no field in this editor. They are set here to
    // prove that saving carries them over from the stored user.
    driver.email = QStringLiteral("amy@example.com");
    driver.homeDepotId = QStringLiteral("closed-depot");
    driver.skipLateNotifications = true;
    OfficeDriverDetailsFields fields;
    fields.name = QStringLiteral("  Amy Driver ");
    // A phone of blanks is saved as no phone, not as an empty string.
    fields.phone = QStringLiteral("   ");
    fields.licenceNumber = QStringLiteral(" AB123 ");
    fields.licenceExpiry = QDate(2030, 5, 1);
    const std::optional<AppUser> saved = P::savedDetails(driver, fields);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->displayName, QStringLiteral("Amy Driver"));
    EXPECT_EQ(saved->phone, std::nullopt);
    EXPECT_EQ(saved->licenceNumber, QStringLiteral("AB123"));
    ASSERT_TRUE(saved->licenceExpiry);
    EXPECT_EQ(saved->licenceExpiry->date(), QDate(2030, 5, 1));
    EXPECT_EQ(saved->homeDepotId, QStringLiteral("closed-depot")) << "the drop-down untouched";
    EXPECT_EQ(saved->email, driver.email);
    EXPECT_TRUE(saved->skipLateNotifications);

    // The flag separates two cases that both leave homeDepotId empty: a drop-down left alone,
    // which keeps the stored depot, and "None" picked, which clears it. Without it, saving another
    // field would wipe a depot that is not in the list.
    fields.homeDepotChosen = true;
    fields.homeDepotId.reset();
    EXPECT_EQ(P::savedDetails(driver, fields)->homeDepotId, std::nullopt) << "None chosen";

    fields.name = QStringLiteral("   ");
    EXPECT_FALSE(P::savedDetails(driver, fields)) << "a blank name blocks saving";
}

TEST(OfficeDriverProfilePresentation, TheLicenceExpiryReadsWithItsYear)
{
    AppUser driver;
    // With neither number nor expiry the label is a dash, so the row is not left blank.
    EXPECT_EQ(P::licenceLabel(driver, profileLondon()), QStringLiteral("—"));
    driver.licenceNumber = QStringLiteral(" SMITH712 ");
    EXPECT_EQ(P::licenceLabel(driver, profileLondon()), QStringLiteral("SMITH712"));
    // Stored as the day at midnight UTC; a weekday and day alone would read as next week.
    driver.licenceExpiry = DateTime::utc(2027, 12, 22);
    EXPECT_EQ(P::licenceLabel(driver, profileLondon()),
              QStringLiteral("SMITH712 · exp 22/12/2027"));
}

TEST(OfficeDriverProfilePresentation, EditorFieldsSayWhatIsWrongAndNothingWhenRight)
{
    // An empty message means the field is fine, and a blank field is fine because the hours are
    // optional. Text that gives no finite number is reported as such, so "inf" gets that message;
    // "-1" can be read and gets the one about negatives.
    const struct
    {
        const char *text;
        const char *hours;
    } hours[] = {
        {"", ""},
        {" 37,5 ", ""},
        {"0", ""},
        {"abc", "Enter a number of hours"},
        {"inf", "Enter a number of hours"},
        {"-1", "Cannot be negative"},
    };
    for (const auto &c : hours) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(P::hoursProblem(QString::fromLatin1(c.text)), QString::fromLatin1(c.hours));
    }
    EXPECT_EQ(P::nameProblem(QStringLiteral("  ")), QStringLiteral("Enter a name"));
    // Qt treats a null and an empty QString as equal, so this pins that there is no message and
    // not which of the two comes back.
    EXPECT_EQ(P::nameProblem(QStringLiteral(" Amy ")), QString());
}

TEST(OfficeDriverProfilePresentation, DepotsAreListedByNameInCodeUnitOrder)
{
    QList<Depot> depots;
    for (const char *name : {"beta", "Alpha", "Zulu"}) {
        Depot depot;
        depot.name = QString::fromLatin1(name);
        depots.append(depot);
    }
    QStringList names;
    for (const Depot &depot : P::depotsByName(depots))
        names.append(depot.name);
    // Capitals come before small letters in code units, Z being 0x5A and b 0x62. A locale-aware or
    // case-blind sort would put "beta" second.
    EXPECT_EQ(names, (QStringList{"Alpha", "Zulu", "beta"}));
}

TEST(OfficeDriverProfilePresentation, TheExpiryPickerStartsAYearAheadAndRollsLeapDays)
{
    EXPECT_EQ(P::expiryPickerStart(std::nullopt, QDate(2025, 6, 2)), QDate(2026, 6, 2));
    // 2025 has no 29 February, so the date rolls on to 1 March. QDate::addYears would give 28
    // February instead, so it cannot simply be swapped in here.
    EXPECT_EQ(P::expiryPickerStart(std::nullopt, QDate(2024, 2, 29)), QDate(2025, 3, 1));
    EXPECT_EQ(P::expiryPickerStart(QDate(2027, 1, 9), QDate(2025, 6, 2)), QDate(2027, 1, 9));
    EXPECT_EQ(P::expiryLabel(QDate(2027, 1, 9)), QStringLiteral("09/01/2027"));
    EXPECT_EQ(P::expiryLabel(std::nullopt), QStringLiteral("Optional"));
}

TEST(OfficeDriverProfilePresentation, CombineKeepsEachTimeOnItsAnchorsCompanyDate)
{
    const CompanyClock clock = profileLondon();
    // The shift runs from 22:00 on 2 June to 06:00 on 3 June, so its start and its end lie on
    // different dates.
    Shift night = profileShift(QStringLiteral("n"), profileAt(QDate(2025, 6, 2), 22), 8);
    const struct
    {
        const char *name;
        int hour;
        int minute;
        // Gives just the date, taken in company time; its own time of day is replaced by the hour
        // and minute of the row. With the end as anchor, 23:50 therefore falls on 3 June, not on
        // the evening the shift began.
        DateTime anchor;
        QString expected;
    } cases[] = {
        {"start kept", 22, 0, night.scheduledStart, "2025-06-02T22:00:00.000+01:00"},
        {"end kept", 6, 0, night.scheduledEnd, "2025-06-03T06:00:00.000+01:00"},
        {"an end of 23:50 stays on the end's day", 23, 50, night.scheduledEnd,
         "2025-06-03T23:50:00.000+01:00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(P::combine(clock, c.hour, c.minute, c.anchor).toIso8601String(), c.expected);
    }
    // A driver without attendance starts from the scheduled times.
    EXPECT_EQ(P::adjustInitialStart(night, std::nullopt, clock).hour(), 22);
    // The stored end is 05:00 UTC; the 6 shows that the picker opens in company time.
    EXPECT_EQ(P::adjustInitialEnd(night, std::nullopt, clock).hour(), 6);
}

TEST(OfficeDriverProfilePresentation, RecordTextsReadAsTheOfficeWritesThem)
{
    const CompanyClock clock = profileLondon();
    WalkaroundCheck fuel;
    fuel.vehicle.registration = QStringLiteral("AB12 CDE");
    // This key is what adds "Fuel check" after the registration.
    fuel.templateKey = QStringLiteral("operational_readings");
    fuel.mileage = 12345;
    // 00:30 on a summer night in London is still the day before in the stored UTC instant.
    fuel.submittedAt = profileAt(QDate(2025, 6, 3), 0, 30);
    EXPECT_EQ(P::checkVehicleLabel(fuel), QStringLiteral("AB12 CDE · Fuel check"));
    // The function takes no clock and prints the UTC date: 00:30 on 3 June in London is 23:30 UTC
    // on the 2nd.
    EXPECT_EQ(P::checkDate(fuel), QStringLiteral("02/06/2025"));
    EXPECT_EQ(P::checkMileage(fuel), QStringLiteral("12345.0 km"));

    ShiftVehicleUsage usage;
    usage.startedAt = profileAt(QDate(2025, 6, 2), 8, 5);
    usage.startMileage = 12345;
    // This text does take the clock and is in London time. A usage without an end reads "active".
    EXPECT_EQ(P::usagePeriod(usage, clock), QStringLiteral("02/06/2025 08:05 → active"));
    EXPECT_EQ(P::usageMileage(usage), QStringLiteral("start 12345.0"));
    usage.endedAt = profileAt(QDate(2025, 6, 3), 1, 7);
    usage.endMileage = 12400.5;
    // The end shows its time without a date, even though it falls on the next day.
    EXPECT_EQ(P::usagePeriod(usage, clock), QStringLiteral("02/06/2025 08:05 → 01:07"));
    EXPECT_EQ(P::usageMileage(usage), QStringLiteral("start 12345.0 · end 12400.5"));

    DriverNote note;
    // A note without a type name reads as "Note", and the category part is left out when there is
    // none.
    EXPECT_EQ(P::classificationLabel(note), QStringLiteral("Type: Note"));
    note.typeName = QStringLiteral("Warning");
    note.categoryName = QStringLiteral("Conduct");
    EXPECT_EQ(P::classificationLabel(note), QStringLiteral("Category: Conduct · Type: Warning"));
}

TEST(OfficeDriverProfilePresentation, TheActualTimesOfAShiftRow)
{
    const CompanyClock clock = profileLondon();
    Shift shift = profileShift(QStringLiteral("s"), profileAt(QDate(2025, 6, 2), 8));
    // No record at all is worded differently from a record that is still open, which shows "…" in
    // place of the end.
    EXPECT_EQ(P::actualLabel(shift, std::nullopt, clock), QStringLiteral("No check-in"));
    AttendanceRecord record = P::recordForAdjustment(shift);
    record.actualStart = profileAt(QDate(2025, 6, 2), 8, 2);
    EXPECT_EQ(P::actualLabel(shift, record, clock), QStringLiteral("08:02–…"));
    record.actualEnd = profileAt(QDate(2025, 6, 2), 16, 1);
    EXPECT_EQ(P::actualLabel(shift, record, clock), QStringLiteral("08:02–16:01"));
    // The kind is looked at before the times: the record still holds both, yet a standby row shows
    // a dash.
    shift.kind = ShiftKind::standby;
    EXPECT_EQ(P::actualLabel(shift, record, clock), QStringLiteral("—"));
}

} // namespace office_driver_profile_presentation_test
