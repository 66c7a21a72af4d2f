#pragma once

#include "comms/announcement.h"
#include "platform/json/json.h"

// Readers of the announcement server functions' answers; there are no writers, the writes send
// their parameters directly. Strict: a required key that is absent or of the wrong JSON kind,
// or an optional one of the wrong kind, fails the read with a TypeError (FormatError for
// unparseable required instants). Tolerant instants never fail.
namespace SupabaseRowMappers {

Announcement announcementFromRow(const Json &row);
AnnouncementVersion announcementVersionFromRow(const Json &row);
// StateError "Empty attachment row" for an empty object.
AnnouncementAttachment announcementAttachmentFromRow(const Json &row);
// A detail without a recipient scope goes to all active drivers; an empty attachment is none.
AnnouncementDetail announcementDetailFromRow(const Json &row);
AnnouncementReceipt announcementReceiptFromRow(const Json &row);
AnnouncementRecipientStatusRow announcementRecipientStatusFromRow(const Json &row);
AnnouncementCategory announcementCategoryFromRow(const Json &row);
AnnouncementDashboardSummary announcementDashboardFromRow(const Json &row);

} // namespace SupabaseRowMappers
