/*
 * Maps a router path to the driver tab that should be highlighted. Prefix tests sort the path into
 * a destination, and the tab list turns that destination into an index. No state is shared apart
 * from the constant tab list, whose order fixes the indexes.
 */
#include "app/driver_primary_navigation.h"

#include <initializer_list>

namespace {
using D = DriverPrimaryDestination;

bool startsWithAny(const QString &path, std::initializer_list<const char *> prefixes)
{
    // The match is case-sensitive and ignores segment ends, so "/driver/rota" also accepts
    // "/driver/rota/7" and "/driver/rotation". An empty path matches none of these prefixes.
    for (const char *prefix : prefixes) {
        if (path.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

bool isVehiclePath(const QString &path)
{
    // The slash ending "/driver/check/" keeps it to paths below check; the checklist and
    // check-complete screens therefore need entries of their own.
    return startsWithAny(path,
                         {"/driver/vehicle", "/driver/vehicle-status", "/driver/checklist",
                          "/driver/check-complete", "/driver/history", "/driver/report-defect",
                          "/driver/vehicle-documents", "/driver/fleet-usage", "/driver/mileage",
                          "/driver/walkaround-tread", "/driver/select-vehicle",
                          "/driver/port-readings", "/driver/record-readings", "/driver/port-tread",
                          "/driver/record-tread", "/driver/check/"});
}

bool isRotaPath(const QString &path)
{
    return startsWithAny(path, {"/driver/rota", "/driver/shift/"});
}

bool isProfilePath(const QString &path)
{
    return startsWithAny(path,
                         {"/driver/profile", "/driver/documents", "/driver/document/",
                          "/driver/compliance", "/driver/announcements", "/driver/announcement/",
                          "/driver/incidents", "/driver/incident/", "/driver/availability",
                          "/driver/hours"});
}
} // namespace

const QList<DriverPrimaryNavDestination> &DriverPrimaryNavigation::destinations()
{
    // Built once on first use and kept until the program ends, so callers may hold the reference.
    // Reordering entries changes every index derived from it.
    static const QList<DriverPrimaryNavDestination> list{
        // The icon font has no outlined house, bus or calendar: those tabs differ by colour.
        {D::home, QStringLiteral("Home"), QStringLiteral("home"), QStringLiteral("home"),
         QStringLiteral("/driver")},
        {D::vehicle, QStringLiteral("Vehicle"), QStringLiteral("directions_bus"),
         QStringLiteral("directions_bus_filled"), QStringLiteral("/driver/vehicle")},
        {D::rota, QStringLiteral("Rota"), QStringLiteral("calendar_month"),
         QStringLiteral("calendar_month"), QStringLiteral("/driver/rota")},
        {D::tasks, QStringLiteral("Tasks"), QStringLiteral("check_circle_outline"),
         QStringLiteral("check_circle"), QStringLiteral("/driver/tasks")},
        {D::profile, QStringLiteral("Profile"), QStringLiteral("person_outline"),
         QStringLiteral("person"), QStringLiteral("/driver/profile")},
    };
    return list;
}

DriverPrimaryDestination DriverPrimaryNavigation::destinationForPath(const QString &path)
{
    // No prefix in one group begins a prefix in another, so the order of these tests does not
    // affect the result. A new, shorter prefix could change that.
    if (isVehiclePath(path))
        return D::vehicle;
    if (isRotaPath(path))
        return D::rota;
    if (path.startsWith(QLatin1String("/driver/tasks")))
        return D::tasks;
    if (isProfilePath(path))
        return D::profile;
    // Home is the fallback, not a prefix test, because "/driver" begins every other tab's path
    // too.
    return D::home;
}

int DriverPrimaryNavigation::branchIndexForDestination(DriverPrimaryDestination destination)
{
    const auto &list = destinations();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).destination == destination)
            return static_cast<int>(i);
    }
    return 0;
}

int DriverPrimaryNavigation::selectedIndexForPath(const QString &path)
{
    // For example, "/driver/shift/42" gives rota, which is index 2; an unknown path gives home,
    // index 0.
    return branchIndexForDestination(destinationForPath(path));
}
