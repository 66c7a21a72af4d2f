/*
 * Feeds hand-written JSON rows to the readers in SupabaseRowMappers and checks the structs they
 * return. Each row function parses a fresh, valid row, and the tests bend a copy through with() or
 * without(), so a case differs from a good row only in the columns it names. The checks run from
 * status and event texts, through full reads and defaults, to refusals, where the kind of error
 * matters: a wrong JSON kind or a missing required column raises platform::TypeError, while an
 * unparsable required time raises platform::FormatError.
 */
#include "incidents/incident_rows.h"

#include <functional>
#include <gtest/gtest.h>

#include "platform/errors/errors.h"
#include "support/json_rows.h"

namespace incident_rows_test {

namespace rm = SupabaseRowMappers;
using testsupport::with;
using testsupport::without;

namespace {

// Several values are picked so that a careless conversion shows: occurred_at has a +01:00 offset,
// longitude is a JSON integer among doubles, and speed_kmh has a fraction. The tests repeat these
// values in their expectations, so a change here must be made there too.
Json incidentRow()
{
    return Json::parse(R"({
        "id": "i1", "company_id": "c1", "reported_by": "d1", "incident_type_id": "t1",
        "status": "under_review", "occurred_at": "2026-12-14T07:45:00+01:00",
        "vehicle_id": "v1", "shift_id": null, "location_description": "Depot gate",
        "latitude": 53.48, "longitude": -2, "location_accuracy": 12.5,
        "location_captured_at": "2026-12-14T06:46:00Z", "description": "Clipped the barrier",
        "weather": "Rain", "road_conditions": "Wet", "speed_kmh": 48.7,
        "emergency_services_attended": true, "passengers_involved": null,
        "injuries_description": null, "immediate_actions": "Moved clear",
        "office_notes": null, "assigned_investigator_id": "u9",
        "resolved_at": null, "closed_at": null, "archived_at": null,
        "created_at": "2026-12-14T07:00:00Z", "updated_at": "2026-12-14T08:00:00Z"
    })");
}

// active is false and display_order is 3, while the reader falls back to true and 0 when those
// columns are absent; values equal to the fallbacks could not show that the columns are read at
// all.
Json typeRow()
{
    return Json::parse(R"({
        "id": "t1", "company_id": "c1", "type_key": "near_miss", "name": "Near miss",
        "description": null, "is_builtin": true, "active": false, "display_order": 3,
        "created_at": "2026-01-01T00:00:00Z", "updated_at": "2026-01-01T00:00:00Z"
    })");
}

// Has no is_investigation_note column, so a read of this row as it stands shows the default for
// that flag, and the failure case has to add the column to give it a wrong kind.
Json noteRow()
{
    return Json::parse(R"({
        "id": "n1", "company_id": "c1", "incident_id": "i1", "author_id": "u9",
        "body": "Called the driver", "created_at": "2026-12-14T09:00:00Z"
    })");
}

Json thirdPartyRow()
{
    return Json::parse(R"({
        "id": "p1", "company_id": "c1", "incident_id": "i1", "name": "A. Motorist",
        "vehicle_registration": "XY70 ABC", "insurance_company": "Acme Insure",
        "policy_number": null, "telephone": null, "email": null, "address": null,
        "notes": null, "created_at": "2026-12-14T09:00:00Z", "updated_at": "2026-12-14T09:00:00Z"
    })");
}

Json witnessRow()
{
    return Json::parse(R"({
        "id": "w1", "company_id": "c1", "incident_id": "i1", "name": "Gate keeper",
        "telephone": null, "email": null, "statement": "Saw it all", "is_internal": false,
        "created_at": "2026-12-14T09:00:00Z", "updated_at": "2026-12-14T09:00:00Z"
    })");
}

Json attachmentRow()
{
    return Json::parse(R"({
        "id": "a1", "company_id": "c1", "incident_id": "i1",
        "storage_path": "c1/incidents/i1/photo.jpg", "original_filename": "photo.jpg",
        "mime_type": "image/jpeg", "file_size_bytes": 204800.0, "uploaded_by": "d1",
        "uploaded_at": "2026-12-14T07:50:00Z"
    })");
}

// new_status reads "Under Review" where an incident row has under_review. A history reader that
// converted it to IncidentStatus and back would lose that spelling, so the mismatch shows that the
// text is passed through.
Json historyRow()
{
    return Json::parse(R"({
        "id": "h1", "company_id": "c1", "incident_id": "i1", "event_type": "status_changed",
        "previous_status": "submitted", "new_status": "Under Review", "actor_id": "u9",
        "actor_name": "Office", "notes": null, "occurred_at": "2026-12-14T08:00:00Z"
    })");
}

} // namespace

