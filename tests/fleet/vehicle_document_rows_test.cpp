/*
 * Checks how backend JSON rows become vehicle document records: documents, types, file versions,
 * history entries, calendar entries and dashboard counts. Fixture functions give complete rows,
 * and the tests change or remove columns to see whether a reader falls back to a default, leaves a
 * field unset or throws. The fallbacks seen in the enumeration functions reappear in the row
 * readers. Unknown text in an enumeration column gives a default, while a number in such a column
 * fails the read with platform::TypeError.
 */
#include "fleet/vehicle_document_rows.h"

#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>

#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "support/json_rows.h"

namespace rm = SupabaseRowMappers;
using testsupport::with;
using testsupport::without;

namespace {

// Parsed anew at each call, so a test that alters its row leaves the input of the others
// untouched. Status and visibility hold values other than the fallbacks current and officeOnly, so
// a reader that ignored these columns would be noticed.
Json documentRow()
{
    return Json::parse(R"({
        "id": "doc1", "company_id": "c1", "vehicle_id": "v1", "document_type_id": "dt1",
        "title": "Insurance 2026", "description": null, "reference_number": "POL-123",
        "issue_date": "2026-01-01", "expiry_date": "2026-12-31", "reminder_days": 21,
        "status": "expiring_soon", "visibility": "driver_visible", "notes": null,
        "current_version_id": "ver2", "archived_at": null, "created_by": "u1",
        "created_at": "2026-01-02T09:00:00Z", "updated_at": "2026-12-01T09:00:00Z",
        "document_type_name": "Insurance", "vehicle_registration": "AB12 CDE",
        "current_version_number": 2, "current_filename": "policy.pdf"
    })");
}

// is_builtin, requires_expiry, reminder_days and display_order differ from what the reader assumes
// when they are absent (false, true, 30 and 0), so the checks on the full row can tell a column
// that was read from one that was defaulted.
Json typeRow()
{
    return Json::parse(R"({
        "id": "dt1", "company_id": "c1", "type_key": "insurance", "name": "Insurance",
        "description": null, "is_builtin": true, "requires_expiry": false, "reminder_days": 14,
        "active": true, "display_order": 1, "created_at": "2026-01-01T00:00:00Z",
        "updated_at": "2026-01-01T00:00:00Z"
    })");
}

Json versionRow()
{
    return Json::parse(R"({
        "id": "ver2", "company_id": "c1", "document_id": "doc1", "version_number": 2,
        "storage_path": "c1/vehicle-documents/doc1/policy.pdf",
        "original_filename": "policy.pdf", "mime_type": "application/pdf",
        "file_size_bytes": 52000, "is_current": true, "uploaded_by": "u1",
        "uploaded_at": "2026-06-01T09:00:00Z"
    })");
}

Json historyRow()
{
    return Json::parse(R"({
        "id": "h1", "company_id": "c1", "document_id": "doc1",
        "event_type": "visibility_changed", "previous_status": "current",
        "new_status": "current", "actor_id": "u1", "actor_name": "Office", "notes": null,
        "occurred_at": "2026-06-01T09:00:00Z"
    })");
}

Json calendarRow()
{
    return Json::parse(R"({
        "document_id": "doc1", "vehicle_id": "v1", "vehicle_registration": "AB12 CDE",
        "document_type_name": "Insurance", "title": "Insurance 2026",
        "expiry_date": "2026-12-31", "status": "expiring_soon"
    })");
}

} // namespace

