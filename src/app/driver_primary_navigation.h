#pragma once

#include <QList>
#include <QString>

enum class DriverPrimaryDestination {
    home,
    vehicle,
    rota,
    tasks,
    profile,
};

// One driver tab; the icons are Material icon names.
struct DriverPrimaryNavDestination
{
    DriverPrimaryDestination destination = DriverPrimaryDestination::home;
    QString label;
    QString icon;
    QString selectedIcon;
    QString path;

    bool operator==(const DriverPrimaryNavDestination &) const = default;
};

// The driver's five tabs (also the five branches of the driver shell) and which one a location
// highlights. Pure: the driver frame calls it with the router's current path.
class DriverPrimaryNavigation
{
public:
    DriverPrimaryNavigation() = delete;

    // Home, Vehicle, Rota, Tasks, Profile.
    static const QList<DriverPrimaryNavDestination> &destinations();

    static DriverPrimaryDestination destinationForPath(const QString &path);
    // The destination's index in destinations(), 0 when it is not there.
    static int branchIndexForDestination(DriverPrimaryDestination destination);
    static int selectedIndexForPath(const QString &path);
};
