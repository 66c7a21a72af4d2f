/*
 * Checks the texts and counts shown on a driver's profile: tenure, initials, worked hours, the
 * verified badge, the weekly check count and the driver id. Most tests walk a table of cases and
 * name the current one with SCOPED_TRACE, so a failure tells which row broke. Times are handed in
 * as arguments and built through one London clock, so results depend neither on the machine's time
 * zone nor on the current time. The helpers set just the fields a case is about and leave the rest
 * at their defaults.
 */
#include <gtest/gtest.h>

#include "checks/operational_readings_constants.h"
#include "pages/driver/driver_profile_presentation.h"

namespace driver_profile_presentation_test {

using platform::DateTime;
using Presentation = DriverProfilePresentation;

namespace {

// Built on the first call and kept for the whole run, so the returned reference stays valid and no
// other static has to be initialised before it.
const CompanyClock &profileLondonClock()
{
    static const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    return clock;
}

// The default hour is midday, which falls on the same calendar date in London and in UTC. Cases
// that test a date edge pass an hour or build the UTC instant themselves.
DateTime profileLondon(int year, int month, int day, int hour = 12)
{
    return profileLondonClock().combineLocal(QDate(year, month, day), hour, 0).instant();
}

// Status, verification and archiving are set independently, so a record can be valid by status and
// still carry an archive time.
DriverComplianceRecord profileRecord(ComplianceRecordStatus status, bool verified,
                                     bool archived = false)
{
    DriverComplianceRecord record;
    record.status = status;
    if (verified)
        record.verifiedAt = DateTime::utc(2026, 1, 2);
    if (archived)
        record.archivedAt = DateTime::utc(2026, 2, 2);
    return record;
}

} // namespace

// A month counts once its day of the month is reached in company time. From 15 March 2025 to 14
// March 2026 the months differ by 12, but 14 is below 15, so the label says 11; one day later it
// becomes "1 year".
TEST(DriverProfilePresentation, TenureCountsWholeCompanyLocalMonths)
{
    struct Case
    {
        const char *name;
        std::optional<DateTime> since;
        DateTime now;
        std::optional<QString> label;
    };
    // The joining day itself gives no label at all, which differs from "Less than a month". 31
    // January to 28 February stays below one month because day 31 is not reached, although
    // February is over. A zero month part is dropped, as in "1 year".
    const Case cases[] = {
        {"no time", std::nullopt, profileLondon(2026, 3, 1), std::nullopt},
        {"joined today", profileLondon(2026, 3, 1, 8), profileLondon(2026, 3, 1, 20), std::nullopt},
        // 23:30 UTC on 31 March is already 1 April in London.
        {"the company day decides", DateTime::utc(2026, 3, 31, 23, 30),
         profileLondon(2026, 4, 1, 22), std::nullopt},
        {"31 January to 28 February", profileLondon(2026, 1, 31), profileLondon(2026, 2, 28),
         QStringLiteral("Less than a month")},
        {"one month", profileLondon(2026, 1, 15), profileLondon(2026, 2, 15),
         QStringLiteral("1 month")},
        {"eleven months", profileLondon(2025, 3, 15), profileLondon(2026, 3, 14),
         QStringLiteral("11 months")},
        {"a year", profileLondon(2025, 3, 15), profileLondon(2026, 3, 15),
         QStringLiteral("1 year")},
        {"a year and a month", profileLondon(2025, 2, 10), profileLondon(2026, 3, 10),
         QStringLiteral("1 year, 1 month")},
        {"two years and one month", profileLondon(2024, 3, 15), profileLondon(2026, 4, 15),
         QStringLiteral("2 years, 1 month")},
        {"two years, five months", profileLondon(2023, 10, 1), profileLondon(2026, 3, 20),
         QStringLiteral("2 years, 5 months")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Presentation::membershipTenureLabelAt(profileLondonClock(), c.since, c.now),
                  c.label);
    }
    EXPECT_EQ(Presentation::memberSinceDateLabel(profileLondonClock(), profileLondon(2024, 3, 5)),
              QStringLiteral("5 Mar 2024"));
    // A missing date still yields a dash here, while the tenure label above yields no value, so
    // callers have to handle the two differently.
    EXPECT_EQ(Presentation::memberSinceDateLabel(profileLondonClock(), std::nullopt),
              QStringLiteral("—"));
}

// Words are split at any run of whitespace, tabs and line breaks included, and middle words are
// skipped: "Ben de la Cruz" gives B and C. A single word gives one letter, and a name without
// words gives "?".
TEST(DriverProfilePresentation, InitialsTakeTheFirstAndLastWords)
{
    struct Case
    {
        const char *name;
        const char *initials;
    };
    const Case cases[] = {
        {"amy driver", "AD"},       {"  Cal  ", "C"}, {"Ben de la Cruz", "BC"},
        {"Robin Alex Marsh", "RM"}, {"   ", "?"},     {"", "?"},
        {"\tli\nwei ", "LW"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DriverProfileFormatters::initials(QString::fromUtf8(c.name)),
                  QString::fromUtf8(c.initials));
    }
}

// Minutes go to the nearest quarter hour: 52 is 45 + 7 and falls back to 45, 53 is 45 + 8 and
// rises to 60. Whole minutes never lie exactly halfway, as the midpoint is 7.5.
TEST(DriverProfilePresentation, WorkedHoursSnapToQuarterHoursWithTwoDigitMinutes)
{
    struct Case
    {
        int minutes;
        const char *label;
    };
    // Negative totals round by their size and carry one sign in front of the whole text. Hours do
    // not wrap into days, so 2405 minutes become 40h.
    const Case cases[] = {
        {0, "00m"},     {7, "00m"},      {8, "15m"},    {52, "45m"},      {53, "1h 00m"},
        {60, "1h 00m"}, {450, "7h 30m"}, {-52, "-45m"}, {-90, "-1h 30m"}, {2405, "40h 00m"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.minutes);
        DriverProfileWeekOverview overview;
        overview.workedMinutes = c.minutes;
        EXPECT_EQ(overview.workedHoursLabel(), QString::fromUtf8(c.label));
    }
    DriverProfileWeekOverview counts;
    EXPECT_EQ(counts.shiftCountLabel(), QStringLiteral("0 Shifts"));
    EXPECT_EQ(counts.restDayLabel(), QStringLiteral("0 Rest days"));
    counts.shiftCount = 1;
    counts.restDays = 1;
    counts.plimSorraCount = 1;
    EXPECT_EQ(counts.shiftCountLabel(), QStringLiteral("1 Shift"));
    EXPECT_EQ(counts.restDayLabel(), QStringLiteral("1 Rest day"));
    EXPECT_EQ(counts.plimSorraLabel(), QStringLiteral("1 Plimsorra"));
    counts.plimSorraCount = 3;
    EXPECT_EQ(counts.plimSorraLabel(), QStringLiteral("3 Plimsorras"));
}

// Archived records are left out before the others are judged, so one that has expired does no
// harm. At least one live record must remain; an empty or fully archived list earns no badge.
TEST(DriverProfilePresentation, TheVerifiedBadgeNeedsEveryLiveRecordValidAndVerified)
{
    using S = ComplianceRecordStatus;
    struct Case
    {
        const char *name;
        QList<DriverComplianceRecord> records;
        bool badge;
    };
    const Case cases[] = {
        {"no records", {}, false},
        {"all archived",
         {profileRecord(S::valid, true, true), profileRecord(S::archived, true)},
         false},
        {"one valid and verified", {profileRecord(S::valid, true)}, true},
        {"valid but unverified", {profileRecord(S::valid, false)}, false},
        {"one verified, one expired",
         {profileRecord(S::valid, true), profileRecord(S::expired, true)},
         false},
        {"an archived expired record is ignored",
         {profileRecord(S::valid, true), profileRecord(S::expired, false, true)},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Presentation::showVerifiedDriverBadge(c.records), c.badge);
    }
}

TEST(DriverProfilePresentation, ChecksCountForTheWeekOfTheirSubmission)
{
    const DateTime start = profileLondon(2026, 7, 13, 0);
    // 604,800 seconds are seven days of 24 hours. That reaches the next local midnight because
    // London has no clock change in this week; across a change it would be an hour off.
    const DateTime end = start.addSeconds(604'800);
    auto check
        = [](WalkaroundCheckStatus status, DateTime started, std::optional<DateTime> submitted) {
              WalkaroundCheck c;
              c.status = status;
              c.startedAt = started;
              c.submittedAt = submitted;
              return c;
          };
    using S = WalkaroundCheckStatus;
    // The week includes its start and excludes its end. The first two checks both begin 15 minutes
    // before a boundary and are submitted exactly on it, so the first is in and the second out.
    // With the fourth, that makes 2.
    const QList<WalkaroundCheck> checks{
        check(S::pass, start.addSeconds(-900), start), // submitted at Monday 00:00: counts
        check(S::pass, end.addSeconds(-900), end), // at the week end: does not
        check(S::draft, start.addSeconds(3600), start.addSeconds(4000)), // a draft never
        check(S::defectReported, start.addSeconds(7200), std::nullopt), // by its start time
        check(S::pass, start.addSeconds(-3600), std::nullopt), // started the week before
    };
    // The week's end comes before its start in the argument list. Both have the same type, so
    // swapping them would still compile.
    EXPECT_EQ(Presentation::plimSorrasThisWeek(checks, end, start), 2);
}

TEST(DriverProfilePresentation, AReadingsOnlySaveIsNoPlimsorra)
{
    const DateTime start = profileLondon(2026, 7, 13, 0);
    const DateTime end = start.addSeconds(604'800);
    // Status and times are the same for all three checks and lie inside the week, so only the
    // template key and the items can decide what counts.
    const auto check = [&](const QString &templateKey, bool withItems) {
        WalkaroundCheck c;
        c.status = WalkaroundCheckStatus::pass;
        c.startedAt = start.addSeconds(3600);
        c.submittedAt = start.addSeconds(4600);
        c.templateKey = templateKey;
        if (withItems)
            c.items = {ChecklistItem{}};
        return c;
    };
    const QList<WalkaroundCheck> checks{
        check(QStringLiteral("standard"), true),
        check(OperationalReadingsConstants::operationalReadingsKey, false), // fuel and AdBlue
        check(OperationalReadingsConstants::tyreTreadReadingsKey, false), // tread depths
    };
    EXPECT_EQ(Presentation::plimSorrasThisWeek(checks, end, start), 1);
}

// Unset and blank ids both come back as no value, so a caller needs just one test for a missing
// id.
TEST(DriverProfilePresentation, TheDriverIdIsTrimmedAndBlankIsNone)
{
    AppUser user;
    EXPECT_EQ(Presentation::driverIdLabel(user), std::nullopt);
    user.employeeId = QStringLiteral("   ");
    EXPECT_EQ(Presentation::driverIdLabel(user), std::nullopt);
    user.employeeId = QStringLiteral("  D-104 ");
    EXPECT_EQ(Presentation::driverIdLabel(user), QStringLiteral("D-104"));
}

} // namespace driver_profile_presentation_test
