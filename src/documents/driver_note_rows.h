#pragma once

#include "documents/driver_note.h"
#include "platform/json/json.h"

// Readers of the driver-note server functions' answers. Strict: a required key absent or of
// the wrong JSON kind, a present value of another kind than the reader takes (also for keys it
// then drops) and date-time text that does not parse fail the read (TypeError, FormatError);
// a wrong kind never falls back to a default. Dates without a zone read as local time.
namespace SupabaseRowMappers {

DriverNote driverNoteFromRow(const Json &row);
DriverNoteFollowUpEntry driverNoteFollowUpEntryFromRow(const Json &row);
DriverNoteHistoryEntry driverNoteHistoryFromRow(const Json &row);
// The whole answer of get_driver_note: "note", "attachments" (non-object elements skipped) and
// "review_scores" (an empty or missing object gives none).
DriverNoteDetail driverNoteDetailFromRow(const Json &result);
DriverNoteAttachment driverNoteAttachmentFromRow(const Json &row);
DriverReviewScores driverReviewScoresFromRow(const Json &row);
DriverNoteCategory driverNoteCategoryFromRow(const Json &row);
DriverNoteType driverNoteTypeFromRow(const Json &row);
// The whole answer of get_driver_notes_dashboard.
DriverNotesDashboardSummary driverNotesDashboardFromJson(const Json &result);

// Name-to-count maps of dashboard answers: every value must be a number (cut to a whole one);
// the keys keep the backend's order.
QList<std::pair<QString, int>> parseCounts(const Json &map);

} // namespace SupabaseRowMappers