TEST(VehicleDocumentRecords, EnumerationTextsMatchExactly)
{
    // Goes out through wireValue and back through the parser, so the two must agree for each
    // status that values() lists. A status added to that list is covered without touching the
    // test.
    for (VehicleDocumentStatus status : VehicleDocumentStatusX::values()) {
        SCOPED_TRACE(VehicleDocumentStatusX::wireValue(status).toStdString());
        EXPECT_EQ(vehicleDocumentStatusFromString(VehicleDocumentStatusX::wireValue(status)),
                  status);
    }
    // Unknown text and no text both read as current instead of failing, so a row with a status
    // this enumeration lacks still loads.
    EXPECT_EQ(vehicleDocumentStatusFromString(QStringLiteral("lapsed")),
              VehicleDocumentStatus::current);
    EXPECT_EQ(vehicleDocumentStatusFromString(std::nullopt), VehicleDocumentStatus::current);

    using Visibility = VehicleDocumentVisibility;
    EXPECT_EQ(vehicleDocumentVisibilityFromString(QStringLiteral("driver_visible")),
              Visibility::driverVisible);
    // Matching is case-sensitive, and what does not match falls to officeOnly, the narrower
    // audience. A misspelt or absent visibility therefore does not open a document to drivers.
    EXPECT_EQ(vehicleDocumentVisibilityFromString(QStringLiteral("Driver_Visible")),
              Visibility::officeOnly);
    EXPECT_EQ(vehicleDocumentVisibilityFromString(std::nullopt), Visibility::officeOnly);
    EXPECT_EQ(VehicleDocumentVisibilityX::wireValue(Visibility::officeOnly), "office_only");
    EXPECT_EQ(VehicleDocumentVisibilityX::wireValue(Visibility::driverVisible), "driver_visible");

    using Event = VehicleDocumentHistoryEventType;
    EXPECT_EQ(vehicleDocumentHistoryEventTypeFromString(QStringLiteral("visibility_changed")),
              Event::visibilityChanged);
    EXPECT_EQ(vehicleDocumentHistoryEventTypeFromString(QStringLiteral("restored")),
              Event::restored);
    EXPECT_EQ(vehicleDocumentHistoryEventTypeFromString(QStringLiteral("Uploaded")),
              Event::created);
    EXPECT_EQ(vehicleDocumentHistoryEventTypeFromString(std::nullopt), Event::created);
}

TEST(VehicleDocumentRows, DocumentReadsEveryColumn)
{
    const VehicleDocument document = rm::vehicleDocumentFromRow(documentRow());
    EXPECT_EQ(document.id, "doc1");
    EXPECT_EQ(document.documentTypeId, "dt1");
    EXPECT_EQ(document.title, "Insurance 2026");
    EXPECT_FALSE(document.description.has_value());
    EXPECT_EQ(document.referenceNumber, "POL-123");
    EXPECT_EQ(document.reminderDays, 21);
    EXPECT_EQ(document.status, VehicleDocumentStatus::expiringSoon);
    EXPECT_EQ(document.visibility, VehicleDocumentVisibility::driverVisible);
    EXPECT_EQ(document.currentVersionId, "ver2");
    EXPECT_EQ(document.createdBy, "u1");
    EXPECT_EQ(document.documentTypeName, "Insurance");
    EXPECT_EQ(document.vehicleRegistration, "AB12 CDE");
    EXPECT_EQ(document.currentVersionNumber, 2);
    EXPECT_EQ(document.currentFilename, "policy.pdf");

    // Four columns go at once. Status and visibility take their enumeration defaults, while the
    // two numbers stay unset, so a caller can tell a document without a reminder setting from one
    // with a reminder of 0 days.
    const VehicleDocument sparse = rm::vehicleDocumentFromRow(
        without(without(without(without(documentRow(), "status"), "visibility"), "reminder_days"),
                "current_version_number"));
    EXPECT_EQ(sparse.status, VehicleDocumentStatus::current);
    EXPECT_EQ(sparse.visibility, VehicleDocumentVisibility::officeOnly);
    EXPECT_FALSE(sparse.reminderDays.has_value());
    EXPECT_FALSE(sparse.currentVersionNumber.has_value());
}

