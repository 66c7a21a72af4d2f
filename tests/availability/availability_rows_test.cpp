/*
 * Checks the functions that turn JSON rows from the backend into availability values. Helpers
 * supply one complete row of a kind, and a test removes or replaces single columns to see whether
 * the reader fails, falls back to a default or keeps the value. Two sorts of failure are told
 * apart: a required id that is missing raises a StateError with its own sentence, while a value of
 * the wrong kind raises another platform error. The last test runs five of the readers over the
 * rows of the demo seed.
 */
#include "availability/availability_rows.h"

#include <functional>
#include <gtest/gtest.h>

#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "support/backend/demo_seed_rows.h"
#include "support/expect_error.h"
#include "support/json_rows.h"

namespace availability_rows_test {

using testsupport::stateErrorMessage;

using platform::Clock;
using platform::DateTime;
namespace rm = SupabaseRowMappers;

namespace {

// A submitted request that reads without fallbacks. The columns for conflicts and for return to
// work are left out, which lets a test see how their absence is read. requested_at is an hour
// later than created_at, so the two cannot be mistaken for each other.
Json requestRow()
{
    return Json::parse(R"({
        "id": "r1", "company_id": "c1", "driver_id": "d1", "availability_type_id": "t1",
        "start_at": "2025-04-01T00:00:00Z", "end_at": "2025-04-05T23:59:59Z", "all_day": true,
        "driver_reason": "Family holiday", "office_notes": null, "office_response": null,
        "status": "submitted", "requested_by": "d1", "reviewed_by": null,
        "requested_at": "2025-03-01T09:00:00Z", "created_at": "2025-03-01T08:00:00Z",
        "updated_at": "2025-03-02T08:00:00Z", "availability_type_name": "Holiday",
        "has_attachment": false
    })");
}

// Gives display_order and the holiday allowance flag values that differ from the defaults, so a
// reader that ignored them would be noticed.
Json typeRow()
{
    return Json::parse(R"({
        "id": "t1", "company_id": "c1", "type_key": "holiday", "name": "Holiday",
        "description": "Paid leave", "pay_category": "paid", "requires_approval": true,
        "requires_attachment": false, "counts_as_sickness": false,
        "counts_against_holiday_allowance": true, "is_builtin": true, "active": true,
        "display_order": 2, "created_at": "2025-01-01T00:00:00Z",
        "updated_at": "2025-01-01T00:00:00Z"
    })");
}

// end_at has no offset while start_at ends in Z, so one row covers both a local and a UTC time.
Json calendarRow()
{
    return Json::parse(R"({
        "request_id": "r1", "driver_id": "d1", "driver_name": "Sam Reid", "type_name": "Holiday",
        "status": "approved", "start_at": "2025-04-01T00:00:00Z", "end_at": "2025-04-05T00:00:00",
        "all_day": true, "depot_name": "North Yard", "has_conflict": true
    })");
}

// The depot name is null, which is allowed. The company id and the shift's end are not kept in the
// value that is read, yet the reader still checks them.
Json conflictRow()
{
    return Json::parse(R"({
        "id": "x1", "company_id": "c1", "request_id": "r1", "shift_id": "s1",
        "shift_start": "2025-04-02T06:00:00Z", "shift_end": "2025-04-02T14:00:00Z",
        "depot_name": null, "shift_status": "Scheduled", "detected_at": "2025-03-02T08:00:00Z"
    })");
}

// The event leaves the status as it was, submitted before and after, so the event type alone tells
// what happened.
Json historyRow()
{
    return Json::parse(R"({
        "id": "h1", "company_id": "c1", "request_id": "r1",
        "event_type": "more_information_requested", "previous_status": "submitted",
        "new_status": "submitted", "actor_id": "u1", "actor_name": "Office",
        "notes": null, "source": "office", "occurred_at": "2025-03-02T08:00:00Z"
    })");
}

