/*
 * Maps an office path to the entry that the sidebar or the bottom bar should highlight.
 * selectedIndexForPath ties the steps together: it turns the path into a destination by testing
 * prefixes in a fixed order, folds that destination into the shorter set when the layout is
 * compact, then searches the matching list for its position. The compact list is cut from the
 * desktop one, so both depend on the order of the desktop entries. Each list is built on first use
 * and shared by reference from then on.
 */
#include "app/office_primary_navigation.h"

#include <initializer_list>

namespace {
using O = OfficePrimaryDestination;

// Compares characters, not whole path segments, so a prefix that must not claim longer names has
// to end in a slash.
bool officePathStartsWithAny(const QString &path, std::initializer_list<const char *> prefixes)
{
    for (const char *prefix : prefixes) {
        if (path.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

// Has to keep the same four destinations that compactDestinations copies. One kept here but absent
// from that list would be searched for in vain and highlight index 0.
OfficePrimaryDestination mobileHighlightDestination(OfficePrimaryDestination destination)
{
    switch (destination) {
    case O::dashboard:
    case O::calendar:
    case O::checks:
    case O::fleet:
        return destination;
    default:
        return O::more;
    }
}
} // namespace

const QList<OfficePrimaryNavDestination> &OfficePrimaryNavigation::desktopDestinations()
{
    static const QList<OfficePrimaryNavDestination> list{
        {O::dashboard, QStringLiteral("Dashboard"), QStringLiteral("dashboard"),
         QStringLiteral("/office")},
        {O::calendar, QStringLiteral("Calendar"), QStringLiteral("calendar_month"),
         QStringLiteral("/office/calendar")},
        {O::checks, QStringLiteral("Checks"), QStringLiteral("assignment_turned_in"),
         QStringLiteral("/office/checks")},
        {O::fleet, QStringLiteral("Fleet"), QStringLiteral("local_shipping"),
         QStringLiteral("/office/fleet")},
        {O::drivers, QStringLiteral("Drivers"), QStringLiteral("badge"),
         QStringLiteral("/office/drivers")},
        {O::checklistTemplates, QStringLiteral("Templates"), QStringLiteral("checklist"),
         QStringLiteral("/office/checklist-templates")},
        {O::rota, QStringLiteral("Rota"), QStringLiteral("edit_calendar"),
         QStringLiteral("/office/rota")},
        {O::announcements, QStringLiteral("Announcements"), QStringLiteral("campaign"),
         QStringLiteral("/office/announcements")},
        {O::sendNotification, QStringLiteral("Notify"), QStringLiteral("send"),
         QStringLiteral("/office/send-notification")},
        {O::fleetCompliance, QStringLiteral("Compliance"), QStringLiteral("dashboard_customize"),
         QStringLiteral("/office/compliance")},
        {O::reports, QStringLiteral("Reports"), QStringLiteral("insert_chart_outlined"),
         QStringLiteral("/office/reports")},
        {O::alerts, QStringLiteral("Alerts"), QStringLiteral("notifications_active"),
         QStringLiteral("/office/alerts")},
        {O::devices, QStringLiteral("Devices"), QStringLiteral("devices"),
         QStringLiteral("/office/devices")},
        {O::settings, QStringLiteral("Settings"), QStringLiteral("settings"),
         QStringLiteral("/office/settings")},
    };
    return list;
}

const QList<OfficePrimaryNavDestination> &OfficePrimaryNavigation::compactDestinations()
{
    static const QList<OfficePrimaryNavDestination> list = [] {
        // Takes indexes 0 to 3 of the desktop list, so moving an entry into or out of the first
        // four changes the bottom bar and calls for the same change in mobileHighlightDestination.
        QList<OfficePrimaryNavDestination> compact = desktopDestinations().mid(0, 4);
        compact.append({O::more, QStringLiteral("More"), QStringLiteral("more_horiz"),
                        QStringLiteral("/office/more")});
        return compact;
    }();
    return list;
}

// The first test that matches wins. Expects a bare path: "/office?x=1" is not equal to "/office"
// and would end as more.
OfficePrimaryDestination OfficePrimaryNavigation::destinationForPath(const QString &path)
{
    // The root is compared whole because the other office paths begin with it too; as a prefix it
    // would send them all to the dashboard.
    if (path == QLatin1String("/office") || path.startsWith(QLatin1String("/office/live")))
        return O::dashboard;
    if (path.startsWith(QLatin1String("/office/calendar")))
        return O::calendar;
    // The slash in "/office/check/" keeps "/office/checklist-templates" from being claimed here,
    // ahead of its own test further down.
    if (officePathStartsWithAny(
            path, {"/office/checks", "/office/check/", "/office/defects", "/office/defect/"}))
        return O::checks;
    if (officePathStartsWithAny(path,
                                {"/office/fleet", "/office/vehicles", "/office/vehicle/",
                                 "/office/vehicle-document", "/office/maintenance",
                                 "/office/fleet-usage", "/office/depots", "/office/driver-jobs",
                                 "/office/driver-job/"}))
        // The driver-job pages are opened from the fleet hub's jobs tab, so they stay in Fleet
        // rather than falling through to the Dashboard.
        return O::fleet;
    if (officePathStartsWithAny(
            path,
            {"/office/drivers", "/office/driver/", "/office/documents", "/office/driver-compliance",
             "/office/driver-notes", "/office/driver-note/", "/office/driver-availability",
             "/office/work-availability", "/office/incidents", "/office/incident/"}))
        return O::drivers;
    if (path.startsWith(QLatin1String("/office/checklist-templates")))
        return O::checklistTemplates;
    if (path.startsWith(QLatin1String("/office/rota")))
        return O::rota;
    if (officePathStartsWithAny(path, {"/office/announcements", "/office/announcement/"}))
        return O::announcements;
    if (path.startsWith(QLatin1String("/office/send-notification")))
        return O::sendNotification;
    if (path.startsWith(QLatin1String("/office/compliance")))
        return O::fleetCompliance;
    if (path.startsWith(QLatin1String("/office/reports")))
        return O::reports;
    if (path.startsWith(QLatin1String("/office/alerts")))
        return O::alerts;
    if (path.startsWith(QLatin1String("/office/devices")))
        return O::devices;
    if (path.startsWith(QLatin1String("/office/settings")))
        return O::settings;
    // "/office/more" has no test of its own and arrives here just as an unknown path does.
    return O::more;
}

int OfficePrimaryNavigation::selectedIndexForPath(const QString &path, bool desktop)
{
    OfficePrimaryDestination destination = destinationForPath(path);
    // "/office/rota" is index 6 on the desktop; here it becomes more, which is index 4 of the
    // compact list.
    if (!desktop)
        destination = mobileHighlightDestination(destination);
    const auto &list = desktop ? desktopDestinations() : compactDestinations();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).destination == destination)
            return static_cast<int>(i);
    }
    // Reached on the desktop for more, which the sidebar does not list, so "/office/more"
    // highlights Dashboard there.
    return 0;
}
