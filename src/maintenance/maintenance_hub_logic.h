#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "maintenance/vehicle_maintenance_item.h"
#include "platform/time/date_time.h"

enum class MaintenanceHubCategoryFilter { all, pmi, mot, service, inspection, other };

enum class MaintenanceHubSort {
    dueSoonest,
    mostOverdue,
    dueMileage,
    vehicleRegistration,
    maintenanceType
};

struct MaintenanceHubSummaryCounts
{
    int overdue = 0;
    int dueSoon = 0;
    int scheduled = 0;
    int current = 0;
    int vehiclesOffRoad = 0;

    bool operator==(const MaintenanceHubSummaryCounts &) const = default;
};

// What the maintenance dashboard's filters keep. A provider filter is matched through the
// predicate, called only for items every other filter kept.
struct MaintenanceHubFilters
{
    MaintenanceHubCategoryFilter category = MaintenanceHubCategoryFilter::all;
    std::optional<VehicleMaintenanceStatus> status;
    std::optional<QString> vehicleId;
    std::optional<QString> providerId;
    std::function<bool(const VehicleMaintenanceItem &)> providerMatches;
    std::optional<platform::DateTime> dueBy;
    std::optional<qint64> dueMileageCeiling;
    bool includeArchived = false;
};

// The dashboard's filtering, ordering and counts. Statuses come from the backend with each item
// and are only read here.
class MaintenanceHubLogic
{
public:
    MaintenanceHubLogic() = delete;

    static bool matchesCategory(const VehicleMaintenanceItem &item,
                                MaintenanceHubCategoryFilter category);
    static QList<VehicleMaintenanceItem> filterItems(const QList<VehicleMaintenanceItem> &items,
                                                     const MaintenanceHubFilters &filters);
    // Reads the current instant once, for the overdue days.
    static QList<VehicleMaintenanceItem>
    sortItems(const QList<VehicleMaintenanceItem> &items, MaintenanceHubSort sort,
              const std::function<QString(const QString &vehicleId)> &registrationOf);
    static MaintenanceHubSummaryCounts summarize(const QList<VehicleMaintenanceItem> &items,
                                                 int vehiclesOffRoad);

    // The next due mileage, else the mileage due.
    static std::optional<qint64> effectiveDueMileage(const VehicleMaintenanceItem &item);
    // Whole days an overdue, dated item is past its due day (0 when due today); none otherwise.
    static std::optional<qint64> overdueDays(const VehicleMaintenanceItem &item,
                                             const platform::DateTime &now);
};
