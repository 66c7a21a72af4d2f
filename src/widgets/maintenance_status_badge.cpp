/*
 * Turns a maintenance status into a label and a tone and hands both to StatusBadge; the two static
 * lookups need no badge, so other code can use the same wording and colour.
 */
#include "widgets/maintenance_status_badge.h"

#include "app/ui/app_theme.h"

QString MaintenanceStatusBadge::labelOf(VehicleMaintenanceStatus status)
{
    switch (status) {
    case VehicleMaintenanceStatus::current:
        return QStringLiteral("Current");
    case VehicleMaintenanceStatus::dueSoon:
        return QStringLiteral("Due soon");
    case VehicleMaintenanceStatus::overdue:
        return QStringLiteral("Overdue");
    case VehicleMaintenanceStatus::completed:
        return QStringLiteral("Completed");
    case VehicleMaintenanceStatus::archived:
        return QStringLiteral("Archived");
    }
    // A value that no case names ends here with an empty label; without a default branch,
    // compilers can warn when a new status is left out.
    return {};
}

QColor MaintenanceStatusBadge::colorOf(VehicleMaintenanceStatus status)
{
    switch (status) {
    case VehicleMaintenanceStatus::current:
        return AppPalette::green;
    case VehicleMaintenanceStatus::dueSoon:
        return AppPalette::amber;
    case VehicleMaintenanceStatus::overdue:
        return AppPalette::red;
    case VehicleMaintenanceStatus::completed:
        return AppPalette::brandBlue;
    case VehicleMaintenanceStatus::archived:
        // Archived leaves the switch for slate, the same tone an unnamed value gets.
        break;
    }
    return AppPalette::slate;
}

MaintenanceStatusBadge::MaintenanceStatusBadge(VehicleMaintenanceStatus status, QWidget *parent)
    : StatusBadge(labelOf(status), QString(), StatusBadgeColors::fromTone(colorOf(status)), parent)
{
    setObjectName(QStringLiteral("maintenanceStatusBadge"));
}

MaintenanceStatusBadge::~MaintenanceStatusBadge() = default;
