#pragma once

#include <QList>
#include <QString>

#include "app/ui/office_routes.h"

// The pages of the office routes. Each area lists its pages in its own file; the shell's table
// is the areas' tables one after another.
namespace OfficeRoutePages {
// Builds the matched route's page.
QWidget *build(const OfficeRouteMatch &match, QWidget *parent = nullptr);
// Matches the location and builds its page; null when no office route matches.
QWidget *buildFor(const QString &location, QWidget *parent = nullptr);

// The page of a screen that needs nothing of its location.
template <typename Screen> QWidget *page(const OfficeRouteMatch &, QWidget *parent)
{
    return new Screen(parent);
}

// The dashboard, the alerts and the live board.
QList<OfficeRoute> dashboardRoutes();
// The weekly rota.
QList<OfficeRoute> rotaRoutes();
// The drivers hub and directory, a driver's profile, the zero-hours offers and the driver jobs.
QList<OfficeRoute> driversRoutes();
// The company settings and the notification settings and delivery.
QList<OfficeRoute> settingsRoutes();
// The announcements and sending a notification.
QList<OfficeRoute> commsRoutes();
// The fleet hub, the vehicle list and a vehicle's page.
QList<OfficeRoute> fleetRoutes();
// The depots and the geofence diagnostics.
QList<OfficeRoute> depotRoutes();
// The compliance score, driver compliance records and company documents.
QList<OfficeRoute> complianceRoutes();
// The checklist templates and their editor, the compliance score settings and the devices.
QList<OfficeRoute> companyAdminRoutes();
// The checks hub, the check lists, a check's page, the defects and a defect's page.
QList<OfficeRoute> checksRoutes();
// The operations calendar.
QList<OfficeRoute> calendarRoutes();
// The incidents dashboard, an incident's page and the More page.
QList<OfficeRoute> incidentRoutes();
// The maintenance dashboard, settings, schedules, PMI, providers and repairs.
QList<OfficeRoute> maintenanceRoutes();
// The vehicle documents, their types and expiry calendar, and the fleet usage dashboard.
QList<OfficeRoute> vehicleDocumentRoutes();
// The driver notes dashboard, the note form and page, a driver's timeline, the follow-up
// calendar, and the categories and types.
QList<OfficeRoute> driverNotesRoutes();
// The driver availability dashboard, a request's page, the calendar, settings and types.
QList<OfficeRoute> availabilityRoutes();
// The reports hub and every report.
QList<OfficeRoute> reportRoutes();
} // namespace OfficeRoutePages
