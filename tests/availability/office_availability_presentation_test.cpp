/*
 * Checks the rules behind the office availability screen: the period each calendar view covers,
 * what a filter asks the backend for, what it then keeps, and the texts shown for requests, types,
 * conflicts and history. Rules that depend on the current time take it as an argument, so the
 * cases pass fixed UTC instants and give the same result on any day. Filtering has two halves:
 * queryFor builds the backend query, and keep then narrows the returned list by status, end time
 * or sickness type. The formatting test alone changes process-wide state, the device time zone,
 * which its fixture puts back.
 */
#include "availability/office_availability_presentation.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include "platform/time/clock.h"

namespace office_availability_presentation_test {

using platform::Clock;
using platform::DateTime;
namespace Rules = OfficeAvailabilityPresentation;

namespace {

// The request covers the two days before `end`, so a test makes it finished, running or upcoming
// by moving `end` alone: now minus a second has ended, now plus one day is running, now plus three
// days starts tomorrow. The id doubles as the label the expected lists compare.
DriverAvailabilityRequest availabilityRequest(const char *id, AvailabilityRequestStatus status,
                                              const DateTime &end, const char *typeId = "holiday")
{
    DriverAvailabilityRequest request;
    request.id = QString::fromLatin1(id);
    request.availabilityTypeId = QString::fromLatin1(typeId);
    request.status = status;
    request.startAt = end.addDays(-2);
    request.endAt = end;
    return request;
}

// List order is kept, so comparing the result also checks that keep leaves the requests in the
// order it was given.
QStringList availabilityIds(const QList<DriverAvailabilityRequest> &requests)
{
    QStringList ids;
    for (const DriverAvailabilityRequest &request : requests)
        ids.append(request.id);
    return ids;
}

class OfficeAvailabilityZoneTest : public ::testing::Test
{
protected:
    // The zone set on Clock outlives the test that set it. Resetting it here, which also happens
    // after a failed assertion, stops later tests from formatting in that zone.
    void TearDown() override { Clock::reset(); }
};

} // namespace

// A period ends at the midnight that begins the next one, so a week starting on 3 March ends on 10
// March, not on the 9th. The cases sit on the edges where an off-by-one would show: the last
// evening of a week, its first day, and the turn of a year.
TEST(OfficeAvailabilityPresentation, CalendarPeriodsAreUtcDaysWeeksFromMondayAndMonths)
{
    using View = OfficeAvailabilityCalendarView;
    // Each row gives a view and an instant, with the start and end that calendarPeriod must return
    // for them.
    const struct
    {
        const char *name;
        View view;
        DateTime now;
        DateTime start;
        DateTime end;
    } cases[] = {
        {"a Sunday evening runs from the Monday before", View::week,
         DateTime::utc(2025, 3, 9, 22, 15), DateTime::utc(2025, 3, 3), DateTime::utc(2025, 3, 10)},
        {"a Monday starts that same midnight", View::week, DateTime::utc(2025, 3, 10, 23, 59),
         DateTime::utc(2025, 3, 10), DateTime::utc(2025, 3, 17)},
        {"December ends on 1 January next year", View::month, DateTime::utc(2025, 12, 31, 23),
         DateTime::utc(2025, 12, 1), DateTime::utc(2026, 1, 1)},
        {"a month starts on its 1st", View::month, DateTime::utc(2025, 2, 14, 8),
         DateTime::utc(2025, 2, 1), DateTime::utc(2025, 3, 1)},
        // 00:30 BST on 1 June is still 31 May in UTC.
        {"the day at 00:30 BST is the UTC date before", View::day,
         DateTime::utc(2025, 5, 31, 23, 30), DateTime::utc(2025, 5, 31), DateTime::utc(2025, 6, 1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto [start, end] = Rules::calendarPeriod(c.view, c.now);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
}

// Choosing the filter that is already active returns to `all`, while choosing a different one
// switches straight to it without passing through `all`.
TEST(OfficeAvailabilityPresentation, SelectedTileClearsTheFilterAndOthersSelectTheirOwn)
{
    using Filter = OfficeAvailabilityFilter;
    EXPECT_EQ(Rules::toggled(Filter::all, Filter::pending), Filter::pending);
    EXPECT_EQ(Rules::toggled(Filter::pending, Filter::pending), Filter::all);
    EXPECT_EQ(Rules::toggled(Filter::pending, Filter::rotaConflicts), Filter::rotaConflicts);

    AvailabilityDashboardSummary summary;
    summary.pending = 3;
    summary.unavailableToday = 2;
    // Only the two counts the assertions need are filled in. The active filter belongs to the last
    // tile, so the first must come out unselected and the last selected.
    const QList<OfficeAvailabilityTile> tiles = Rules::tiles(summary, Filter::unavailableToday);
    // This stops the test on a wrong count, because front and back below need a list that is not
    // empty.
    ASSERT_EQ(tiles.size(), 6);
    EXPECT_EQ(tiles.front().label, QStringLiteral("Pending"));
    EXPECT_EQ(tiles.front().count, 3);
    EXPECT_FALSE(tiles.front().selected);
    EXPECT_EQ(tiles.back().label, QStringLiteral("Unavailable today"));
    EXPECT_EQ(tiles.back().argb, 0xFF1E88C7u);
    EXPECT_TRUE(tiles.back().selected);
}

TEST(OfficeAvailabilityPresentation, UnavailableTodayAsksForTheUtcDayAndKeepsTakenRequests)
{
    using Status = AvailabilityRequestStatus;
    // 00:30 BST on 1 June: "today" is still 31 May.
    const DateTime now = DateTime::utc(2025, 5, 31, 23, 30);
    const OfficeAvailabilityListQuery query
        = Rules::queryFor(OfficeAvailabilityFilter::unavailableToday, now);
    EXPECT_EQ(query.from, DateTime::utc(2025, 5, 31));
    EXPECT_EQ(query.to, DateTime::utc(2025, 6, 1));
    // Two statuses count as unavailable, approved and recorded by the office, so the query leaves
    // the status open and keep picks them out of the answer.
    EXPECT_FALSE(query.status.has_value());

    // All four requests run from 29 May 23:30 to 31 May 23:30 and so touch the day in question.
    // Only the status can decide which are kept.
    const QList<DriverAvailabilityRequest> listed{
        availabilityRequest("approved", Status::approved, now),
        availabilityRequest("recorded", Status::recordedByOffice, now),
        availabilityRequest("submitted", Status::submitted, now),
        availabilityRequest("rejected", Status::rejected, now),
    };
    EXPECT_EQ(availabilityIds(Rules::keep(OfficeAvailabilityFilter::unavailableToday, listed, now)),
              (QStringList{QStringLiteral("approved"), QStringLiteral("recorded")}));
}

// The end time is inclusive for both filters: a request ending exactly at `now` is still listed,
// and one that ended a second earlier is not.
TEST(OfficeAvailabilityPresentation, ApprovedUpcomingAndSicknessOpenKeepARequestEndingNow)
{
    using Status = AvailabilityRequestStatus;
    const DateTime now = DateTime::utc(2025, 4, 2, 12);
    // The status is optional, so this comparison also fails when the query leaves it unset.
    EXPECT_EQ(Rules::queryFor(OfficeAvailabilityFilter::approvedUpcoming, now).status,
              Status::approved);
    const QList<DriverAvailabilityRequest> approved{
        availabilityRequest("ends-now", Status::approved, now),
        availabilityRequest("ended", Status::approved, now.addSeconds(-1)),
        availabilityRequest("later", Status::approved, now.addDays(3)),
    };
    EXPECT_EQ(
        availabilityIds(Rules::keep(OfficeAvailabilityFilter::approvedUpcoming, approved, now)),
        (QStringList{QStringLiteral("ends-now"), QStringLiteral("later")}));

    // Only `sick` sets countsAsSickness. The holiday type leaves it at its default, so its id must
    // stay out of the set.
    AvailabilityType sick;
    sick.id = QStringLiteral("sick");
    sick.countsAsSickness = true;
    AvailabilityType holiday;
    holiday.id = QStringLiteral("holiday");
    const QSet<QString> sickness = Rules::sicknessTypeIds({sick, holiday});
    // Requests carry just a type id, so keep can only recognise sickness when it is handed the set
    // built from the types. needsTypes tells the caller that this filter depends on them.
    EXPECT_TRUE(Rules::queryFor(OfficeAvailabilityFilter::sicknessOpen, now).needsTypes);
    // Each rejected request fails for one reason: sick-pending is not yet approved, sick-over
    // ended a second ago, and holiday has the wrong type. The first two are the approved and
    // office-recorded cases that must stay.
    const QList<DriverAvailabilityRequest> all{
        availabilityRequest("sick-now", Status::approved, now, "sick"),
        availabilityRequest("sick-recorded", Status::recordedByOffice, now.addDays(1), "sick"),
        availabilityRequest("sick-pending", Status::submitted, now.addDays(1), "sick"),
        availabilityRequest("sick-over", Status::approved, now.addSeconds(-1), "sick"),
        availabilityRequest("holiday", Status::approved, now.addDays(1)),
    };
    EXPECT_EQ(
        availabilityIds(Rules::keep(OfficeAvailabilityFilter::sicknessOpen, all, now, sickness)),
        (QStringList{QStringLiteral("sick-now"), QStringLiteral("sick-recorded")}));
}

TEST(OfficeAvailabilityPresentation, FiltersAskTheBackendForTheirOwnArguments)
{
    const DateTime now = DateTime::utc(2025, 4, 2, 12);
    // With no filter the query equals a default one, so nothing narrows the list.
    EXPECT_EQ(Rules::queryFor(OfficeAvailabilityFilter::all, now), OfficeAvailabilityListQuery());
    EXPECT_EQ(Rules::queryFor(OfficeAvailabilityFilter::pending, now).status,
              AvailabilityRequestStatus::submitted);
    // The flag is optional, so an unset value would not equal true here; the filter has to ask for
    // conflicts explicitly.
    EXPECT_EQ(Rules::queryFor(OfficeAvailabilityFilter::rotaConflicts, now).hasConflict, true);
    EXPECT_EQ(
        Rules::queryFor(OfficeAvailabilityFilter::rtwOutstanding, now).returnToWorkOutstanding,
        true);
    // Without a filter an empty list means there are no requests at all. With one, requests may
    // exist that the filter hides, so the title must not say there are none.
    EXPECT_EQ(Rules::emptyTitle(OfficeAvailabilityFilter::all),
              QStringLiteral("No availability requests yet"));
    EXPECT_EQ(Rules::emptyTitle(OfficeAvailabilityFilter::pending),
              QStringLiteral("No requests match this filter"));
}

// The fixture is needed because this test changes the device zone.
TEST_F(OfficeAvailabilityZoneTest, FormatWhenShowsTheDeviceClockWestOfUtc)
{
    // A zone behind UTC is chosen so that the local date differs from the UTC one; formatting in
    // UTC would show 04/03/2025 and fail.
    Clock::setDeviceTimeZone(QTimeZone("America/New_York"));
    // 02:30 UTC on 4 March is 21:30 on the 3rd in New York.
    const DateTime instant = DateTime::utc(2025, 3, 4, 2, 30);
    EXPECT_EQ(Rules::formatWhen(instant, false), QStringLiteral("03/03/2025 · 21:30"));
    // Passing true drops the time but still takes the date from the device zone.
    EXPECT_EQ(Rules::formatWhen(instant, true), QStringLiteral("03/03/2025"));
    // No depot name is set yet, so the line falls back to the word Shift; once the name is filled
    // in, it takes that place.
    AvailabilityConflict conflict;
    conflict.shiftStart = instant;
    EXPECT_EQ(Rules::conflictLine(conflict), QStringLiteral("03/03/2025 · 21:30 – Shift"));
    conflict.depotName = QStringLiteral("Leeds");
    EXPECT_EQ(Rules::conflictLine(conflict), QStringLiteral("03/03/2025 · 21:30 – Leeds"));
    // The actor is chosen in steps: the name if there is one, else the id, else System. The entry
    // gains an id and then a name to walk through all three.
    AvailabilityHistoryEntry entry;
    entry.occurredAt = instant;
    EXPECT_EQ(Rules::historyLine(entry), QStringLiteral("System · 03/03/2025 · 21:30"));
    entry.actorId = QStringLiteral("user-1");
    EXPECT_EQ(Rules::historyActor(entry), QStringLiteral("user-1"));
    entry.actorName = QStringLiteral("Olive Office");
    EXPECT_EQ(Rules::historyActor(entry), QStringLiteral("Olive Office"));
}

// Input is trimmed, a comma counts as the decimal point, and halves round up for whole numbers, so
// 2.5 gives 3. The sign is tested on the typed value: -0.4 would round to zero, yet it is refused.
// The upper limit applies to whole numbers only, which is why 1e300 passes as a decimal while
// 3000000000 is refused as a whole number.
TEST(OfficeAvailabilityPresentation, NumberPromptReadsCommasRoundsWholeNumbersAndRefusesTheRest)
{
    const struct
    {
        const char *text;
        bool whole;
        // nullopt means the text must be refused, which keeps a refusal distinct from a typed
        // zero.
        std::optional<double> expected;
    } cases[] = {
        {"1,5", false, 1.5},
        {" 22.5 ", false, 22.5},
        {"2.5", true, 3.0},
        {"2.4", true, 2.0},
        {"0", true, 0.0},
        {"-1", false, std::nullopt},
        {"-0.4", true, std::nullopt},
        {"", false, std::nullopt},
        {"   ", true, std::nullopt},
        {"ten", false, std::nullopt},
        {"inf", false, std::nullopt},
        {"nan", true, std::nullopt},
        {"1e300", false, 1e300},
        // Past the integer range the whole-number settings would wrap.
        {"3000000000", true, std::nullopt},
        {"2147483647", true, 2147483647.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Rules::parseNumberInput(QString::fromLatin1(c.text), c.whole), c.expected);
    }
}

// A whole value loses its decimal part, so 25.0 shows as 25, and others are rounded to one place,
// so 22.46 shows as 22.5. An unset allowance shows 28 rather than an empty text.
TEST(OfficeAvailabilityPresentation, AllowanceShowsTwentyEightWhenUnsetAndOneDecimalOtherwise)
{
    EXPECT_EQ(Rules::allowanceText(std::nullopt), QStringLiteral("28"));
    EXPECT_EQ(Rules::allowanceText(25.0), QStringLiteral("25"));
    EXPECT_EQ(Rules::allowanceText(22.5), QStringLiteral("22.5"));
    EXPECT_EQ(Rules::allowanceText(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(Rules::allowanceText(22.46), QStringLiteral("22.5"));
}

TEST(OfficeAvailabilityPresentation, TypeKindAndStatusLabels)
{
    AvailabilityType type;
    type.typeKey = QStringLiteral("holiday");
    type.isBuiltin = true;
    // The type is built in and inactive at once, which shows that the status label puts built-in
    // first and looks at `active` only for custom types.
    type.active = false;
    EXPECT_EQ(Rules::typeKindLabel(type), QStringLiteral("Built-in · holiday"));
    EXPECT_EQ(Rules::typeStatusLabel(type), QStringLiteral("Built-in"));
    type.isBuiltin = false;
    // A custom type is described by its pay category instead of its key. None has been set at this
    // point, so the default reads not_applicable.
    EXPECT_EQ(Rules::typeKindLabel(type), QStringLiteral("Custom · not_applicable"));
    EXPECT_EQ(Rules::typeStatusLabel(type), QStringLiteral("Inactive"));
    type.payCategory = AvailabilityPayCategory::paid;
    type.active = true;
    EXPECT_EQ(Rules::typeKindLabel(type), QStringLiteral("Custom · paid"));
    EXPECT_EQ(Rules::typeStatusLabel(type), QStringLiteral("Active"));
}

TEST(OfficeAvailabilityPresentation, RequestTexts)
{
    // Without a driver name the id is shown, so the label is never blank for a known driver.
    EXPECT_EQ(Rules::driverLabel(std::nullopt, QStringLiteral("d-1")), QStringLiteral("d-1"));
    EXPECT_EQ(Rules::typeLabel(std::nullopt), QStringLiteral("Request"));
    EXPECT_EQ(Rules::approveConfirmText(std::nullopt),
              QStringLiteral("Approve leave for this driver?"));
    EXPECT_EQ(Rules::approveConfirmText(QStringLiteral("Amy")),
              QStringLiteral("Approve leave for Amy?"));
    // The subtitle offers a decision only while the request is submitted; an approved one gets the
    // text about reviewing.
    EXPECT_EQ(Rules::requestSubtitle(AvailabilityRequestStatus::submitted),
              QStringLiteral("Approve, deny, or ask the driver for more detail"));
    EXPECT_EQ(Rules::requestSubtitle(AvailabilityRequestStatus::approved),
              QStringLiteral("Review conflicts, notes and history"));
    EXPECT_EQ(Rules::statusLabel(AvailabilityRequestStatus::recordedByOffice),
              QStringLiteral("Recorded by office"));
    EXPECT_EQ(Rules::conflictBehaviourLabel(AvailabilityConflictBehaviour::allowWithOverride),
              QStringLiteral("Allow with override"));
}

} // namespace office_availability_presentation_test
