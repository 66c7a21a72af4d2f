#pragma once

#include <QString>

#include "app/office_routes.h"

class QWidget;

// The page an office route builds. Screens that are not built yet show their title.
namespace OfficeRoutePages {
QWidget *build(const OfficeRouteMatch &match, QWidget *parent = nullptr);
// The announcement pages; null for any other route.
QWidget *buildAnnouncementPage(const OfficeRouteMatch &match, QWidget *parent);
// The vehicle list, the vehicle editor and the vehicle page; null for any other route.
QWidget *buildFleetPage(const OfficeRouteMatch &match, QWidget *parent);
// The maintenance settings, schedules, PMI, providers and repairs pages; null for any other route.
QWidget *buildMaintenanceAdminPage(const OfficeRouteMatch &match, QWidget *parent);
// The incidents dashboard, an incident's page and the More page; null for any other route.
QWidget *buildIncidentPage(const OfficeRouteMatch &match, QWidget *parent);
// The vehicle documents pages, the expiry calendar and the fleet usage dashboard; null for any
// other route.
QWidget *buildVehicleDocumentPage(const OfficeRouteMatch &match, QWidget *parent);
// The weekly rota and the shift templates pages; null for any other route.
QWidget *buildRotaPage(const OfficeRouteMatch &match, QWidget *parent);
// The depots page, the depot editor and the geofence diagnostics; null for any other route.
QWidget *buildDepotPage(const OfficeRouteMatch &match, QWidget *parent);
// The operations calendar; null for any other route.
QWidget *buildCalendarPage(const OfficeRouteMatch &match, QWidget *parent);
// The reports hub and every report page; null for any other route.
QWidget *buildReportPage(const OfficeRouteMatch &match, QWidget *parent);
// The checklist templates and their editor, the compliance score settings and the company
// devices; null for any other route.
QWidget *buildCompanyAdminPage(const OfficeRouteMatch &match, QWidget *parent);
// The drivers hub and directory, the zero-hours offers and the driver jobs pages; null for any
// other route.
QWidget *buildDriversPage(const OfficeRouteMatch &match, QWidget *parent);
// The company settings page; null for any other route.
QWidget *buildSettingsPage(const OfficeRouteMatch &match, QWidget *parent);
// The compliance score, driver compliance records and company documents; null for any other
// route.
QWidget *buildCompliancePage(const OfficeRouteMatch &match, QWidget *parent);
// The driver availability dashboard, a request's page, the calendar, settings and types; null
// for any other route.
QWidget *buildAvailabilityPage(const OfficeRouteMatch &match, QWidget *parent);
// The driver notes dashboard, the note form and page, a driver's timeline, the follow-up
// calendar, and the categories and types; null for any other route.
QWidget *buildDriverNotesPage(const OfficeRouteMatch &match, QWidget *parent);
// Matches the location and builds its page; null when no office route matches.
QWidget *buildFor(const QString &location, QWidget *parent = nullptr);
} // namespace OfficeRoutePages
