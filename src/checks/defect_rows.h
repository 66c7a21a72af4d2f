#pragma once

#include "checks/defect.h"
#include "platform/json/json.h"

// Readers of defects, defect_events and defect_attachments rows. Defects are written only
// through server-function parameters, so there is no writer.
namespace SupabaseRowMappers {

// StateError "Defect id/company_id/vehicle_id is missing." when any is absent or empty.
Defect defectFromRow(const Json &row);
// StateError "DefectEvent id/company_id/defect_id is missing.".
DefectEvent defectEventFromRow(const Json &row);
// StateError "DefectAttachment id/company_id/defect_id is missing."; no signed link.
DefectAttachment defectAttachmentFromRow(const Json &row);

} // namespace SupabaseRowMappers
