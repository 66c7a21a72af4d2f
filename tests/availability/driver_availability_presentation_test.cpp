/*
 * Checks the wording and date arithmetic shown for availability requests, work offers, notice
 * periods and holiday balances. The functions take plain values and return text, counts or
 * instants, so no backend is involved. The device zone is set to London, where summer time puts
 * local dates an hour ahead of UTC. The rule running through the date tests is that all-day
 * periods are held as UTC dates and shown unconverted, while part-day times are converted to local
 * time.
 */
#include <QTimeZone>
#include <gtest/gtest.h>

#include "availability/driver_availability_presentation.h"
#include "availability/work_availability_presentation.h"
#include "comms/driver_announcements_presentation.h"
#include "platform/time/clock.h"

namespace driver_availability_presentation_test {

using platform::DateTime;
using Presentation = DriverAvailabilityPresentation;

namespace {

// Fixes the device zone so that results do not depend on the machine running the tests, and resets
// the clock afterwards so that the setting does not leak into later tests.
class AvailabilityRules : public ::testing::Test
{
protected:
    void SetUp() override { platform::Clock::setDeviceTimeZone(QTimeZone("Europe/London")); }
    void TearDown() override { platform::Clock::reset(); }
};

AvailabilityType typeWith(bool sickness)
{
    AvailabilityType type;
    type.id = QStringLiteral("type-1");
    type.typeKey = sickness ? QStringLiteral("sickness") : QStringLiteral("holiday");
    type.countsAsSickness = sickness;
    return type;
}

// Builds an approved all-day request from midnight UTC on the first date to the last second of the
// last date, so a one-day request has the same date at both ends.
DriverAvailabilityRequest allDayRequest(QDate first, QDate last)
{
    DriverAvailabilityRequest request;
    request.allDay = true;
    request.startAt = DateTime::utc(first.year(), first.month(), first.day());
    request.endAt = DateTime::utc(last.year(), last.month(), last.day(), 23, 59, 59);
    request.status = AvailabilityRequestStatus::approved;
    return request;
}

} // namespace

TEST_F(AvailabilityRules, DayCountsPrintWithOneDecimalAndHalvesAwayFromZero)
{
    struct Case
    {
        double days;
        const char *text;
        const char *label;
    };
    // A trailing zero is dropped, so 2.04 prints as "2". The singular follows the printed text and
    // not the raw value: 0.96 prints as "1" and so reads "1 day". The double nearest 0.15 lies
    // slightly below it, so formatting it directly to one decimal would give 0.1 where 0.2 is
    // expected.
    const Case cases[] = {
        {2, "2", "2 days"},        {0, "0", "0 days"},        {-1, "-1", "-1 days"},
        {2.5, "2.5", "2.5 days"},  {0.25, "0.3", "0.3 days"}, {0.13, "0.1", "0.1 days"},
        {0.96, "1", "1 day"},      {2.04, "2", "2 days"},     {2.96, "3", "3 days"},
        {0.42, "0.4", "0.4 days"}, {1, "1", "1 day"},         {0.15, "0.2", "0.2 days"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(Presentation::formatDayCount(c.days), QString::fromUtf8(c.text));
        EXPECT_EQ(Presentation::dayLabel(c.days), QString::fromUtf8(c.label));
    }
}

TEST_F(AvailabilityRules, RequestDaysCountWholeDatesOrEightHourWorkingDays)
{
    struct Case
    {
        const char *name;
        bool allDay;
        DateTime start;
        DateTime end;
        double days;
    };
    // All-day periods count both end dates, so 10 to 12 June is 3, and an end one day before the
    // start gives 0. Otherwise the hours are divided by 8 and rounded to two decimals: one hour is
    // 0.125, giving 0.13, and 3h20 is 200 / 480 minutes, giving 0.42. A backwards part-day period
    // stays negative.
    const Case cases[] = {
        {"three dates", true, DateTime::utc(2025, 6, 10), DateTime::utc(2025, 6, 12, 23, 59, 59),
         3},
        {"one date", true, DateTime::utc(2025, 6, 10), DateTime::utc(2025, 6, 10, 23, 59, 59), 1},
        {"end before start", true, DateTime::utc(2025, 6, 10), DateTime::utc(2025, 6, 9), 0},
        {"working day", false, DateTime::utc(2025, 6, 10, 9), DateTime::utc(2025, 6, 10, 17), 1},
        {"two hours", false, DateTime::utc(2025, 6, 10, 9), DateTime::utc(2025, 6, 10, 11), 0.25},
        {"one hour", false, DateTime::utc(2025, 6, 10, 9), DateTime::utc(2025, 6, 10, 10), 0.13},
        {"3h20", false, DateTime::utc(2025, 6, 10, 9), DateTime::utc(2025, 6, 10, 12, 20), 0.42},
        {"backwards", false, DateTime::utc(2025, 6, 10, 9), DateTime::utc(2025, 6, 10, 8), -0.13},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(Presentation::requestDayCount(c.allDay, c.start, c.end), c.days);
    }
}

// 23:30 UTC on 10 June is already 11 June in London: the notice counts from the UTC date.
TEST_F(AvailabilityRules, NoticeCountsFromTheUtcDateWhenTheLocalDateIsAhead)
{
    const DateTime now = DateTime::utc(2026, 6, 10, 23, 30);
    const std::optional<AvailabilityType> holiday = typeWith(false);
    const std::optional<AvailabilityType> sickness = typeWith(true);
    // The earliest field is the first date on offer, start is the instant put to the validation,
    // and an empty validation means the start is accepted.
    struct Case
    {
        const char *name;
        int notice;
        std::optional<AvailabilityType> type;
        DateTime earliest;
        DateTime start;
        std::optional<QString> validation;
    };
    // The UTC date is 10 June, so one day's notice allows 11 June and seven days' allows 17 June,
    // which makes the 16th too early. A start at 23:45 UTC is 00:45 on 11 June in London but still
    // counts as 10 June. Sickness skips the notice, and with no notice even a start in the past, 1
    // June, passes this check.
    const Case cases[] = {
        {"one day: the local today is already the next UTC date", 1, holiday,
         DateTime::local(2026, 6, 11), Presentation::allDayStart(DateTime::local(2026, 6, 11)),
         std::nullopt},
        {"one day: the UTC today is too soon", 1, holiday, DateTime::local(2026, 6, 11),
         DateTime::utc(2026, 6, 10, 23, 45),
         QStringLiteral("Minimum notice of 1 days is required.")},
        {"seven days", 7, holiday, DateTime::local(2026, 6, 17),
         Presentation::allDayStart(DateTime::local(2026, 6, 16)),
         QStringLiteral("Minimum notice of 7 days is required.")},
        {"sickness needs none", 7, sickness, DateTime::local(2026, 6, 11),
         DateTime::utc(2026, 6, 10, 23, 45), std::nullopt},
        {"no notice", 0, holiday, DateTime::local(2026, 6, 11), DateTime::utc(2026, 6, 1),
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DateTime earliest = Presentation::earliestSelectableDate(c.notice, now, c.type);
        // This compares instants, which can be equal in UTC and local form, so the local form is
        // checked separately below.
        EXPECT_TRUE(earliest.isAtSameMomentAs(c.earliest))
            << earliest.toIso8601String().toStdString();
        EXPECT_FALSE(earliest.isUtc());
        EXPECT_EQ(Presentation::noticeValidation(c.notice, now, c.start, c.type), c.validation);
    }
    // The hint has a singular and a plural form, and there is none at all when the type is
    // sickness or the notice is zero.
    EXPECT_EQ(Presentation::noticeHint(1, holiday),
              QStringLiteral("This request needs 1 day's notice."));
    EXPECT_EQ(Presentation::noticeHint(7, holiday),
              QStringLiteral("This request needs 7 days' notice."));
    EXPECT_EQ(Presentation::noticeHint(7, sickness), std::nullopt);
    EXPECT_EQ(Presentation::noticeHint(0, holiday), std::nullopt);
}

// In London summer 00:00:00 UTC is 01:00 and 23:59:59 UTC is 00:59:59 of the next local day.
TEST_F(AvailabilityRules, AllDayPeriodsShowThePickedDatesWhateverTheDeviceZone)
{
    DriverAvailabilityRequest oneDay = allDayRequest(QDate(2026, 7, 14), QDate(2026, 7, 14));
    // The response is trimmed and put on a second line. One made of spaces adds no line, as the
    // next case shows.
    oneDay.officeResponse = QStringLiteral("  Enjoy it  ");
    EXPECT_EQ(Presentation::dateRange(oneDay), QStringLiteral("14/07/2026"));
    EXPECT_EQ(Presentation::requestMeta(oneDay), QStringLiteral("14/07/2026 · Approved\nEnjoy it"));
    oneDay.officeResponse = QStringLiteral("   ");
    oneDay.status = AvailabilityRequestStatus::recordedByOffice;
    EXPECT_EQ(Presentation::requestMeta(oneDay), QStringLiteral("14/07/2026 · Recorded by office"));
    EXPECT_EQ(Presentation::dateRange(allDayRequest(QDate(2026, 7, 14), QDate(2026, 7, 16))),
              QStringLiteral("14/07/2026 – 16/07/2026"));

    // Both instants fall on 14 July in UTC, but in London they are 23:30 that day and 00:30 on the
    // 15th, so a part-day period shows two dates.
    DriverAvailabilityRequest partDay;
    partDay.allDay = false;
    partDay.startAt = DateTime::utc(2026, 7, 14, 22, 30);
    partDay.endAt = DateTime::utc(2026, 7, 14, 23, 30);
    EXPECT_EQ(Presentation::dateRange(partDay), QStringLiteral("14/07/2026 – 15/07/2026"));

    // Offers follow the same rule: all-day ones keep their UTC dates, and timed ones are shown in
    // local time, so 07:00 UTC reads 08:00. The date is printed once when both ends share it and
    // beside each time when they do not.
    WorkAvailabilityOffer offer;
    offer.allDay = true;
    offer.startAt = oneDay.startAt;
    offer.endAt = oneDay.endAt;
    EXPECT_EQ(WorkAvailabilityPresentation::rangeLabel(offer), QStringLiteral("14/07/2026"));
    offer.allDay = false;
    offer.startAt = DateTime::utc(2026, 7, 14, 7);
    offer.endAt = DateTime::utc(2026, 7, 14, 11, 30);
    EXPECT_EQ(WorkAvailabilityPresentation::rangeLabel(offer),
              QStringLiteral("14/07/2026 · 08:00–12:30"));
    offer.endAt = DateTime::utc(2026, 7, 15, 11, 30);
    EXPECT_EQ(WorkAvailabilityPresentation::rangeLabel(offer),
              QStringLiteral("14/07/2026 08:00 – 15/07/2026 12:30"));
}

TEST_F(AvailabilityRules, InstantsOfAPeriodKeepThePickedDatesAndConvertPickedTimes)
{
    // Local midnight on 14 July is 23:00 UTC on the 13th. The all-day functions must therefore
    // take over the calendar date and not convert the instant, or the period would begin a day
    // early. A picked time is converted, so 9:30 becomes 8:30 UTC.
    const DateTime picked = DateTime::local(2026, 7, 14);
    EXPECT_EQ(Presentation::allDayStart(picked), DateTime::utc(2026, 7, 14));
    EXPECT_EQ(Presentation::allDayEnd(picked), DateTime::utc(2026, 7, 14, 23, 59, 59));
    EXPECT_EQ(Presentation::combineLocal(picked, 9, 30), DateTime::utc(2026, 7, 14, 8, 30));
    EXPECT_EQ(Presentation::formatDateRange(picked, DateTime::local(2026, 7, 14, 18)),
              QStringLiteral("14/07/2026"));
    EXPECT_EQ(Presentation::monthYear(DateTime::local(2027, 2, 1)),
              QStringLiteral("February 2027"));
}

TEST_F(AvailabilityRules, TheHolidayBalanceShowsWhatARequestLeaves)
{
    DriverHolidayAllowance allowance;
    allowance.holidayYear = 2025;
    allowance.entitlementDays = 25;
    allowance.carriedOverDays = 2.5;
    allowance.usedDays = 10;
    allowance.pendingDays = 3;
    // Deliberately not what the other fields add up to (14.5), so the headline is seen to use this
    // field as given. The subtitle's 27.5 is the entitlement plus the days carried over.
    allowance.remainingDays = 2;
    EXPECT_EQ(Presentation::holidayYearLabel(allowance), QStringLiteral("2025 holiday year"));
    EXPECT_EQ(Presentation::holidayBalanceHeadline(allowance), QStringLiteral("2 remaining"));
    EXPECT_EQ(Presentation::holidayBalanceSubtitle(allowance),
              QStringLiteral("27.5 allowance · used 10 · pending 3"));
    struct Case
    {
        double remaining;
        double requested;
        std::optional<QString> impact;
        bool overdraws;
    };
    // Using up the balance exactly, 2 of 2, leaves 0 and does not overdraw, while 5 against 3 is 2
    // days over. A request of zero days has no impact text.
    const Case cases[] = {
        {2, 2, QStringLiteral("This request is 2 days · 0 left if approved."), false},
        {2, 0, std::nullopt, false},
        {3, 5,
         QStringLiteral(
             "This request is 5 days (2 days over remaining). The office can still approve it."),
         true},
        {10, 3, QStringLiteral("This request is 3 days · 7 left if approved."), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.requested);
        allowance.remainingDays = c.remaining;
        EXPECT_EQ(Presentation::holidayRequestImpact(allowance, c.requested), c.impact);
        EXPECT_EQ(Presentation::holidayRequestOverdraws(allowance, c.requested), c.overdraws);
    }
    // A default-constructed allowance counts as having none.
    EXPECT_FALSE(Presentation::hasAllowance(DriverHolidayAllowance{}));
}

TEST_F(AvailabilityRules, ListHeadlinesCountTheShownRequests)
{
    using Filter = DriverAvailabilityFilter;
    // With the second argument true the plain title is shown, whatever the filter's count of 3
    // would otherwise say.
    EXPECT_EQ(Presentation::overviewHeadline(Filter::pending, true, 3),
              QStringLiteral("My availability"));
    EXPECT_EQ(Presentation::overviewHeadline(Filter::upcoming, false, 0),
              QStringLiteral("Nothing coming up."));
    EXPECT_EQ(Presentation::overviewHeadline(Filter::pending, false, 1),
              QStringLiteral("1 request waiting"));
    EXPECT_EQ(Presentation::overviewHeadline(Filter::pending, false, 3),
              QStringLiteral("3 requests waiting"));
    EXPECT_EQ(Presentation::overviewSubtitle(Filter::history, false, false),
              QStringLiteral("Your full availability history."));
    EXPECT_EQ(DriverAnnouncementsPresentation::countHeadline(
                  12, QStringLiteral("None"), QStringLiteral("item"), QStringLiteral("items")),
              QStringLiteral("12 items"));
}

} // namespace driver_availability_presentation_test