// The same text, 2026-12-31, means two instants: 00:00 UTC on a document and 00:00 device time on
// the calendar. An expiry with a time and an offset is first moved to UTC and then cut to its day:
// 23:30 at -02:00 is 01:30 UTC on 1 January 2027, which leaves 2027-01-01T00:00Z.
TEST(VehicleDocumentRows, ExpiryDatesAreUtcMidnightOnDocumentsAndLocalMidnightOnTheCalendar)
{
    platform::Clock::setDeviceTimeZone(QTimeZone("Asia/Tokyo"));
    const VehicleDocument document = rm::vehicleDocumentFromRow(documentRow());
    EXPECT_EQ(document.issueDate->toIso8601String(), "2026-01-01T00:00:00.000Z");
    EXPECT_EQ(document.expiryDate->toIso8601String(), "2026-12-31T00:00:00.000Z");
    // With a time and an offset, a document keeps the UTC calendar day of that instant.
    EXPECT_EQ(
        rm::vehicleDocumentFromRow(with(documentRow(), "expiry_date", "2026-12-31T23:30:00-02:00"))
            .expiryDate->toIso8601String(),
        "2027-01-01T00:00:00.000Z");

    const VehicleDocumentCalendarEntry entry = rm::vehicleDocumentCalendarFromRow(calendarRow());
    EXPECT_FALSE(entry.expiryDate.isUtc());
    EXPECT_EQ(entry.expiryDate.date(), QDate(2026, 12, 31));
    EXPECT_EQ(entry.expiryDate.hour(), 0);
    // Tokyo is nine hours ahead, so its midnight of 31 December is 15:00 on 30 December in UTC.
    // Taking the day from the UTC form would put the entry one day early.
    EXPECT_EQ(entry.expiryDate.toUtcIsoString(), "2026-12-30T15:00:00.000Z");
    EXPECT_EQ(entry.status, VehicleDocumentStatus::expiringSoon);
    EXPECT_EQ(entry.vehicleRegistration, "AB12 CDE");

    // Text that is no date: a document has no expiry, a calendar row cannot be read.
    for (const char *junk : {"not a date", "2026-13-40", ""}) {
        SCOPED_TRACE(junk);
        const VehicleDocument undated
            = rm::vehicleDocumentFromRow(with(documentRow(), "expiry_date", junk));
        // A document's expiry is optional and can be left unset. The calendar entry's is a plain
        // value with no way to say "no date", so its reader has to throw. 2026-13-40 has the right
        // shape but no such month or day, and it is not rolled over into 2027.
        EXPECT_FALSE(undated.expiryDate.has_value());
        EXPECT_THROW(rm::vehicleDocumentCalendarFromRow(with(calendarRow(), "expiry_date", junk)),
                     platform::FormatError);
    }
    // A number in a document's date column also reads as no date, whereas a number in its
    // visibility column throws.
    EXPECT_FALSE(rm::vehicleDocumentFromRow(with(documentRow(), "issue_date", 20260101))
                     .issueDate.has_value());
    EXPECT_THROW(rm::vehicleDocumentCalendarFromRow(without(calendarRow(), "expiry_date")),
                 platform::TypeError);
}

TEST(VehicleDocumentRows, TypeVersionAndHistoryDefaults)
{
    const VehicleDocumentType type = rm::vehicleDocumentTypeFromRow(typeRow());
    EXPECT_EQ(type.typeKey, "insurance");
    EXPECT_TRUE(type.isBuiltin);
    EXPECT_FALSE(type.requiresExpiry);
    EXPECT_EQ(type.reminderDays, 14);
    EXPECT_EQ(type.displayOrder, 1);
    // Null and absent both mean 30 days, but 0 is kept as a real setting. A default applied to any
    // falsy value would turn 0 into 30.
    EXPECT_EQ(
        rm::vehicleDocumentTypeFromRow(with(typeRow(), "reminder_days", nullptr)).reminderDays, 30);
    EXPECT_EQ(rm::vehicleDocumentTypeFromRow(without(typeRow(), "reminder_days")).reminderDays, 30);
    EXPECT_EQ(rm::vehicleDocumentTypeFromRow(with(typeRow(), "reminder_days", 0)).reminderDays, 0);
    const VehicleDocumentType bare = rm::vehicleDocumentTypeFromRow(
        without(without(without(without(typeRow(), "is_builtin"), "requires_expiry"), "active"),
                "display_order"));
    // The defaults do not all point the same way: an incomplete row gives an active type that
    // requires an expiry date, but not a built-in one.
    EXPECT_FALSE(bare.isBuiltin);
    EXPECT_TRUE(bare.requiresExpiry);
    EXPECT_TRUE(bare.active);
    EXPECT_EQ(bare.displayOrder, 0);

    const VehicleDocumentVersion version = rm::vehicleDocumentVersionFromRow(versionRow());
    EXPECT_EQ(version.versionNumber, 2);
    EXPECT_EQ(version.fileSizeBytes, 52000);
    EXPECT_TRUE(version.isCurrent);
    EXPECT_FALSE(rm::vehicleDocumentVersionFromRow(without(versionRow(), "is_current")).isCurrent);

    const VehicleDocumentHistoryEntry entry = rm::vehicleDocumentHistoryFromRow(historyRow());
    EXPECT_EQ(entry.eventType, VehicleDocumentHistoryEventType::visibilityChanged);
    EXPECT_EQ(entry.previousStatus, "current");
    EXPECT_EQ(entry.actorName, "Office");
}