// Sends each status out through wireValue and back through the parser, so a new enumerator listed
// in values() but not parsed would come back as draft and fail here.
TEST(IncidentRecords, StatusAndHistoryTextsMatchExactly)
{
    for (IncidentStatus status : IncidentStatusX::values()) {
        SCOPED_TRACE(IncidentStatusX::wireValue(status).toStdString());
        EXPECT_EQ(incidentStatusFromString(IncidentStatusX::wireValue(status)), status);
    }
    EXPECT_EQ(IncidentStatusX::wireValue(IncidentStatus::awaitingInformation),
              "awaiting_information");
    // The match is case-sensitive, and an unknown text is not an error: it reads as draft, just as
    // an absent one does.
    EXPECT_EQ(incidentStatusFromString(QStringLiteral("SUBMITTED")), IncidentStatus::draft);
    EXPECT_EQ(incidentStatusFromString(std::nullopt), IncidentStatus::draft);

    using Event = IncidentHistoryEventType;
    // The fallback for events is created. A misspelling such as witnes_added ends there, and so
    // does statusChanged, which is the enumerator's name and not the stored text status_changed.
    // The title is both the trace label and the expected result of name().
    const struct
    {
        std::optional<QString> text;
        Event expected;
        const char *title;
    } cases[] = {
        {QStringLiteral("status_changed"), Event::statusChanged, "statusChanged"},
        {QStringLiteral("third_party_updated"), Event::thirdPartyUpdated, "thirdPartyUpdated"},
        {QStringLiteral("information_requested"), Event::informationRequested,
         "informationRequested"},
        {QStringLiteral("archived"), Event::archived, "archived"},
        {QStringLiteral("witnes_added"), Event::created, "created"},
        {QStringLiteral("statusChanged"), Event::created, "created"},
        {QStringLiteral("created"), Event::created, "created"},
        {std::nullopt, Event::created, "created"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        const Event event = incidentHistoryEventTypeFromString(c.text);
        EXPECT_EQ(event, c.expected);
        EXPECT_EQ(IncidentHistoryEventTypeX::name(event), c.title);
    }
}

TEST(IncidentRows, IncidentReadsEveryColumn)
{
    const Incident incident = rm::incidentFromRow(incidentRow());
    EXPECT_EQ(incident.id, "i1");
    EXPECT_EQ(incident.reportedBy, "d1");
    EXPECT_EQ(incident.incidentTypeId, "t1");
    EXPECT_EQ(incident.status, IncidentStatus::underReview);
    // 07:45 at +01:00 is 06:45 in UTC; a reader that dropped the offset would give 07:45.
    EXPECT_EQ(incident.occurredAt.toUtcIsoString(), "2026-12-14T06:45:00.000Z");
    EXPECT_EQ(incident.vehicleId, "v1");
    EXPECT_FALSE(incident.shiftId.has_value());
    EXPECT_EQ(incident.locationDescription, "Depot gate");
    EXPECT_DOUBLE_EQ(incident.latitude.value(), 53.48);
    EXPECT_DOUBLE_EQ(incident.longitude.value(), -2.0);
    EXPECT_DOUBLE_EQ(incident.locationAccuracy.value(), 12.5);
    EXPECT_EQ(incident.locationCapturedAt->toIso8601String(), "2026-12-14T06:46:00.000Z");
    EXPECT_EQ(incident.weather, "Rain");
    EXPECT_EQ(incident.roadConditions, "Wet");
    // The fraction is cut off, not rounded: 48.7 gives 48 where rounding would give 49.
    EXPECT_EQ(incident.speedKmh, 48);
    EXPECT_TRUE(incident.emergencyServicesAttended);
    EXPECT_FALSE(incident.passengersInvolved);
    EXPECT_EQ(incident.immediateActions, "Moved clear");
    EXPECT_EQ(incident.assignedInvestigatorId, "u9");
    EXPECT_FALSE(incident.resolvedAt.has_value());
    EXPECT_EQ(incident.updatedAt.toUtcIsoString(), "2026-12-14T08:00:00.000Z");

    // An absent speed stays unset instead of becoming 0, which would read as a vehicle standing
    // still. An absent status takes the parser's fallback, draft.
    EXPECT_FALSE(rm::incidentFromRow(without(incidentRow(), "speed_kmh")).speedKmh.has_value());
    EXPECT_EQ(rm::incidentFromRow(without(incidentRow(), "status")).status, IncidentStatus::draft);
}

TEST(IncidentRows, OfficeTimesAreTolerantWhileWhenItHappenedIsRequired)
{
    // Times the office fills in later read as unset when they do not parse.
    const struct
    {
        const char *column;
        std::optional<platform::DateTime> Incident::*field;
    } tolerant[] = {
        {"location_captured_at", &Incident::locationCapturedAt},
        {"resolved_at", &Incident::resolvedAt},
        {"closed_at", &Incident::closedAt},
        {"archived_at", &Incident::archivedAt},
    };
    for (const auto &c : tolerant) {
        SCOPED_TRACE(c.column);
        // The number shows how far the tolerance goes: in these columns a wrong JSON kind is also
        // read as unset, while in a column such as vehicle_id a number raises TypeError.
        for (const Json &junk : {Json("not a time"), Json(20261214), Json("")})
            EXPECT_FALSE(
                (rm::incidentFromRow(with(incidentRow(), c.column, junk)).*c.field).has_value());
    }
    // Without a good value the loop above would also pass for a reader that never fills the field.
    // 10:00 at +01:00 is 09:00 in UTC.
    const Incident resolved
        = rm::incidentFromRow(with(incidentRow(), "resolved_at", "2026-12-15T10:00:00+01:00"));
    EXPECT_EQ(resolved.resolvedAt->toIso8601String(), "2026-12-15T09:00:00.000Z");

    // Two failures, two errors: text that is there but is no time raises FormatError, and a column
    // that is gone raises TypeError.
    for (const char *column : {"occurred_at", "created_at", "updated_at"}) {
        SCOPED_TRACE(column);
        EXPECT_THROW(rm::incidentFromRow(with(incidentRow(), column, "not a time")),
                     platform::FormatError);
        EXPECT_THROW(rm::incidentFromRow(without(incidentRow(), column)), platform::TypeError);
    }
}

TEST(IncidentRows, TheOtherReadersKeepTheirDefaults)
{
    const IncidentType type = rm::incidentTypeFromRow(typeRow());
    EXPECT_EQ(type.typeKey, "near_miss");
    EXPECT_EQ(type.isBuiltin, true);
    EXPECT_FALSE(type.active);
    EXPECT_EQ(type.displayOrder, 3);
    // The three fallbacks differ: a type without active counts as active, one without
    // display_order gets 0, and one without is_builtin has no value, so unknown stays apart from
    // false.
    const IncidentType bare = rm::incidentTypeFromRow(
        without(without(without(typeRow(), "active"), "display_order"), "is_builtin"));
    EXPECT_TRUE(bare.active);
    EXPECT_EQ(bare.displayOrder, 0);
    EXPECT_FALSE(bare.isBuiltin.has_value());

    const IncidentNote note = rm::incidentNoteFromRow(noteRow());
    EXPECT_EQ(note.body, "Called the driver");
    EXPECT_FALSE(note.isInvestigationNote);

    const IncidentThirdParty party = rm::incidentThirdPartyFromRow(thirdPartyRow());
    EXPECT_EQ(party.vehicleRegistration, "XY70 ABC");
    EXPECT_EQ(party.insuranceCompany, "Acme Insure");
    EXPECT_FALSE(party.policyNumber.has_value());

    const IncidentWitness witness = rm::incidentWitnessFromRow(witnessRow());
    EXPECT_EQ(witness.statement, "Saw it all");
    EXPECT_EQ(witness.isInternal, false);
    // Compare the check above: a stored false has a value, an absent column has none.
    EXPECT_FALSE(
        rm::incidentWitnessFromRow(without(witnessRow(), "is_internal")).isInternal.has_value());

    const IncidentAttachment attachment = rm::incidentAttachmentFromRow(attachmentRow());
    EXPECT_EQ(attachment.fileSizeBytes, 204800);
    EXPECT_EQ(attachment.mimeType, "image/jpeg");

    const IncidentHistoryEntry entry = rm::incidentHistoryFromRow(historyRow());
    EXPECT_EQ(entry.eventType, IncidentHistoryEventType::statusChanged);
    EXPECT_EQ(entry.previousStatus, "submitted");
    EXPECT_EQ(entry.newStatus, "Under Review"); // kept as the backend wrote it
    EXPECT_EQ(entry.actorName, "Office");
    EXPECT_EQ(rm::incidentHistoryFromRow(without(historyRow(), "event_type")).eventType,
              IncidentHistoryEventType::created);
}

// Each case starts from a row the reader accepts and spoils one column, so the TypeError can be
// put down to that column. Texts that look right are refused as well: "48" is not taken as a
// number, "true" is not taken as a flag, and 1 is not taken as true.
TEST(IncidentRows, AWrongKindOrAMissingRequiredColumnFailsTheRead)
{
    using Read = std::function<void(const Json &)>;
    const Read incident = [](const Json &r) { rm::incidentFromRow(r); };
    const Read type = [](const Json &r) { rm::incidentTypeFromRow(r); };
    const Read note = [](const Json &r) { rm::incidentNoteFromRow(r); };
    const Read party = [](const Json &r) { rm::incidentThirdPartyFromRow(r); };
    const Read witness = [](const Json &r) { rm::incidentWitnessFromRow(r); };
    const Read attachment = [](const Json &r) { rm::incidentAttachmentFromRow(r); };
    const Read history = [](const Json &r) { rm::incidentHistoryFromRow(r); };
    const struct
    {
        const char *name;
        Read read;
        // speed_kmh may be absent and telephone may be null without failing the read, yet a wrong
        // kind in either still does.
        Json row;
    } cases[] = {
        {"incident: latitude as text", incident, with(incidentRow(), "latitude", "53.48")},
        {"incident: speed as text", incident, with(incidentRow(), "speed_kmh", "48")},
        {"incident: a numeric status", incident, with(incidentRow(), "status", 2)},
        {"incident: passengers as text", incident,
         with(incidentRow(), "passengers_involved", "false")},
        {"incident: no reporter", incident, without(incidentRow(), "reported_by")},
        {"incident: a numeric vehicle id", incident, with(incidentRow(), "vehicle_id", 5)},
        {"type: active as text", type, with(typeRow(), "active", "true")},
        {"type: is_builtin as a number", type, with(typeRow(), "is_builtin", 1)},
        {"type: display order as text", type, with(typeRow(), "display_order", "3")},
        {"note: no body", note, without(noteRow(), "body")},
        {"note: investigation flag as text", note, with(noteRow(), "is_investigation_note", "yes")},
        {"third party: no created_at", party, without(thirdPartyRow(), "created_at")},
        {"third party: a numeric telephone", party, with(thirdPartyRow(), "telephone", 161)},
        {"witness: internal as text", witness, with(witnessRow(), "is_internal", "no")},
        {"witness: no name", witness, without(witnessRow(), "name")},
        {"attachment: no file size", attachment, without(attachmentRow(), "file_size_bytes")},
        {"attachment: file size as text", attachment,
         with(attachmentRow(), "file_size_bytes", "204800")},
        {"history: a numeric new status", history, with(historyRow(), "new_status", 3)},
        {"history: no occurred_at", history, without(historyRow(), "occurred_at")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.read(c.row), platform::TypeError);
    }
}

// The row also carries average_resolution_hours and by_type with real content, so finding both
// unset shows that this reader ignores them.
TEST(IncidentRows, DashboardReadsTheEightCountsAndNothingElse)
{
    // resolved is 7.9 and must come out as 7, cut off like the speed; near_miss_count is 2.0 and
    // gives 2; injury_count is null and gives 0.
    const IncidentDashboardSummary summary = rm::incidentDashboardFromRow(Json::parse(R"({
        "open": 4, "under_investigation": 2, "awaiting_information": 1, "resolved": 7.9,
        "closed": 12, "this_month": 3, "near_miss_count": 2.0, "injury_count": null,
        "average_resolution_hours": 30.5, "by_type": {"near_miss": 2}
    })"));
    EXPECT_EQ(summary.openCount, 4);
    EXPECT_EQ(summary.underInvestigationCount, 2);
    EXPECT_EQ(summary.awaitingInformationCount, 1);
    EXPECT_EQ(summary.resolvedCount, 7);
    EXPECT_EQ(summary.closedCount, 12);
    EXPECT_EQ(summary.thisMonthCount, 3);
    EXPECT_EQ(summary.nearMissCount, 2);
    EXPECT_EQ(summary.injuryCount, 0);
    EXPECT_FALSE(summary.averageResolutionHours.has_value());
    EXPECT_TRUE(summary.byType.isEmpty());

    // An empty object is a valid answer and reads as zeros, but the leniency stops at a wrong
    // kind: the text "4" raises TypeError.
    const IncidentDashboardSummary empty = rm::incidentDashboardFromRow(Json::object());
    EXPECT_EQ(empty.openCount, 0);
    EXPECT_EQ(empty.nearMissCount, 0);
    EXPECT_THROW(rm::incidentDashboardFromRow(Json::parse(R"({"open": "4"})")),
                 platform::TypeError);
}

} // namespace incident_rows_test