// Of all these columns the value that is read keeps just the id and the request id; the file size
// is nevertheless required to be a number.
Json attachmentRow()
{
    return Json::parse(R"({
        "id": "a1", "company_id": "c1", "request_id": "r1",
        "storage_path": "companies/c1/driver-availability/d1/r1/note.pdf",
        "original_filename": "note.pdf", "mime_type": "application/pdf", "uploaded_by": "d1",
        "file_size_bytes": 2048, "uploaded_at": "2025-03-02T08:00:00Z"
    })");
}

// Has no columns for a highlight or a time of checking, so their defaults can be tested from the
// plain row.
Json noticeRow()
{
    return Json::parse(R"({
        "vehicle_id": "v1", "registration": "AB12 CDE", "availability_kind": "vehicle_cleared",
        "message": "AB12 CDE is back in service.", "occurred_at": "2025-03-02T08:00:00Z"
    })");
}

using testsupport::with;
using testsupport::without;

} // namespace

// Puts single faults into otherwise good rows, one table entry at a time. "Unkept" in a label
// means that the column is checked although its value does not reach the result, so dropping such
// a check would go unnoticed by tests that look at the result alone.
TEST(AvailabilityRows, StrictReadersRefuseWrongKindsWhileTheRequestReaderIsLenient)
{
    using Read = std::function<void(const Json &)>;
    // The readers return different types, so each is wrapped to discard its result; all that
    // counts here is whether it throws.
    const Read request = [](const Json &r) { rm::driverAvailabilityRequestFromRow(r); };
    const Read type = [](const Json &r) { rm::availabilityTypeFromRow(r); };
    const Read settings = [](const Json &r) { rm::driverAvailabilitySettingsFromRow(r); };
    const Read calendar = [](const Json &r) { rm::availabilityCalendarEntryFromRow(r); };
    const Read conflict = [](const Json &r) { rm::availabilityConflictFromRow(r); };
    const Read history = [](const Json &r) { rm::availabilityHistoryFromRow(r); };
    const Read attachment = [](const Json &r) { rm::availabilityAttachmentFromRow(r); };
    const Read dashboard = [](const Json &r) { rm::availabilityDashboardFromJson(r); };
    const Read notice = [](const Json &r) { rm::driverVehicleAvailabilityFromRow(r); };
    struct Case
    {
        const char *name;
        Read read;
        Json row;
        // True where the read must throw, false where it must succeed in spite of the odd value.
        bool fails;
    } cases[] = {
        {"request: all_day as text reads", request, with(requestRow(), "all_day", "true"), false},
        {"request: start_at junk reads", request, with(requestRow(), "start_at", "soon"), false},
        {"request: has_conflict junk reads", request, with(requestRow(), "has_conflict", "maybe"),
         false},
        {"request: a number as driver reason fails", request,
         with(requestRow(), "driver_reason", 5), true},
        {"type: requires_attachment as text fails", type,
         with(typeRow(), "requires_attachment", "true"), true},
        {"type: an unkept requires_approval as a number fails", type,
         with(typeRow(), "requires_approval", 1), true},
        {"type: an unkept description as a number fails", type, with(typeRow(), "description", 3),
         true},
        {"type: a missing name fails", type, without(typeRow(), "name"), true},
        {"type: a numeric id fails", type, with(typeRow(), "id", 7), true},
        {"type: display order as text fails", type, with(typeRow(), "display_order", "2"), true},
        {"type: nulls take the defaults", type,
         with(with(typeRow(), "active", nullptr), "display_order", nullptr), false},
        {"settings: an empty result reads", settings, Json::object(), false},
        {"settings: require_reason as text fails", settings,
         Json::parse(R"({"require_reason": "true"})"), true},
        {"settings: notice days as text fails", settings,
         Json::parse(R"({"minimum_notice_days": "7"})"), true},
        {"calendar: start_at junk fails", calendar, with(calendarRow(), "start_at", "soon"), true},
        {"calendar: start_at as a number fails", calendar, with(calendarRow(), "start_at", 5),
         true},
        {"calendar: a missing driver name fails", calendar, without(calendarRow(), "driver_name"),
         true},
        {"calendar: has_conflict as text fails", calendar, with(calendarRow(), "has_conflict", "t"),
         true},
        {"conflict: an unkept shift_end junk fails", conflict,
         with(conflictRow(), "shift_end", "later"), true},
        {"conflict: an unkept company id missing fails", conflict,
         without(conflictRow(), "company_id"), true},
        {"history: an unkept source as a number fails", history, with(historyRow(), "source", 1),
         true},
        {"history: occurred_at missing fails", history, without(historyRow(), "occurred_at"), true},
        {"attachment: a missing file size fails", attachment,
         without(attachmentRow(), "file_size_bytes"), true},
        {"attachment: file size as text fails", attachment,
         with(attachmentRow(), "file_size_bytes", "2048"), true},
        {"dashboard: a count as text fails", dashboard, Json::parse(R"({"pending": "3"})"), true},
        {"dashboard: an unkept rejected count as text fails", dashboard,
         Json::parse(R"({"rejected": "3"})"), true},
        {"dashboard: a non-number inside by_driver fails", dashboard,
         Json::parse(R"({"by_driver": {"Sam": "2"}})"), true},
        {"dashboard: a by_depot that is no map counts as empty", dashboard,
         Json::parse(R"({"by_depot": [1, "x"]})"), false},
        {"notice: a missing message fails", notice, without(noticeRow(), "message"), true},
        {"notice: occurred_at junk fails", notice, with(noticeRow(), "occurred_at", "today"), true},
    };
    // The label goes into the trace, because the assertions below are shared by all cases and
    // would not say which one failed.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fails) {
            try {
                c.read(c.row);
                // Reached only when the read did not throw. Without this line a reader that had
                // become lenient would pass.
                ADD_FAILURE() << "the read succeeded";
            } catch (const platform::StateError &) {
                // StateError is caught ahead of the general Error, as the first matching handler
                // is the one that runs. It is what the missing id checks throw, with a sentence of
                // their own, and a wrong kind must not look like that. Any other platform error is
                // the expected outcome and needs no action.
                ADD_FAILURE() << "a kind failure must not carry a sentence of its own";
            } catch (const platform::Error &) { }
        } else {
            EXPECT_NO_THROW(c.read(c.row));
        }
    }
}

