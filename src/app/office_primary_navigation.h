#pragma once

#include <QList>
#include <QString>

enum class OfficePrimaryDestination {
    dashboard,
    calendar,
    checks,
    fleet,
    drivers,
    checklistTemplates,
    rota,
    announcements,
    sendNotification,
    fleetCompliance,
    reports,
    alerts,
    devices,
    settings,
    more,
};

// One top-level office destination; the icon is a Material icon name.
struct OfficePrimaryNavDestination
{
    OfficePrimaryDestination destination = OfficePrimaryDestination::dashboard;
    QString label;
    QString icon;
    QString path;

    bool operator==(const OfficePrimaryNavDestination &) const = default;
};

// The office destinations of the desktop sidebar and the compact bottom bar, and which one a
// location highlights. Pure: the frames call it with the router's current path.
class OfficePrimaryNavigation
{
public:
    OfficePrimaryNavigation() = delete;

    static const QList<OfficePrimaryNavDestination> &desktopDestinations();
    // Dashboard, Calendar, Checks, Fleet, then More for everything else.
    static const QList<OfficePrimaryNavDestination> &compactDestinations();

    static OfficePrimaryDestination destinationForPath(const QString &path);
    // The index in the layout's list; 0 when the destination is not listed there.
    static int selectedIndexForPath(const QString &path, bool desktop);
};
