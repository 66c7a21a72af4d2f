#include "app/office_primary_navigation.h"

#include <initializer_list>

namespace {
using D = OfficePrimaryDestination;

bool startsWithAny(const QString &path, std::initializer_list<const char *> prefixes)
{
    for (const char *prefix : prefixes) {
        if (path.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

OfficePrimaryDestination mobileHighlightDestination(OfficePrimaryDestination destination)
{
    switch (destination) {
    case D::dashboard:
    case D::calendar:
    case D::checks:
    case D::fleet:
        return destination;
    default:
        return D::more;
    }
}
} // namespace

const QList<OfficePrimaryNavDestination> &OfficePrimaryNavigation::desktopDestinations()
{
    static const QList<OfficePrimaryNavDestination> list{
        {D::dashboard, QStringLiteral("Dashboard"), QStringLiteral("dashboard"),
         QStringLiteral("/office")},
        {D::calendar, QStringLiteral("Calendar"), QStringLiteral("calendar_month"),
         QStringLiteral("/office/calendar")},
        {D::checks, QStringLiteral("Checks"), QStringLiteral("assignment_turned_in"),
         QStringLiteral("/office/checks")},
        {D::fleet, QStringLiteral("Fleet"), QStringLiteral("local_shipping"),
         QStringLiteral("/office/fleet")},
        {D::drivers, QStringLiteral("Drivers"), QStringLiteral("badge"),
         QStringLiteral("/office/drivers")},
        {D::checklistTemplates, QStringLiteral("Templates"), QStringLiteral("checklist"),
         QStringLiteral("/office/checklist-templates")},
        {D::rota, QStringLiteral("Rota"), QStringLiteral("edit_calendar"),
         QStringLiteral("/office/rota")},
        {D::announcements, QStringLiteral("Announcements"), QStringLiteral("campaign"),
         QStringLiteral("/office/announcements")},
        {D::sendNotification, QStringLiteral("Notify"), QStringLiteral("send"),
         QStringLiteral("/office/send-notification")},
        {D::fleetCompliance, QStringLiteral("Compliance"), QStringLiteral("dashboard_customize"),
         QStringLiteral("/office/compliance")},
        {D::reports, QStringLiteral("Reports"), QStringLiteral("insert_chart_outlined"),
         QStringLiteral("/office/reports")},
        {D::alerts, QStringLiteral("Alerts"), QStringLiteral("notifications_active"),
         QStringLiteral("/office/alerts")},
        {D::devices, QStringLiteral("Devices"), QStringLiteral("devices"),
         QStringLiteral("/office/devices")},
        {D::settings, QStringLiteral("Settings"), QStringLiteral("settings"),
         QStringLiteral("/office/settings")},
    };
    return list;
}

const QList<OfficePrimaryNavDestination> &OfficePrimaryNavigation::compactDestinations()
{
    static const QList<OfficePrimaryNavDestination> list = [] {
        QList<OfficePrimaryNavDestination> compact = desktopDestinations().mid(0, 4);
        compact.append({D::more, QStringLiteral("More"), QStringLiteral("more_horiz"),
                        QStringLiteral("/office/more")});
        return compact;
    }();
    return list;
}

OfficePrimaryDestination OfficePrimaryNavigation::destinationForPath(const QString &path)
{
    if (path == QLatin1String("/office") || path.startsWith(QLatin1String("/office/live")))
        return D::dashboard;
    if (path.startsWith(QLatin1String("/office/calendar")))
        return D::calendar;
    if (startsWithAny(path,
                      {"/office/checks", "/office/check/", "/office/defects", "/office/defect/"}))
        return D::checks;
    if (startsWithAny(path,
                      {"/office/fleet", "/office/vehicles", "/office/vehicle/",
                       "/office/vehicle-document", "/office/maintenance", "/office/fleet-usage",
                       "/office/depots"}))
        return D::fleet;
    if (startsWithAny(path,
                      {"/office/drivers", "/office/driver/", "/office/documents",
                       "/office/driver-compliance", "/office/driver-notes", "/office/driver-note/",
                       "/office/driver-availability", "/office/work-availability",
                       "/office/incidents", "/office/incident/"}))
        return D::drivers;
    if (path.startsWith(QLatin1String("/office/checklist-templates")))
        return D::checklistTemplates;
    if (path.startsWith(QLatin1String("/office/rota")))
        return D::rota;
    if (startsWithAny(path, {"/office/announcements", "/office/announcement/"}))
        return D::announcements;
    if (path.startsWith(QLatin1String("/office/send-notification")))
        return D::sendNotification;
    if (path.startsWith(QLatin1String("/office/compliance")))
        return D::fleetCompliance;
    if (path.startsWith(QLatin1String("/office/reports")))
        return D::reports;
    if (path.startsWith(QLatin1String("/office/alerts")))
        return D::alerts;
    if (path.startsWith(QLatin1String("/office/devices")))
        return D::devices;
    if (path.startsWith(QLatin1String("/office/settings")))
        return D::settings;
    return D::more;
}

int OfficePrimaryNavigation::selectedIndexForPath(const QString &path, bool desktop)
{
    OfficePrimaryDestination destination = destinationForPath(path);
    if (!desktop)
        destination = mobileHighlightDestination(destination);
    const auto &list = desktop ? desktopDestinations() : compactDestinations();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).destination == destination)
            return static_cast<int>(i);
    }
    return 0;
}