// Reads the untouched row, so that the tests with altered rows have a known good starting point.
TEST(AvailabilityRequestRows, ReadARequest)
{
    const DriverAvailabilityRequest request = rm::driverAvailabilityRequestFromRow(requestRow());
    EXPECT_EQ(request.id, QStringLiteral("r1"));
    EXPECT_EQ(request.availabilityTypeId, QStringLiteral("t1"));
    EXPECT_EQ(request.startAt, DateTime::utc(2025, 4, 1));
    EXPECT_TRUE(request.allDay);
    EXPECT_EQ(request.driverReason, QStringLiteral("Family holiday"));
    EXPECT_EQ(request.status, AvailabilityRequestStatus::submitted);
    EXPECT_EQ(request.requestedBy, QStringLiteral("d1"));
    EXPECT_EQ(request.requestedAt, DateTime::utc(2025, 3, 1, 9));
    EXPECT_EQ(request.availabilityTypeName, QStringLiteral("Holiday"));
    // An absent column stays unset and does not become false, so the value can tell "not known"
    // from "no".
    EXPECT_EQ(request.returnToWorkRequired, std::nullopt);
    EXPECT_EQ(request.hasConflict, std::nullopt);
}

// Follows the fallbacks for the request's times, flags and status, where a bad or absent value is
// replaced and not refused.
TEST(AvailabilityRequestRows, LenientColumnsFallBackAsStated)
{
    const DateTime now = DateTime::utc(2025, 3, 5, 12);
    // The clock is fixed because the last fallback for a time is the current moment, which could
    // not be compared exactly otherwise.
    Clock::setFixedNow(now);

    // Without requested_at the reader takes created_at, so 08:00 is expected in place of the 09:00
    // that was removed.
    const auto fromCreated
        = rm::driverAvailabilityRequestFromRow(without(requestRow(), "requested_at"));
    EXPECT_EQ(fromCreated.requestedAt, DateTime::utc(2025, 3, 1, 8));

    // With created_at gone as well, both times become the fixed moment.
    const auto fromNow = rm::driverAvailabilityRequestFromRow(
        without(without(requestRow(), "requested_at"), "created_at"));
    EXPECT_EQ(fromNow.requestedAt, now);
    EXPECT_EQ(fromNow.createdAt, now);

    // Spoils six columns at once. None of them may stop the read, and each has its own expected
    // result below.
    Json row = requestRow();
    row["has_conflict"] = "t";
    row["return_to_work_required"] = "yes";
    row["return_to_work_completed"] = 1;
    row["all_day"] = "F";
    row["status"] = 7;
    row["start_at"] = "soon";
    const auto lenient = rm::driverAvailabilityRequestFromRow(row);
    EXPECT_EQ(lenient.hasConflict, true);
    // "yes" is not taken as a true value. Because the column is present it reads as false, whereas
    // an absent one would stay unset; "t" and the number 1 do read as true.
    EXPECT_EQ(lenient.returnToWorkRequired, false);
    EXPECT_EQ(lenient.returnToWorkCompleted, true);
    EXPECT_FALSE(lenient.allDay);
    // A status that is not even text gives draft, the same result as for a calendar row without a
    // status.
    EXPECT_EQ(lenient.status, AvailabilityRequestStatus::draft);
    // An unreadable start does not fall back to another column but to the current moment.
    EXPECT_EQ(lenient.startAt, now);
}