TEST(VehicleDocumentRows, DashboardCountsDefaultToZeroOrStayUnset)
{
    const VehicleDocumentDashboardSummary summary
        = rm::vehicleDocumentDashboardFromRow(Json::parse(R"({
        "current": 10, "expiring_soon": 2, "expired": 1, "archived": 3, "missing": 4,
        "driver_visible": 6, "office_only": 7.6, "vehicles_missing_documents": 2,
        "by_vehicle": {"AB12 CDE": 3, "XY70 ABC": 1.9}, "by_type": "none"
    })"));
    EXPECT_EQ(summary.current, 10);
    EXPECT_EQ(summary.expiringSoon, 2);
    EXPECT_EQ(summary.missing, 4);
    EXPECT_EQ(summary.driverVisible, 6);
    // Fractions are cut, not rounded: 7.6 gives 7 here and 1.9 gives 1 in the breakdown below,
    // where rounding would give 8 and 2.
    EXPECT_EQ(summary.officeOnly, 7);
    EXPECT_EQ(summary.vehiclesMissingDocuments, 2);
    const QMap<QString, int> byVehicle{{QStringLiteral("AB12 CDE"), 3},
                                       {QStringLiteral("XY70 ABC"), 1}};
    EXPECT_EQ(summary.byVehicle, byVehicle);
    // A breakdown that is not an object reads as empty instead of failing. The tolerance stops at
    // the container: a text member inside a breakdown object throws, as the last case of the next
    // test shows.
    EXPECT_TRUE(summary.byType.isEmpty());

    const VehicleDocumentDashboardSummary empty
        = rm::vehicleDocumentDashboardFromRow(Json::object());
    EXPECT_EQ(empty.current, 0);
    EXPECT_EQ(empty.archived, 0);
    // These two counts are optional, so a summary that lacks them differs from one that counts 0.
    // For current and archived an absent count and a count of 0 look the same.
    EXPECT_FALSE(empty.officeOnly.has_value());
    EXPECT_FALSE(empty.vehiclesMissingDocuments.has_value());
    EXPECT_TRUE(empty.byVehicle.isEmpty());
}

TEST(VehicleDocumentRows, AWrongKindOrAMissingRequiredColumnFailsTheRead)
{
    using Read = std::function<void(const Json &)>;
    const Read document = [](const Json &r) { rm::vehicleDocumentFromRow(r); };
    const Read type = [](const Json &r) { rm::vehicleDocumentTypeFromRow(r); };
    const Read version = [](const Json &r) { rm::vehicleDocumentVersionFromRow(r); };
    const Read history = [](const Json &r) { rm::vehicleDocumentHistoryFromRow(r); };
    const Read calendar = [](const Json &r) { rm::vehicleDocumentCalendarFromRow(r); };
    const Read dashboard = [](const Json &r) { rm::vehicleDocumentDashboardFromRow(r); };
    // The cases built from fixture rows alter one column each, so a failure can be laid to that
    // column. A numeric visibility, event type or status throws although unknown text in the same
    // column falls back: the tolerance is for unfamiliar values, not for another JSON kind.
    const struct
    {
        const char *name;
        Read read;
        Json row;
    } cases[] = {
        {"document: no title", document, without(documentRow(), "title")},
        {"document: reminder days as text", document, with(documentRow(), "reminder_days", "21")},
        {"document: a numeric visibility", document, with(documentRow(), "visibility", 1)},
        {"document: no created_by", document, without(documentRow(), "created_by")},
        {"type: requires_expiry as text", type, with(typeRow(), "requires_expiry", "true")},
        {"type: no name", type, without(typeRow(), "name")},
        {"version: no version number", version, without(versionRow(), "version_number")},
        {"version: file size as text", version, with(versionRow(), "file_size_bytes", "52000")},
        {"version: is_current as a number", version, with(versionRow(), "is_current", 1)},
        {"history: no occurred_at", history, without(historyRow(), "occurred_at")},
        {"history: a numeric event type", history, with(historyRow(), "event_type", 4)},
        {"calendar: no registration", calendar, without(calendarRow(), "vehicle_registration")},
        {"calendar: a numeric status", calendar, with(calendarRow(), "status", 0)},
        {"dashboard: a count as text", dashboard, Json::parse(R"({"current": "10"})")},
        {"dashboard: a breakdown member as text", dashboard,
         Json::parse(R"({"by_type": {"insurance": "2"}})")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.read(c.row), platform::TypeError);
    }
}
