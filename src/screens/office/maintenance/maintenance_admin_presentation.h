#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

#include "fleet/vehicle.h"
#include "maintenance/pmi_completion_record.h"
#include "maintenance/vehicle_maintenance_item.h"
#include "maintenance/vehicle_repair.h"

// The rules of the schedules admin list: which schedules a filter keeps, in which order, and the
// texts of its columns.
namespace MaintenanceSchedulesAdmin {

enum class ScheduleSort { dueDate, dueMileage, title };

struct ScheduleFilters
{
    // Empty: every vehicle.
    QString vehicleId;
    std::optional<MaintenanceScheduleType> type;
    std::optional<VehicleMaintenanceStatus> status;
    bool pmiOnly = false;
    bool serviceOnly = false;
    // Decides what the backend sends, not what the list keeps.
    bool includeArchived = false;
    ScheduleSort sort = ScheduleSort::dueDate;

    // The two narrowings exclude each other: turning one on turns the other off.
    void setPmiOnly(bool on);
    void setServiceOnly(bool on);

    bool operator==(const ScheduleFilters &) const = default;
};

// Missing values last: 1 when only a is missing, -1 when only b is, 0 when both are.
int compareNullableInt(const std::optional<qint64> &a, const std::optional<qint64> &b);
int compareNullableDate(const std::optional<platform::DateTime> &a,
                        const std::optional<platform::DateTime> &b);

QList<VehicleMaintenanceItem> filterAndSort(const QList<VehicleMaintenanceItem> &items,
                                            const ScheduleFilters &filters);

// "due 2025-03-03 · 15000 mi", either part alone, or "—".
QString nextDueLabel(const VehicleMaintenanceItem &item);
// The registration of the loaded vehicle, else the id itself.
QString vehicleLabel(const QString &vehicleId, const QList<Vehicle> &vehicles);
// The status as the filter and the row texts name it: "current", "dueSoon", ….
QString statusName(VehicleMaintenanceStatus status);
// The line under a schedule's title in the list of a narrow window or a phone:
// "AB12 CDE · PMI · overdue · due 2026-12-01 · 84000 mi".
QString rowLine(const VehicleMaintenanceItem &item, const QList<Vehicle> &vehicles);

} // namespace MaintenanceSchedulesAdmin

// The texts and colours of the PMI page.
namespace MaintenancePmiAdmin {

// "2025-03-03 · 15000 mi", either part alone, or "—".
QString formatDue(const std::optional<platform::DateTime> &date,
                  const std::optional<qint64> &mileage);
// The result's wire value, in its colour.
QString resultText(PmiInspectionResult result);
QColor resultColor(PmiInspectionResult result);
// Six cells share one row from this width on; below it they go in pairs.
inline constexpr int kOneRowWidth = 720;
int metricColumnsForWidth(int width);

} // namespace MaintenancePmiAdmin

// A repair's stage as the repairs page shows it.
namespace RepairStatusPresentation {
QString label(RepairStatus status);
QColor color(RepairStatus status);
// The row's faint background; invalid for the stages that have none.
QColor rowTint(RepairStatus status);
} // namespace RepairStatusPresentation