// Absent, empty and null all count as missing. The sentence names the column, so its text is part
// of what is checked.
TEST(AvailabilityRequestRows, RequiredIdsAreCheckedOneAtATimeInOrder)
{
    struct Case
    {
        const char *name;
        Json row;
        QString want;
    } cases[] = {
        {"id first", without(with(requestRow(), "requested_by", ""), "id"),
         QStringLiteral("Availability request id is missing.")},
        {"company", with(requestRow(), "company_id", ""),
         QStringLiteral("Availability request company_id is missing.")},
        {"driver", without(requestRow(), "driver_id"),
         QStringLiteral("Availability request driver_id is missing.")},
        {"type", with(requestRow(), "availability_type_id", nullptr),
         QStringLiteral("Availability request availability_type_id is missing.")},
        {"requested by, with everything else valid", with(requestRow(), "requested_by", ""),
         QStringLiteral("Availability request requested_by is missing.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The helper yields the sentence of the StateError, so this checks the sort of failure and
        // its wording together.
        EXPECT_EQ(stateErrorMessage([&] { rm::driverAvailabilityRequestFromRow(c.row); }), c.want);
    }
}

// Reads a full row first and then one with little more than the required columns, to separate
// values that were read from values that were filled in.
TEST(AvailabilityTypeRows, ReadATypeWithDefaults)
{
    const AvailabilityType type = rm::availabilityTypeFromRow(typeRow());
    EXPECT_EQ(type.typeKey, QStringLiteral("holiday"));
    EXPECT_EQ(type.payCategory, AvailabilityPayCategory::paid);
    EXPECT_TRUE(type.countsAgainstHolidayAllowance);
    EXPECT_TRUE(type.isBuiltin);
    EXPECT_EQ(type.displayOrder, 2);

    // Two values here are odd on purpose: "Paid" with a capital is not the known key "paid", and
    // 3.9 is not a whole number.
    Json bare = Json::parse(R"({"id": "t2", "company_id": "c1", "type_key": "x", "name": "X",
                                "pay_category": "Paid", "display_order": 3.9})");
    const AvailabilityType defaults = rm::availabilityTypeFromRow(bare);
    // Matching is case-sensitive, so "Paid" counts as unknown and gives notApplicable without an
    // error.
    EXPECT_EQ(defaults.payCategory, AvailabilityPayCategory::notApplicable);
    EXPECT_FALSE(defaults.requiresAttachment);
    EXPECT_FALSE(defaults.countsAsSickness);
    EXPECT_FALSE(defaults.isBuiltin);
    // Active is the one flag checked here that defaults to true; a type is in use unless its row
    // says otherwise.
    EXPECT_TRUE(defaults.active);
    // The fraction is cut off, not rounded: 3.9 gives 3, where rounding would give 4.
    EXPECT_EQ(defaults.displayOrder, 3);
}

TEST(AvailabilitySettingsRows, NumbersTruncateAndAbsentValuesTakeDefaults)
{
    // An empty object must give the same settings as a default-constructed value, so the defaults
    // of the reader and of the type cannot drift apart unnoticed.
    EXPECT_EQ(rm::driverAvailabilitySettingsFromRow(Json::object()), DriverAvailabilitySettings{});

    const DriverAvailabilitySettings settings
        = rm::driverAvailabilitySettingsFromRow(Json::parse(R"({
        "company_id": "c1", "minimum_notice_days": 10.9, "maximum_request_days": 14,
        "allow_overlapping_requests": true, "allow_driver_cancel_approved": false,
        "require_reason": false, "holiday_year_start_month": 4, "holiday_year_start_day": 6,
        "annual_holiday_allowance_days": 28, "conflict_behaviour": "block_approval",
        "updated_at": "2025-01-01T00:00:00Z"
    })"));
    // 10.9 days become 10, because the fraction is dropped.
    EXPECT_EQ(settings.minimumNoticeDays, 10);
    EXPECT_EQ(settings.maximumRequestDays, 14);
    EXPECT_TRUE(settings.allowOverlappingRequests);
    EXPECT_FALSE(settings.allowDriverCancelApproved);
    EXPECT_FALSE(settings.requireReason);
    EXPECT_EQ(settings.holidayYearStartMonth, 4);
    EXPECT_EQ(settings.holidayYearStartDay, 6);
    EXPECT_EQ(settings.annualHolidayAllowanceDays, 28.0);
    EXPECT_EQ(settings.conflictBehaviour, AvailabilityConflictBehaviour::blockApproval);
}

// Missing ids and wrong numbers fail in different ways: the first with a sentence in a StateError,
// the second with a TypeError.
TEST(HolidayAllowanceRows, ReadDaysAndCheckIdsOneAtATime)
{
    const Json row = Json::parse(R"({"id": "h1", "company_id": "c1", "driver_id": "d1",
                                     "holiday_year": 2025, "entitlement_days": 28,
                                     "used_days": 3.5, "remaining_days": 24.5,
                                     "updated_at": "2025-01-01T00:00:00Z"})");
    const DriverHolidayAllowance allowance = rm::driverHolidayAllowanceFromRow(row);
    // The two zeros are the day counts that the row leaves out. The fractions in 3.5 and 24.5
    // survive, since days, unlike the notice period in the settings, are not cut to whole numbers.
    EXPECT_EQ(allowance, (DriverHolidayAllowance{2025, 28, 0, 3.5, 0, 24.5}));

    // An empty id is treated like an absent one, as it is for requests.
    EXPECT_EQ(
        stateErrorMessage([&] { rm::driverHolidayAllowanceFromRow(with(row, "company_id", "")); }),
        QStringLiteral("Holiday allowance company_id is missing."));
    EXPECT_EQ(
        stateErrorMessage([&] { rm::driverHolidayAllowanceFromRow(without(row, "driver_id")); }),
        QStringLiteral("Holiday allowance driver_id is missing."));
    // The year has no default: without it the read fails, although absent day counts become zero.
    EXPECT_THROW(rm::driverHolidayAllowanceFromRow(without(row, "holiday_year")),
                 platform::TypeError);
    // A number written as text is refused and not converted.
    EXPECT_THROW(rm::driverHolidayAllowanceFromRow(with(row, "used_days", "3")),
                 platform::TypeError);
}

