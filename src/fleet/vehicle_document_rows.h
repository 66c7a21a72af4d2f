#pragma once

#include "fleet/vehicle_document.h"
#include "fleet/vehicle_document_calendar_entry.h"
#include "fleet/vehicle_document_dashboard_summary.h"
#include "fleet/vehicle_document_history_entry.h"
#include "fleet/vehicle_document_type.h"
#include "fleet/vehicle_document_version.h"
#include "platform/json/json.h"

// Readers of the vehicle document server functions' results. Strict about kinds (see
// StrictColumns): a failure is a TypeError, or a FormatError for a required date-time that
// does not parse. A document's own issue and expiry dates and its archive time are tolerant.
namespace SupabaseRowMappers {

VehicleDocument vehicleDocumentFromRow(const Json &row);
VehicleDocumentType vehicleDocumentTypeFromRow(const Json &row);
VehicleDocumentVersion vehicleDocumentVersionFromRow(const Json &row);
VehicleDocumentHistoryEntry vehicleDocumentHistoryFromRow(const Json &row);
VehicleDocumentCalendarEntry vehicleDocumentCalendarFromRow(const Json &row);
VehicleDocumentDashboardSummary vehicleDocumentDashboardFromRow(const Json &result);

} // namespace SupabaseRowMappers
