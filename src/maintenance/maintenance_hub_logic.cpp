/*
 * Filters, orders and counts maintenance items for the dashboard, working on copies so that the
 * caller's lists stay unchanged. filterItems applies the tests in turn and uses matchesCategory
 * and effectiveDueMileage; sortItems uses effectiveDueMileage and overdueDays, and its due-date
 * and mileage orders share one comparison that puts missing values last. The functions hold no
 * state, and the clock is read only in sortItems. Statuses are taken as they come and never worked
 * out from dates.
 */
#include "maintenance/maintenance_hub_logic.h"

#include <QHash>
#include <algorithm>

#include "maintenance/maintenance_schedule_form_logic.h"
#include "platform/time/clock.h"

namespace {

using Type = MaintenanceScheduleType;

// A preventative maintenance inspection is left out on purpose of the category split: it has its
// own filter, and listing it here would show it under two.
bool maintenanceHubIsInspection(Type type)
{
    return type == Type::safetyInspection || type == Type::brakeInspection
        || type == Type::firstAidKitInspection;
}

// Missing values sort after present ones; -1, 0 or 1.
template <typename T>
int maintenanceHubCompareOptional(const std::optional<T> &a, const std::optional<T> &b)
{
    // Two missing values count as equal. Callers test the result for < 0, so equal items give
    // false both ways, as std::sort requires.
    if (!a && !b)
        return 0;
    if (!a)
        return 1;
    if (!b)
        return -1;
    return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

std::optional<qint64> maintenanceHubDueMicros(const VehicleMaintenanceItem &item)
{
    if (!item.nextDueDate)
        return std::nullopt;
    return item.nextDueDate->microsecondsSinceEpoch();
}

} // namespace

// Apart from all, the categories are meant to split the types between them, so a type moved into
// one test must not still match another.
bool MaintenanceHubLogic::matchesCategory(const VehicleMaintenanceItem &item,
                                          MaintenanceHubCategoryFilter category)
{
    const Type type = item.scheduleType;
    switch (category) {
    case MaintenanceHubCategoryFilter::all:
        return true;
    case MaintenanceHubCategoryFilter::pmi:
        return type == Type::preventativeMaintenanceInspection;
    case MaintenanceHubCategoryFilter::mot:
        return type == Type::mot;
    case MaintenanceHubCategoryFilter::service:
        return MaintenanceScheduleFormLogic::isServiceScheduleType(type);
    case MaintenanceHubCategoryFilter::inspection:
        return maintenanceHubIsInspection(type);
    // Defined as whatever the other categories refuse, so a schedule type that none of them knows
    // still shows up here.
    case MaintenanceHubCategoryFilter::other:
        return type != Type::preventativeMaintenanceInspection && type != Type::mot
            && !MaintenanceScheduleFormLogic::isServiceScheduleType(type)
            && !maintenanceHubIsInspection(type);
    }
    return false;
}

// Tests for presence and not for the number: a nextDueMileage of 0 still wins over mileageDue.
std::optional<qint64> MaintenanceHubLogic::effectiveDueMileage(const VehicleMaintenanceItem &item)
{
    return item.nextDueMileage ? item.nextDueMileage : item.mileageDue;
}

QList<VehicleMaintenanceItem>
MaintenanceHubLogic::filterItems(const QList<VehicleMaintenanceItem> &items,
                                 const MaintenanceHubFilters &filters)
{
    QList<VehicleMaintenanceItem> kept;
    // An empty id means no filter, the same as an unset one.
    const bool byVehicle = filters.vehicleId && !filters.vehicleId->isEmpty();
    const bool byProvider = filters.providerId && !filters.providerId->isEmpty();
    for (const VehicleMaintenanceItem &item : items) {
        if (item.archivedAt && !filters.includeArchived)
            continue;
        if (!matchesCategory(item, filters.category))
            continue;
        if (byVehicle && item.vehicleId != *filters.vehicleId)
            continue;
        if (filters.status && item.status != *filters.status)
            continue;
        // The limit is inclusive, since only dates after it are dropped. An item without a due
        // date cannot meet it and is dropped too.
        if (filters.dueBy && (!item.nextDueDate || item.nextDueDate->isAfter(*filters.dueBy)))
            continue;
        // Here a missing value passes, unlike under dueBy. With a ceiling of 50,000, an item due
        // at 50,000 or with no mileage stays and one due at 50,001 goes.
        if (filters.dueMileageCeiling) {
            const std::optional<qint64> mileage = effectiveDueMileage(item);
            if (mileage && *mileage > *filters.dueMileageCeiling)
                continue;
        }
        // A provider id without a predicate matches nothing, so the result is then empty.
        if (byProvider && !(filters.providerMatches && filters.providerMatches(item)))
            continue;
        kept.append(item);
    }
    return kept;
}

std::optional<qint64> MaintenanceHubLogic::overdueDays(const VehicleMaintenanceItem &item,
                                                       const platform::DateTime &now)
{
    if (item.status != VehicleMaintenanceStatus::overdue || !item.nextDueDate)
        return std::nullopt;
    // Compares calendar days, not elapsed time: due on 10 March, seen on 12 March at 01:00 UTC,
    // gives 2. Both ends are UTC midnights, so the division by the microseconds of a day leaves no
    // remainder. A due date still ahead gives a negative number.
    const platform::DateTime &due = *item.nextDueDate;
    const platform::DateTime dueMidnight
        = platform::DateTime::utc(due.year(), due.month(), due.day());
    const platform::DateTime utcNow = now.toUtc();
    const platform::DateTime today
        = platform::DateTime::utc(utcNow.year(), utcNow.month(), utcNow.day());
    return today.microsecondsSince(dueMidnight) / 86'400'000'000LL;
}

// std::sort is not stable, so items that compare equal may come out in any order.
QList<VehicleMaintenanceItem>
MaintenanceHubLogic::sortItems(const QList<VehicleMaintenanceItem> &items, MaintenanceHubSort sort,
                               const std::function<QString(const QString &)> &registrationOf)
{
    QList<VehicleMaintenanceItem> sorted = items;
    // One instant for the whole sort, so that midnight passing midway cannot give items different
    // days.
    const platform::DateTime now = platform::Clock::nowUtc();
    const auto byDue = [](const VehicleMaintenanceItem &a, const VehicleMaintenanceItem &b) {
        return maintenanceHubCompareOptional(maintenanceHubDueMicros(a),
                                             maintenanceHubDueMicros(b));
    };
    switch (sort) {
    case MaintenanceHubSort::dueSoonest:
        std::sort(sorted.begin(), sorted.end(),
                  [&](const auto &a, const auto &b) { return byDue(a, b) < 0; });
        break;
    case MaintenanceHubSort::mostOverdue: {
        // Computed once per item, not once per comparison.
        QList<std::pair<std::optional<qint64>, VehicleMaintenanceItem>> keyed;
        keyed.reserve(sorted.size());
        for (const VehicleMaintenanceItem &item : sorted)
            keyed.append({overdueDays(item, now), item});
        // Items with overdue days come first, most days first; the rest follow by due date,
        // undated ones last. Days of 5, 2, none (due 1 June) and none (undated) sort in just that
        // order.
        std::sort(keyed.begin(), keyed.end(), [&](const auto &a, const auto &b) {
            if (!a.first && !b.first)
                return byDue(a.second, b.second) < 0;
            if (!a.first || !b.first)
                return a.first.has_value();
            return *a.first > *b.first;
        });
        sorted.clear();
        for (const auto &entry : keyed)
            sorted.append(entry.second);
        break;
    }
    case MaintenanceHubSort::dueMileage:
        std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
            return maintenanceHubCompareOptional(effectiveDueMileage(a), effectiveDueMileage(b))
                < 0;
        });
        break;
    case MaintenanceHubSort::vehicleRegistration: {
        // Looked up once per vehicle, so the callback does not run for each comparison. Without a
        // callback all registrations are empty and the order is unspecified.
        QHash<QString, QString> registrations;
        for (const VehicleMaintenanceItem &item : sorted) {
            if (!registrations.contains(item.vehicleId))
                registrations.insert(item.vehicleId,
                                     registrationOf ? registrationOf(item.vehicleId) : QString());
        }
        // Code-unit order: no locale collation.
        std::sort(sorted.begin(), sorted.end(), [&](const auto &a, const auto &b) {
            return registrations.value(a.vehicleId) < registrations.value(b.vehicleId);
        });
        break;
    }
    // Sorts by the label's text, so changing a label can move items.
    case MaintenanceHubSort::maintenanceType:
        std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
            return MaintenanceScheduleTypeX::label(a.scheduleType)
                < MaintenanceScheduleTypeX::label(b.scheduleType);
        });
        break;
    }
    return sorted;
}

// The counts overlap and do not add up to the number of items: an overdue item with a due date
// raises both overdue and scheduled. vehiclesOffRoad is passed through, as the items do not tell
// it.
MaintenanceHubSummaryCounts
MaintenanceHubLogic::summarize(const QList<VehicleMaintenanceItem> &items, int vehiclesOffRoad)
{
    MaintenanceHubSummaryCounts counts;
    counts.vehiclesOffRoad = vehiclesOffRoad;
    for (const VehicleMaintenanceItem &item : items) {
        if (item.archivedAt)
            continue;
        switch (item.status) {
        case VehicleMaintenanceStatus::overdue:
            ++counts.overdue;
            break;
        case VehicleMaintenanceStatus::dueSoon:
            ++counts.dueSoon;
            break;
        case VehicleMaintenanceStatus::current:
            ++counts.current;
            break;
        case VehicleMaintenanceStatus::completed:
        case VehicleMaintenanceStatus::archived:
            break;
        }
        // Looks at nextDueMileage itself, so an item with only mileageDue is not counted as
        // scheduled.
        if (item.status != VehicleMaintenanceStatus::completed
            && (item.nextDueDate || item.nextDueMileage))
            ++counts.scheduled;
    }
    return counts;
}