// A time with an offset stays UTC and a time without one stays local. Converting either while
// reading could move a calendar entry to another day on a device outside UTC.
TEST(AvailabilityCalendarRows, DateTimesAreKeptAsParsed)
{
    const AvailabilityCalendarEntry entry = rm::availabilityCalendarEntryFromRow(calendarRow());
    EXPECT_EQ(entry.status, AvailabilityRequestStatus::approved);
    EXPECT_EQ(entry.startAt, DateTime::utc(2025, 4, 1));
    EXPECT_TRUE(entry.startAt.isUtc());
    EXPECT_FALSE(entry.endAt.isUtc()); // no offset: device-local, as parsed
    // Compared with a local time, so the expectation holds in whatever time zone the test runs.
    EXPECT_EQ(entry.endAt, DateTime::local(2025, 4, 5));
    EXPECT_EQ(entry.depotName, QStringLiteral("North Yard"));
    EXPECT_TRUE(entry.hasConflict);

    // Here an absent all_day means true and an absent conflict means false, unlike in a request,
    // where an absent conflict stays unset.
    const AvailabilityCalendarEntry bare = rm::availabilityCalendarEntryFromRow(
        without(without(without(calendarRow(), "all_day"), "has_conflict"), "status"));
    EXPECT_TRUE(bare.allDay);
    EXPECT_FALSE(bare.hasConflict);
    EXPECT_EQ(bare.status, AvailabilityRequestStatus::draft);
}

