/*
 * Turns a route pattern into a concrete location by swapping its colon segments for ids fetched
 * through the caller's table reader. A pattern without a colon comes back before any table is
 * read. Otherwise the ids are all looked up first, then the pattern is split on slashes, filled in
 * and joined again.
 */
#include "support/office_route_locations.h"

#include <QMap>
#include <QStringList>

namespace testsupport {

namespace {

// The first id of the table, of a row whose column holds the value when one is given; empty
// when there is none.
QString firstIdOf(const RowsOfTable &rowsOf, const char *table, const char *idColumn = "id",
                  const char *column = nullptr, const char *value = nullptr)
{
    // With no column given the test passes at once, so the first row decides and value is not
    // looked at.
    for (const Json &row : rowsOf(table)) {
        if (column == nullptr || platform::json::stringAt(row, column) == QLatin1String(value))
            return platform::json::stringAt(row, idColumn);
    }
    return {};
}

} // namespace

QString officeRouteLocation(const QString &pattern, const RowsOfTable &rowsOf)
{
    if (!pattern.contains(QLatin1Char(':')))
        return pattern;
    // Filled anew on each call, so rowsOf is asked for every table here even when the pattern
    // holds one parameter.
    const QMap<QString, QString> ids{
        {QStringLiteral(":driverId"),
         firstIdOf(rowsOf, "company_memberships", "user_id", "role", "driver")},
        {QStringLiteral(":jobId"), firstIdOf(rowsOf, "driver_vehicle_jobs")},
        {QStringLiteral(":templateId"), firstIdOf(rowsOf, "company_checklist_templates")},
        {QStringLiteral(":recordId"), firstIdOf(rowsOf, "driver_compliance_records")},
        {QStringLiteral(":incidentId"), firstIdOf(rowsOf, "incidents")},
        {QStringLiteral(":documentId"), firstIdOf(rowsOf, "vehicle_documents")},
        {QStringLiteral(":announcementId"), firstIdOf(rowsOf, "announcements")},
        {QStringLiteral(":noteId"), firstIdOf(rowsOf, "driver_notes")},
        {QStringLiteral(":requestId"), firstIdOf(rowsOf, "driver_availability_requests")},
        {QStringLiteral(":alertId"), firstIdOf(rowsOf, "fleet_usage_alerts")},
        {QStringLiteral(":defectId"), firstIdOf(rowsOf, "defects")},
        {QStringLiteral(":checkId"), firstIdOf(rowsOf, "walkaround_checks")},
        {QStringLiteral(":vehicleId"), firstIdOf(rowsOf, "vehicles")},
    };
    QStringList segments = pattern.split(QLatin1Char('/'));
    for (QString &segment : segments) {
        if (!segment.startsWith(QLatin1Char(':')))
            continue;
        const QString id = ids.value(segment);
        // A parameter unknown to the map and one whose table has no row both give an empty id.
        // "/x/:jobId" then becomes "/x/none-jobId", as mid(1) drops the colon.
        segment = id.isEmpty() ? QStringLiteral("none-") + segment.mid(1) : id;
    }
    return segments.join(QLatin1Char('/'));
}

} // namespace testsupport
