/*
 * Resolves a location inside the office shell to the screen that shows it, and derives a readable
 * title from a screen's name. A static table pairs path patterns with screen names; match splits
 * the location and each pattern into segments, walks the table from the top and returns the first
 * entry that fits, together with the captured parameters and the query. The result points into the
 * table instead of copying the entry, which works because the table is built once and not changed
 * afterwards. Titles come from the screen name alone, so they need no column of their own.
 */
#include "app/office_routes.h"

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

// Order matters as soon as two patterns of equal length can fit the same path. A fixed page such
// as "/office/checklist-templates/new" would have to stand before
// "/office/checklist-templates/:templateId", or the editor would open with "new" as its
// templateId. Several patterns may name one screen, as the six OfficeModuleReportScreen entries
// do; the matched pattern is then what tells them apart.
const QList<OfficeRoute> &OfficeRoutes::routes()
{
    static const QList<OfficeRoute> table{
        {QStringLiteral("/office"), QStringLiteral("OfficeDashboardScreen")},
        {QStringLiteral("/office/rota"), QStringLiteral("OfficeRotaScreen")},
        {QStringLiteral("/office/drivers"), QStringLiteral("OfficeDriversHubScreen")},
        {QStringLiteral("/office/drivers/list"), QStringLiteral("OfficeDriversScreen")},
        {QStringLiteral("/office/driver/:driverId"), QStringLiteral("OfficeDriverProfileScreen")},
        {QStringLiteral("/office/settings"), QStringLiteral("OfficeSettingsScreen")},
        {QStringLiteral("/office/settings/notifications"),
         QStringLiteral("OfficeNotificationSettingsScreen")},
        {QStringLiteral("/office/settings/geofence-diagnostics"),
         QStringLiteral("OfficeGeofenceDiagnosticsScreen")},
        {QStringLiteral("/office/settings/notifications/delivery"),
         QStringLiteral("OfficeNotificationDeliveryScreen")},
        {QStringLiteral("/office/send-notification"),
         QStringLiteral("OfficeSendNotificationScreen")},
        {QStringLiteral("/office/driver-jobs/allocate"),
         QStringLiteral("OfficeDriverJobAllocateScreen")},
        {QStringLiteral("/office/driver-jobs"), QStringLiteral("OfficeDriverJobsScreen")},
        {QStringLiteral("/office/driver-job/:jobId"),
         QStringLiteral("OfficeDriverJobDetailScreen")},
        {QStringLiteral("/office/vehicles"), QStringLiteral("OfficeVehiclesScreen")},
        {QStringLiteral("/office/depots"), QStringLiteral("OfficeDepotsScreen")},
        {QStringLiteral("/office/documents"), QStringLiteral("OfficeDocumentsScreen")},
        {QStringLiteral("/office/devices"), QStringLiteral("OfficeDevicesScreen")},
        {QStringLiteral("/office/checks"), QStringLiteral("OfficeChecksHubScreen")},
        {QStringLiteral("/office/checks/plimsorra"), QStringLiteral("OfficeChecksScreen")},
        {QStringLiteral("/office/checks/fuel"), QStringLiteral("OfficeChecksScreen")},
        {QStringLiteral("/office/checks/tread"), QStringLiteral("OfficeChecksScreen")},
        {QStringLiteral("/office/checklist-templates"),
         QStringLiteral("OfficeChecklistTemplatesScreen")},
        {QStringLiteral("/office/checklist-templates/:templateId"),
         QStringLiteral("OfficeChecklistTemplateEditorScreen")},
        {QStringLiteral("/office/fleet"), QStringLiteral("OfficeFleetHubScreen")},
        {QStringLiteral("/office/calendar"), QStringLiteral("OfficeOperationsCalendarScreen")},
        {QStringLiteral("/office/more"), QStringLiteral("OfficeMoreScreen")},
        {QStringLiteral("/office/defects"), QStringLiteral("OfficeDefectsScreen")},
        {QStringLiteral("/office/maintenance"), QStringLiteral("OfficeMaintenanceDashboardScreen")},
        {QStringLiteral("/office/maintenance/settings"),
         QStringLiteral("OfficeMaintenanceSettingsScreen")},
        {QStringLiteral("/office/maintenance/providers"),
         QStringLiteral("OfficeMaintenanceProvidersScreen")},
        {QStringLiteral("/office/maintenance/schedules"),
         QStringLiteral("OfficeMaintenanceSchedulesScreen")},
        {QStringLiteral("/office/maintenance/repairs"),
         QStringLiteral("OfficeMaintenanceRepairsScreen")},
        {QStringLiteral("/office/maintenance/pmi"), QStringLiteral("OfficeMaintenancePmiScreen")},
        {QStringLiteral("/office/driver-compliance"),
         QStringLiteral("OfficeDriverComplianceDashboardScreen")},
        {QStringLiteral("/office/compliance"), QStringLiteral("OfficeComplianceDashboardScreen")},
        {QStringLiteral("/office/compliance/settings"),
         QStringLiteral("OfficeComplianceDashboardSettingsScreen")},
        {QStringLiteral("/office/driver-compliance/types"),
         QStringLiteral("OfficeDriverComplianceTypesScreen")},
        {QStringLiteral("/office/driver-compliance/calendar"),
         QStringLiteral("OfficeDriverComplianceCalendarScreen")},
        {QStringLiteral("/office/driver-compliance/driver/:driverId"),
         QStringLiteral("OfficeDriverComplianceDriverScreen")},
        {QStringLiteral("/office/driver-compliance/evidence/:recordId"),
         QStringLiteral("OfficeDriverComplianceEvidenceScreen")},
        {QStringLiteral("/office/incidents"), QStringLiteral("OfficeIncidentsDashboardScreen")},
        {QStringLiteral("/office/incident/:incidentId"),
         QStringLiteral("OfficeIncidentDetailScreen")},
        {QStringLiteral("/office/vehicle-documents"),
         QStringLiteral("OfficeVehicleDocumentsDashboardScreen")},
        {QStringLiteral("/office/vehicle-documents/types"),
         QStringLiteral("OfficeVehicleDocumentTypesScreen")},
        {QStringLiteral("/office/vehicle-documents/calendar"),
         QStringLiteral("OfficeVehicleDocumentCalendarScreen")},
        {QStringLiteral("/office/vehicle-document/:documentId"),
         QStringLiteral("OfficeVehicleDocumentDetailScreen")},
        {QStringLiteral("/office/announcements"),
         QStringLiteral("OfficeAnnouncementsDashboardScreen")},
        {QStringLiteral("/office/announcements/categories"),
         QStringLiteral("OfficeAnnouncementCategoriesScreen")},
        {QStringLiteral("/office/announcements/create"),
         QStringLiteral("OfficeAnnouncementCreateScreen")},
        {QStringLiteral("/office/announcement/:announcementId"),
         QStringLiteral("OfficeAnnouncementDetailScreen")},
        {QStringLiteral("/office/driver-notes"),
         QStringLiteral("OfficeDriverNotesDashboardScreen")},
        {QStringLiteral("/office/driver-notes/types"),
         QStringLiteral("OfficeDriverNoteTypesScreen")},
        {QStringLiteral("/office/driver-notes/categories"),
         QStringLiteral("OfficeDriverNoteCategoriesScreen")},
        {QStringLiteral("/office/driver-notes/calendar"),
         QStringLiteral("OfficeDriverNoteCalendarScreen")},
        {QStringLiteral("/office/driver-notes/create"),
         QStringLiteral("OfficeDriverNoteCreateScreen")},
        {QStringLiteral("/office/driver-note/:noteId"),
         QStringLiteral("OfficeDriverNoteDetailScreen")},
        {QStringLiteral("/office/driver-notes/driver/:driverId"),
         QStringLiteral("OfficeDriverNoteTimelineScreen")},
        {QStringLiteral("/office/driver-availability"),
         QStringLiteral("OfficeDriverAvailabilityDashboardScreen")},
        {QStringLiteral("/office/driver-availability/types"),
         QStringLiteral("OfficeDriverAvailabilityTypesScreen")},
        {QStringLiteral("/office/driver-availability/settings"),
         QStringLiteral("OfficeDriverAvailabilitySettingsScreen")},
        {QStringLiteral("/office/driver-availability/calendar"),
         QStringLiteral("OfficeDriverAvailabilityCalendarScreen")},
        {QStringLiteral("/office/driver-availability/request/:requestId"),
         QStringLiteral("OfficeDriverAvailabilityRequestScreen")},
        {QStringLiteral("/office/work-availability"),
         QStringLiteral("OfficeWorkAvailabilityScreen")},
        {QStringLiteral("/office/fleet-usage"), QStringLiteral("OfficeFleetUsageDashboardScreen")},
        {QStringLiteral("/office/fleet-usage/alerts/:alertId"),
         QStringLiteral("OfficeFleetUsageDashboardScreen")},
        {QStringLiteral("/office/defect/:defectId"), QStringLiteral("OfficeDefectDetailScreen")},
        {QStringLiteral("/office/alerts"), QStringLiteral("OfficeAlertsScreen")},
        {QStringLiteral("/office/live"), QStringLiteral("OfficeLiveOpsScreen")},
        {QStringLiteral("/office/reports"), QStringLiteral("OfficeReportsScreen")},
        {QStringLiteral("/office/reports/attendance"),
         QStringLiteral("OfficeAttendanceReportScreen")},
        {QStringLiteral("/office/reports/overtime"), QStringLiteral("OfficeOvertimeReportScreen")},
        {QStringLiteral("/office/reports/hours"), QStringLiteral("OfficeHoursReportScreen")},
        {QStringLiteral("/office/reports/walkaround"),
         QStringLiteral("OfficeWalkaroundReportScreen")},
        {QStringLiteral("/office/reports/defects"), QStringLiteral("OfficeDefectReportScreen")},
        {QStringLiteral("/office/reports/vehicle-usage"),
         QStringLiteral("OfficeVehicleUsageReportScreen")},
        {QStringLiteral("/office/reports/mileage"), QStringLiteral("OfficeMileageReportScreen")},
        {QStringLiteral("/office/reports/holidays"), QStringLiteral("OfficeModuleReportScreen")},
        {QStringLiteral("/office/reports/jobs"), QStringLiteral("OfficeModuleReportScreen")},
        {QStringLiteral("/office/reports/fuel-logs"), QStringLiteral("OfficeModuleReportScreen")},
        {QStringLiteral("/office/reports/tyre-tread"), QStringLiteral("OfficeModuleReportScreen")},
        {QStringLiteral("/office/reports/incidents"), QStringLiteral("OfficeModuleReportScreen")},
        {QStringLiteral("/office/reports/compliance"), QStringLiteral("OfficeModuleReportScreen")},
        {QStringLiteral("/office/check/:checkId"), QStringLiteral("OfficeCheckDetailScreen")},
        {QStringLiteral("/office/vehicle/:vehicleId"), QStringLiteral("OfficeVehicleDetailScreen")},
    };
    return table;
}