// Compares whole values where the type is small, so a column that is kept by mistake or put in the
// wrong place also fails.
TEST(AvailabilityViewRows, ConflictHistoryAttachmentAndNoticeKeepWhatScreensUse)
{
    const AvailabilityConflict conflict = rm::availabilityConflictFromRow(conflictRow());
    // The fifth member is the depot name, null in the row and unset in the value. The shift status
    // is kept as the text "Scheduled" and is not turned into an enum.
    EXPECT_EQ(conflict,
              (AvailabilityConflict{QStringLiteral("x1"), QStringLiteral("r1"),
                                    QStringLiteral("s1"), DateTime::utc(2025, 4, 2, 6),
                                    std::nullopt, QStringLiteral("Scheduled")}));

    const AvailabilityHistoryEntry history = rm::availabilityHistoryFromRow(historyRow());
    EXPECT_EQ(history.eventType, AvailabilityHistoryEventType::moreInformationRequested);
    EXPECT_EQ(history.actorName, QStringLiteral("Office"));
    // An event without a type is read as the creation of a draft and does not fail.
    EXPECT_EQ(rm::availabilityHistoryFromRow(without(historyRow(), "event_type")).eventType,
              AvailabilityHistoryEventType::draftCreated);

    EXPECT_EQ(rm::availabilityAttachmentFromRow(attachmentRow()),
              (AvailabilityAttachment{QStringLiteral("a1"), QStringLiteral("r1")}));

    const DriverVehicleAvailability notice = rm::driverVehicleAvailabilityFromRow(noticeRow());
    EXPECT_EQ(notice.kind, DriverVehicleAvailabilityKind::vehicleCleared);
    EXPECT_EQ(notice.message, QStringLiteral("AB12 CDE is back in service."));
    EXPECT_FALSE(notice.highlight);
    EXPECT_EQ(notice.checkedAt, std::nullopt);
    // Without a kind the notice falls back to unavailable and not to cleared, so an incomplete row
    // never tells a driver that the vehicle is back in service.
    EXPECT_EQ(rm::driverVehicleAvailabilityFromRow(without(noticeRow(), "availability_kind")).kind,
              DriverVehicleAvailabilityKind::vehicleUnavailable);
}

