/*
 * Puts the whole set of server functions on one backend, by handing it in turn to one register
 * function per area. No result comes back and nothing is kept here: what the calls leave behind
 * lives in the backend passed in. Callers need only the one entry point, so an area that is not
 * called from it is absent from the set, however complete its own code is.
 */
#include "localbackend/functions/functions.h"

#include "localbackend/functions/comms.h"
#include "localbackend/functions/devices.h"
#include "localbackend/functions/documents.h"
#include "localbackend/functions/workplace.h"

#include "localbackend/functions/attendance.h"

#include "localbackend/functions/fleet.h"
#include "localbackend/functions/incidents.h"
#include "localbackend/functions/maintenance.h"
#include "localbackend/functions/rota.h"
#include "localbackend/functions/vehicle_documents.h"

#include "localbackend/functions/checklist_templates.h"
#include "localbackend/functions/checks.h"

#include "localbackend/functions/driver_notifications.h"

#include "localbackend/functions/compliance_dashboard.h"
#include "localbackend/functions/driver_compliance.h"
#include "localbackend/functions/driver_note_actions.h"
#include "localbackend/functions/driver_notes.h"
#include "localbackend/functions/reports.h"
#include "localbackend/functions/work_availability.h"

#include "localbackend/functions/driver_availability.h"

#include "localbackend/functions/alerts.h"
#include "localbackend/functions/driver_notices.h"
#include "localbackend/functions/raised_alerts.h"

namespace localbackend::functions {

// A new area needs both its header above and a call in this list. Run this before registering a
// replacement for a single handler: done the other way round, the set's own handler would be
// registered last and take the replacement's place under that name.
void registerAll(LocalBackend &backend)
{
    registerWorkplaceFunctions(backend);
    // The setup codes live in the backend's own table; the object is not needed afterwards.
    DeviceFunctions devices(backend);
    registerAttendanceFunctions(backend);
    registerCommsFunctions(backend);
    registerDocumentFunctions(backend);
    registerRotaFunctions(backend);
    registerFleetFunctions(backend);
    registerVehicleDocumentFunctions(backend);
    registerMaintenanceFunctions(backend);
    registerIncidentFunctions(backend);

    registerCheckFunctions(backend);
    registerChecklistTemplateFunctions(backend);

    registerDriverNotificationFunctions(backend);

    registerWorkAvailabilityFunctions(backend);
    registerComplianceDashboardFunctions(backend);
    registerDriverComplianceFunctions(backend);
    registerDriverNoteFunctions(backend);
    registerDriverNoteActionFunctions(backend);
    registerReportFunctions(backend);

    registerDriverAvailabilityFunctions(backend);

    registerAlertFunctions(backend);

    notices::registerNoticeTriggers(backend);
    raised_alerts::registerAlertEffects(backend);
}

} // namespace localbackend::functions