// Example: "/office/driver/42?tab=notes" has three segments. "/office/drivers/list" also has three
// but fails on its second, and "/office/driver/:driverId" then fits, giving driverId "42" and the
// query entry tab "notes". The router field is left null for the caller to fill in.
std::optional<OfficeRouteMatch> OfficeRoutes::match(const QString &location)
{
    // Parsing as a URL separates the path from any query or fragment, so neither takes part in the
    // comparison of segments.
    const QUrl url(location);
    // Dropping empty parts removes the one before the leading slash and makes a trailing slash
    // harmless: "/office/rota/" and "/office/rota" both give two segments. An empty location gives
    // none and fits no pattern.
    const QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const OfficeRoute &route : routes()) {
        const QStringList pattern = route.pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // Lengths must be equal, so a pattern is not a prefix: "/office/settings" does not catch
        // "/office/settings/notifications". The check also keeps the segment index below in range
        // for both lists.
        if (pattern.size() != segments.size())
            continue;
        // Made afresh for each candidate, so parameters captured by a pattern that fails on a
        // later segment do not leak into the next attempt.
        OfficeRouteMatch found;
        // Points at an element of the static table, so it stays valid after the return. It would
        // dangle if routes() ever returned the list by value.
        found.route = &route;
        bool matches = true;
        // Stops at the first literal segment that differs. Literals are compared with case, so
        // "/office/Rota" is not found.
        for (qsizetype i = 0; i < pattern.size() && matches; ++i) {
            // A parameter accepts whatever stands in its place and is stored without the colon:
            // ":jobId" is read back as "jobId". Whether such a record exists is left to the page.
            if (pattern.at(i).startsWith(QLatin1Char(':')))
                found.parameters.insert(pattern.at(i).mid(1),
                                        QUrl::fromPercentEncoding(segments.at(i).toUtf8()));
            else
                matches = pattern.at(i) == segments.at(i);
        }
        if (!matches)
            continue;
        // Read only once a route has been chosen, since the query has no say in which one fits.
        const QUrlQuery query(url);
        // A repeated key keeps its last value, because insert replaces the earlier one: "?a=1&a=2"
        // leaves a as "2".
        for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded))
            found.query.insert(key, value);
        return found;
    }
    // Callers have to handle this for any path outside the table; there is no fallback page here.
    return std::nullopt;
}

// Works by trimming the fixed ends of the name and then breaking it at its capitals.
// "OfficeMaintenancePmiScreen" is cut to "MaintenancePmi" and reads "Maintenance pmi".
QString OfficeRoutes::titleOf(const QString &screen)
{
    QString name = screen;
    // The suffix goes first so that the length test below sees what is really left. The 6 is the
    // length of "Screen", and a name without that ending is kept whole.
    if (name.endsWith(QLatin1String("Screen")))
        name.chop(6);
    // The prefix is removed only when something follows it, so "OfficeScreen" becomes "Office" and
    // not an empty title.
    if (name.startsWith(QLatin1String("Office")) && name.size() > 6)
        name.remove(0, 6);
    QString title;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // The first character is exempt, which avoids a leading space and keeps its capital. Each
        // later capital starts a word, so an abbreviation written in capitals would be split:
        // "PMI" would read "P m i". Name screens with one capital per word.
        if (i > 0 && c.isUpper()) {
            title += QLatin1Char(' ');
            title += c.toLower();
        } else {
            title += c;
        }
    }
    return title;
}