// Counts may arrive as 2.0 and still read as whole numbers, and a null map is accepted like an
// absent one.
TEST(AvailabilityDashboardRows, AbsentCountsAreZero)
{
    const AvailabilityDashboardSummary summary = rm::availabilityDashboardFromJson(Json::parse(R"({
        "pending": 3, "approved_upcoming": 2.0, "sickness_open": 1,
        "return_to_work_outstanding": 4, "unavailable_today": 5, "rejected": 9,
        "by_driver": {"Sam": 2}, "by_type": null
    })"));
    // The zero in fifth place is the count that the JSON leaves out. The 9 for rejected appears
    // nowhere, because that count is checked but not kept.
    EXPECT_EQ(summary, (AvailabilityDashboardSummary{3, 2, 1, 4, 0, 5}));
}

// The summary keeps the pending list alone, but the other lists are still read, so a bad request
// in one of them makes the whole read fail.
TEST(DriverAvailabilitySummaryRows, KeepOnlyTheReadablePendingList)
{
    Json result = Json::object();
    // Text and numbers among the rows are passed over, which leaves two of the four entries, in
    // their original order.
    result["pending"] = Json::array({requestRow(), "junk", 5, with(requestRow(), "id", "r2")});
    result["rejected"] = Json::array({requestRow()});
    // An object where a list is expected counts as an empty list, so this must not stop the read.
    result["upcoming_approved"] = Json::object();
    const DriverAvailabilitySummary summary = rm::driverAvailabilitySummaryFromJson(result);
    // Stops here on a wrong count, because the next lines index into the list.
    ASSERT_EQ(summary.pending.size(), 2);
    EXPECT_EQ(summary.pending.at(0).id, QStringLiteral("r1"));
    EXPECT_EQ(summary.pending.at(1).id, QStringLiteral("r2"));

    // A single request given as an object is not taken for a list of one; the result is empty.
    EXPECT_TRUE(rm::driverAvailabilitySummaryFromJson(Json::parse(R"({"pending": {"id": "r1"}})"))
                    .pending.isEmpty());

    // The rest of the result has already been read without error above, so the failure can come
    // only from this added list. Its row is an object and is therefore not skipped like the stray
    // text, and its empty requested_by raises the StateError.
    result["recorded_sickness"] = Json::array({with(requestRow(), "requested_by", "")});
    EXPECT_THROW(rm::driverAvailabilitySummaryFromJson(result), platform::StateError);
}

} // namespace availability_rows_test

namespace {

// The rows the demo's seed lays, as the local backend serves them to the app: every one reads.
TEST(AvailabilityRecordedRows, EveryRowTheDemoSeedLaysReads)
{
    // Pairs a table with the reader for its rows. A reader added here is run over the table's
    // seeded rows without further code.
    const struct
    {
        const char *table;
        std::function<void(const Json &)> read;
    } tables[] = {
        {"driver_availability_requests",
         [](const Json &row) { SupabaseRowMappers::driverAvailabilityRequestFromRow(row); }},
        {"availability_types",
         [](const Json &row) { SupabaseRowMappers::availabilityTypeFromRow(row); }},
        {"driver_availability_settings",
         [](const Json &row) { SupabaseRowMappers::driverAvailabilitySettingsFromRow(row); }},
        {"driver_holiday_allowances",
         [](const Json &row) { SupabaseRowMappers::driverHolidayAllowanceFromRow(row); }},
        {"driver_availability_history",
         [](const Json &row) { SupabaseRowMappers::availabilityHistoryFromRow(row); }},
    };
    for (const auto &t : tables) {
        // Names the table in any failure, since the same helper call serves them all.
        SCOPED_TRACE(t.table);
        testsupport::expectEveryDemoRowReads(QString::fromLatin1(t.table), t.read);
    }
}

} // namespace
