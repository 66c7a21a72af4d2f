#include "widgets/maintenance_status_badge.h"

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
    return {};
}

QColor MaintenanceStatusBadge::colorOf(VehicleMaintenanceStatus status)
{
    switch (status) {
    case VehicleMaintenanceStatus::current:
        return QColor(0xFF16A34A);
    case VehicleMaintenanceStatus::dueSoon:
        return QColor(0xFFF59E0B);
    case VehicleMaintenanceStatus::overdue:
        return QColor(0xFFDC2626);
    case VehicleMaintenanceStatus::completed:
        return QColor(0xFF1E88C7);
    case VehicleMaintenanceStatus::archived:
        break;
    }
    return QColor(0xFF6B7280);
}

MaintenanceStatusBadge::MaintenanceStatusBadge(VehicleMaintenanceStatus status, QWidget *parent)
    : StatusBadge(labelOf(status), QString(), StatusBadgeColors::fromTone(colorOf(status)), parent)
{
    setObjectName(QStringLiteral("maintenanceStatusBadge"));
}

MaintenanceStatusBadge::~MaintenanceStatusBadge() = default;
