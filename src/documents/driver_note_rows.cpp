/*
 * Turns JSON answers about driver notes into the structs of driver_note.h. The readers for a
 * note's detail and for the dashboard take a whole answer and pass its parts on to the smaller
 * readers, while the others take one row. Many calls drop their result on purpose: they are there
 * for the check they make, and removing one would loosen what an answer must contain. Priority,
 * status and event type are first checked as text and then mapped, where unknown words fall back
 * instead of failing. The readers share no state, and a failure leaves by exception, so no
 * half-filled struct is returned.
 */
#include "documents/driver_note_rows.h"

#include <type_traits>

#include "backend/strict_columns.h"
#include "backend/supabase_row_mappers.h"
#include "platform/errors/errors.h"
#include "platform/json/text_form.h"

namespace SupabaseRowMappers {

namespace {

using StrictColumns::boolOr;
using StrictColumns::dateTime;
using StrictColumns::intOr;
using StrictColumns::optionalDateTime;
using StrictColumns::optionalInt32;
using StrictColumns::optionalText;
using StrictColumns::requiredInt;
using StrictColumns::requiredText;
using StrictColumns::wholeNumber;

// Hands out a reference rather than a copy, so the row must stay alive while the result is in use.
const Json &noteAt(const Json &row, const char *key)
{
    return platform::json::valueAt(row, key);
}

// Absent or null stays absent; anything else is kept as its text form.
std::optional<QString> textFormOrNull(const Json &row, const char *key)
{
    const Json &value = noteAt(row, key);
    if (value.is_null())
        return std::nullopt;
    return platform::json::textForm(value);
}

// Null or absent gives an empty list, and any other value that is not a list fails. The elements
// themselves are not checked for kind: each goes through textForm, so a list of three gives three
// texts in the same order.
QStringList textFormList(const Json &row, const char *key)
{
    const Json &value = noteAt(row, key);
    if (value.is_null())
        return {};
    if (!value.is_array())
        throw platform::TypeError(QStringLiteral("Expected a list or null."));
    QStringList texts;
    for (const Json &element : value)
        texts.append(platform::json::textForm(element));
    return texts;
}

// The category and type rows share every column but their key.
template <typename Record> Record noteListEntryFromRow(const Json &row, const char *keyColumn)
{
    Record entry;
    entry.id = requiredText(row, "id");
    entry.companyId = requiredText(row, "company_id");
    // The two records name their key field differently. The choice has to be made at compile time,
    // because a category has no typeKey and a plain if would not compile for it.
    if constexpr (std::is_same_v<Record, DriverNoteCategory>)
        entry.categoryKey = requiredText(row, keyColumn);
    else
        entry.typeKey = requiredText(row, keyColumn);
    entry.name = requiredText(row, "name");
    // Read only for its check: a description of the wrong kind fails the row, though no field
    // holds it. The same goes for icon_key and the two timestamps below.
    optionalText(row, "description");
    entry.colourHex = optionalText(row, "colour_hex").value_or(QStringLiteral("#64748B"));
    optionalText(row, "icon_key");
    entry.isBuiltin = boolOr(row, "is_builtin", false);
    // An entry that does not say whether it is active counts as active, so it is not taken for a
    // retired one.
    entry.active = boolOr(row, "active", true);
    entry.displayOrder = intOr(row, "display_order", 0);
    dateTime(row, "created_at");
    dateTime(row, "updated_at");
    return entry;
}

} // namespace

// Expects an object, since it reads a key from each entry; driverNotesDashboardFromJson tests for
// that before calling. An empty object gives an empty list, and one value that is not a number
// fails the whole map.
QList<std::pair<QString, int>> parseCounts(const Json &map)
{
    QList<std::pair<QString, int>> counts;
    for (auto entry = map.cbegin(); entry != map.cend(); ++entry) {
        counts.append({QString::fromStdString(entry.key()), wholeNumber(entry.value())});
    }
    return counts;
}

DriverNote driverNoteFromRow(const Json &row)
{
    DriverNote note;
    note.id = requiredText(row, "id");
    note.companyId = requiredText(row, "company_id");
    note.driverId = requiredText(row, "driver_id");
    note.noteTypeId = requiredText(row, "note_type_id");
    note.categoryId = optionalText(row, "category_id");
    note.title = requiredText(row, "title");
    // A missing body becomes empty text, so later code cannot tell it from a body that was sent
    // empty.
    note.body = optionalText(row, "body").value_or(QString());
    // Two steps with different strictness: a number in this column fails the row, while unknown
    // text such as "critical" passes the first step and is mapped to normal. Status works the same
    // way, with open as its fallback.
    note.priority = driverNotePriorityFromString(optionalText(row, "priority"));
    note.status = driverNoteStatusFromString(optionalText(row, "status"));
    note.meetingDate = optionalDateTime(row, "meeting_date");
    note.meetingTime = textFormOrNull(row, "meeting_time");
    note.meetingLocation = optionalText(row, "meeting_location");
    note.meetingAttendees = textFormList(row, "meeting_attendees");
    note.meetingOutcome = optionalText(row, "meeting_outcome");
    note.meetingNextAction = optionalText(row, "meeting_next_action");
    note.followUpDate = optionalDateTime(row, "follow_up_date");
    note.reviewDate = optionalDateTime(row, "review_date");
    // Without a value the note counts as confidential, so a missing column never opens a note up.
    note.confidential = boolOr(row, "confidential", true);
    note.requiresFollowUp = boolOr(row, "requires_follow_up", false);
    note.createdBy = requiredText(row, "created_by");
    note.archivedAt = StrictColumns::tolerantInstant(row, "archived_at");
    note.createdAt = dateTime(row, "created_at");
    note.updatedAt = dateTime(row, "updated_at");
    note.typeName = optionalText(row, "type_name");
    optionalText(row, "category_key");
    note.categoryName = optionalText(row, "category_name");
    note.driverName = optionalText(row, "driver_name");
    note.hasAttachment = boolOr(row, "has_attachment", false);
    // Null is allowed here but refused by requiredInt, hence the test first. The number is checked
    // and dropped; the rating that gets kept comes from driverReviewScoresFromRow.
    if (!noteAt(row, "overall_rating").is_null())
        requiredInt(row, "overall_rating");
    return note;
}

DriverNoteFollowUpEntry driverNoteFollowUpEntryFromRow(const Json &row)
{
    DriverNoteFollowUpEntry entry;
    entry.noteId = requiredText(row, "note_id");
    // Required although the entry has no field for it, so a calendar row without a driver id
    // fails. Status and priority below are checked too, but may be absent.
    requiredText(row, "driver_id");
    entry.driverName = requiredText(row, "driver_name");
    entry.noteTypeName = requiredText(row, "note_type_name");
    entry.categoryName = optionalText(row, "category_name");
    entry.title = requiredText(row, "title");
    entry.eventDate = dateTime(row, "event_date");
    entry.eventKind = requiredText(row, "event_kind");
    optionalText(row, "status");
    optionalText(row, "priority");
    return entry;
}

DriverNoteHistoryEntry driverNoteHistoryFromRow(const Json &row)
{
    DriverNoteHistoryEntry entry;
    requiredText(row, "id");
    requiredText(row, "company_id");
    entry.noteId = requiredText(row, "note_id");
    // An event type this program does not know shows up as created; the row is kept and the
    // history still loads.
    entry.eventType = driverNoteHistoryEventTypeFromString(optionalText(row, "event_type"));
    optionalText(row, "previous_status");
    optionalText(row, "new_status");
    entry.actorId = optionalText(row, "actor_id");
    entry.actorName = optionalText(row, "actor_name");
    optionalText(row, "notes");
    entry.occurredAt = dateTime(row, "occurred_at");
    return entry;
}

DriverNoteDetail driverNoteDetailFromRow(const Json &result)
{
    const Json &note = noteAt(result, "note");
    // The note is the one part the answer cannot do without: null, absent or any other kind fails
    // the read before the rest is looked at.
    if (!note.is_object())
        throw platform::TypeError(QStringLiteral("Expected a note object."));
    DriverNoteDetail detail;
    detail.note = driverNoteFromRow(note);
    const Json &attachments = noteAt(result, "attachments");
    // Anything but a list, null included, leaves the attachments empty without an error. An
    // element that is an object but lacks a required column still fails the whole detail.
    if (attachments.is_array()) {
        for (const Json &element : attachments) {
            if (element.is_object())
                detail.attachments.append(driverNoteAttachmentFromRow(element));
        }
    }
    const Json &scores = noteAt(result, "review_scores");
    // The test for an empty object matters: driverReviewScoresFromRow requires an id, so passing
    // {} on would fail the read instead of giving no scores.
    if (scores.is_object() && !scores.empty())
        detail.reviewScores = driverReviewScoresFromRow(scores);
    return detail;
}

DriverNoteAttachment driverNoteAttachmentFromRow(const Json &row)
{
    DriverNoteAttachment attachment;
    requiredText(row, "id");
    requiredText(row, "company_id");
    attachment.noteId = requiredText(row, "note_id");
    requiredText(row, "storage_path");
    attachment.originalFilename = requiredText(row, "original_filename");
    requiredText(row, "mime_type");
    requiredInt(row, "file_size_bytes");
    attachment.isCurrent = boolOr(row, "is_current", true);
    requiredText(row, "uploaded_by");
    attachment.uploadedAt = dateTime(row, "uploaded_at");
    return attachment;
}

DriverReviewScores driverReviewScoresFromRow(const Json &row)
{
    requiredText(row, "id");
    requiredText(row, "company_id");
    requiredText(row, "note_id");
    DriverReviewScores scores;
    // Each score is optional by itself. One that was not given stays unset instead of becoming 0,
    // which would look like a real score.
    scores.attendance = optionalInt32(row, "attendance");
    scores.timekeeping = optionalInt32(row, "timekeeping");
    scores.conduct = optionalInt32(row, "conduct");
    scores.customerService = optionalInt32(row, "customer_service");
    scores.vehicleCare = optionalInt32(row, "vehicle_care");
    scores.overallRating = optionalInt32(row, "overall_rating");
    dateTime(row, "created_at");
    dateTime(row, "updated_at");
    return scores;
}

DriverNoteCategory driverNoteCategoryFromRow(const Json &row)
{
    return noteListEntryFromRow<DriverNoteCategory>(row, "category_key");
}

DriverNoteType driverNoteTypeFromRow(const Json &row)
{
    return noteListEntryFromRow<DriverNoteType>(row, "type_key");
}

DriverNotesDashboardSummary driverNotesDashboardFromJson(const Json &result)
{
    DriverNotesDashboardSummary summary;
    summary.open = intOr(result, "open", 0);
    summary.inProgress = intOr(result, "in_progress", 0);
    summary.completed = intOr(result, "completed", 0);
    summary.archived = intOr(result, "archived", 0);
    summary.requiresFollowUp = intOr(result, "requires_follow_up", 0);
    summary.meetingsUpcoming = intOr(result, "meetings_upcoming", 0);
    summary.reviewsUpcoming = intOr(result, "reviews_upcoming", 0);
    summary.warnings = intOr(result, "warnings", 0);
    summary.commendations = intOr(result, "commendations", 0);
    const Json &byCategory = noteAt(result, "by_category");
    // A missing map leaves the list empty, while a map that is present must hold numbers
    // throughout.
    if (byCategory.is_object())
        summary.byCategory = parseCounts(byCategory);
    // These maps have no field in the summary and are parsed only for the check. A text value in
    // by_type, for example, fails the whole dashboard.
    for (const char *key : {"by_type", "by_priority", "open_by_category", "warnings_by_category",
                            "commendations_by_category", "follow_ups_by_category"}) {
        const Json &counts = noteAt(result, key);
        if (counts.is_object())
            parseCounts(counts);
    }
    return summary;
}

} // namespace SupabaseRowMappers
