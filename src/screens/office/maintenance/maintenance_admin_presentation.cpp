/*
 * Decides which maintenance schedules are listed and in what order, and how schedules, inspections
 * and repairs read on the admin pages. For schedules, filterAndSort narrows and orders the items
 * by one set of filters, and rowLine then joins vehicle, type, status and due point into a single
 * line. The inspection and repair parts turn results and statuses into texts and colours. Apart
 * from the two filter setters, the functions work from their arguments and change nothing.
 */
#include "screens/office/maintenance/maintenance_admin_presentation.h"

#include <QStringList>
#include <algorithm>

#include "maintenance/maintenance_schedule_form_logic.h"
#include "maintenance/maintenance_schedule_type.h"
#include "widgets/office_style.h"

namespace MaintenanceSchedulesAdmin {

// Turning one of the two filters on clears the other, so at most one is on after either setter.
// Turning one off leaves the other as it is.
void ScheduleFilters::setPmiOnly(bool on)
{
    pmiOnly = on;
    if (on)
        serviceOnly = false;
}

void ScheduleFilters::setServiceOnly(bool on)
{
    serviceOnly = on;
    if (on)
        pmiOnly = false;
}

// Negative when a comes first, as in a three-way compare, with a missing value after every present
// one: 12000, none, 8000 sorts to 8000, 12000, none. Two missing values are equal, which the sort
// needs for a consistent order.
int compareNullableInt(const std::optional<qint64> &a, const std::optional<qint64> &b)
{
    if (!a && !b)
        return 0;
    if (!a)
        return 1;
    if (!b)
        return -1;
    // Compared rather than subtracted, since the difference of two 64-bit values may not fit the
    // int returned.
    return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

int compareNullableDate(const std::optional<platform::DateTime> &a,
                        const std::optional<platform::DateTime> &b)
{
    if (!a && !b)
        return 0;
    if (!a)
        return 1;
    if (!b)
        return -1;
    return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

// An item has to pass every filter that is set; an empty vehicle id or an unset type or status
// lets all through. The items given are left untouched and the kept ones are copies.
QList<VehicleMaintenanceItem> filterAndSort(const QList<VehicleMaintenanceItem> &items,
                                            const ScheduleFilters &filters)
{
    QList<VehicleMaintenanceItem> kept;
    for (const VehicleMaintenanceItem &item : items) {
        if (!filters.vehicleId.isEmpty() && item.vehicleId != filters.vehicleId)
            continue;
        if (filters.type && item.scheduleType != *filters.type)
            continue;
        if (filters.status && item.status != *filters.status)
            continue;
        // Applies on top of the type filter, so another type chosen together with pmiOnly leaves
        // nothing.
        if (filters.pmiOnly
            && item.scheduleType != MaintenanceScheduleType::preventativeMaintenanceInspection)
            continue;
        if (filters.serviceOnly
            && !MaintenanceScheduleFormLogic::isServiceScheduleType(item.scheduleType))
            continue;
        kept.append(item);
    }
    // The next due mileage counts first and mileageDue stands in when there is none; with neither,
    // the item goes to the end.
    const auto dueMileage = [](const VehicleMaintenanceItem &item) {
        return item.nextDueMileage ? item.nextDueMileage : item.mileageDue;
    };
    // Stable, so ties keep the order they came in, such as the items without a due date when
    // sorting by date.
    std::stable_sort(kept.begin(), kept.end(),
                     [&](const VehicleMaintenanceItem &a, const VehicleMaintenanceItem &b) {
                         switch (filters.sort) {
                         case ScheduleSort::dueDate:
                             return compareNullableDate(a.nextDueDate, b.nextDueDate) < 0;
                         case ScheduleSort::dueMileage:
                             return compareNullableInt(dueMileage(a), dueMileage(b)) < 0;
                         case ScheduleSort::title:
                             // By character code: capitals first, no locale.
                             return QString::compare(a.title, b.title, Qt::CaseSensitive) < 0;
                         }
                         // A sort value outside the cases makes every pair equal, which leaves the
                         // kept items in their incoming order.
                         return false;
                     });
    return kept;
}

QString nextDueLabel(const VehicleMaintenanceItem &item)
{
    QStringList parts;
    // The first ten characters of an ISO 8601 time are its date, yyyy-MM-dd. With both parts set
    // the label reads like "due yyyy-MM-dd · 120000 mi".
    if (item.nextDueDate)
        parts.append(QStringLiteral("due ") + item.nextDueDate->toIso8601String().left(10));
    if (item.nextDueMileage)
        parts.append(QString::number(*item.nextDueMileage) + QStringLiteral(" mi"));
    return parts.isEmpty() ? QStringLiteral("—") : parts.join(QStringLiteral(" · "));
}

QString rowLine(const VehicleMaintenanceItem &item, const QList<Vehicle> &vehicles)
{
    QString line = vehicleLabel(item.vehicleId, vehicles) + QStringLiteral(" · ")
        + MaintenanceScheduleTypeX::label(item.scheduleType) + QStringLiteral(" · ")
        + statusName(item.status);
    const QString due = nextDueLabel(item);
    // With neither date nor mileage the label is only a dash, which is left off the line here.
    if (item.nextDueDate || item.nextDueMileage)
        line += QStringLiteral(" · ") + due;
    return line;
}

QString vehicleLabel(const QString &vehicleId, const QList<Vehicle> &vehicles)
{
    // The first match wins. An id that isn't in the list is shown itself, so the line still says
    // which vehicle it means.
    for (const Vehicle &vehicle : vehicles) {
        if (vehicle.id == vehicleId)
            return vehicle.registration;
    }
    return vehicleId;
}

QString statusName(VehicleMaintenanceStatus status)
{
    // Without a default, compilers that check enum switches can warn when a status is added but
    // not named here.
    switch (status) {
    case VehicleMaintenanceStatus::current:
        return QStringLiteral("current");
    case VehicleMaintenanceStatus::dueSoon:
        return QStringLiteral("dueSoon");
    case VehicleMaintenanceStatus::overdue:
        return QStringLiteral("overdue");
    case VehicleMaintenanceStatus::completed:
        return QStringLiteral("completed");
    case VehicleMaintenanceStatus::archived:
        return QStringLiteral("archived");
    }
    return QStringLiteral("current");
}

} // namespace MaintenanceSchedulesAdmin

namespace MaintenancePmiAdmin {

// Like nextDueLabel but without the word "due". Presence is tested, not the value, so a mileage of
// 0 shows as "0 mi".
QString formatDue(const std::optional<platform::DateTime> &date,
                  const std::optional<qint64> &mileage)
{
    QStringList parts;
    if (date)
        parts.append(date->toIso8601String().left(10));
    if (mileage)
        parts.append(QString::number(*mileage) + QStringLiteral(" mi"));
    return parts.isEmpty() ? QStringLiteral("—") : parts.join(QStringLiteral(" · "));
}

QString resultText(PmiInspectionResult result)
{
    // The text on screen is the wire value itself, so a change to that value shows here too.
    return PmiInspectionResultX::wireValue(result);
}

QColor resultColor(PmiInspectionResult result)
{
    switch (result) {
    case PmiInspectionResult::passed:
        return AppPalette::green;
    case PmiInspectionResult::passedWithAdvisories:
        return AppPalette::amber;
    case PmiInspectionResult::failed:
    case PmiInspectionResult::vehicleRemovedFromService:
        return AppPalette::red;
    }
    return AppPalette::green;
}

int metricColumnsForWidth(int width)
{
    // The limit itself counts as wide: at kOneRowWidth there are six columns, one pixel less gives
    // two, with no step between.
    return width >= kOneRowWidth ? 6 : 2;
}

} // namespace MaintenancePmiAdmin

namespace RepairStatusPresentation {

QString label(RepairStatus status)
{
    switch (status) {
    case RepairStatus::reported:
        return QStringLiteral("Reported");
    case RepairStatus::reviewed:
        return QStringLiteral("Reviewed");
    case RepairStatus::assigned:
        return QStringLiteral("Assigned");
    case RepairStatus::inProgress:
        return QStringLiteral("In progress");
    case RepairStatus::awaitingParts:
        return QStringLiteral("Awaiting parts");
    case RepairStatus::repaired:
        return QStringLiteral("Repaired");
    case RepairStatus::verified:
        return QStringLiteral("Verified");
    case RepairStatus::closed:
        return QStringLiteral("Closed");
    case RepairStatus::reopened:
        return QStringLiteral("Reopened");
    }
    return QStringLiteral("Reported");
}

QColor color(RepairStatus status)
{
    switch (status) {
    case RepairStatus::awaitingParts:
    case RepairStatus::reopened:
        return AppPalette::amber;
    case RepairStatus::verified:
    case RepairStatus::closed:
        return AppPalette::green;
    // Reported, reviewed, assigned, in progress and repaired all land here, as would a status
    // added later.
    default:
        return AppPalette::brandBlue;
    }
}

QColor rowTint(RepairStatus status)
{
    switch (status) {
    case RepairStatus::awaitingParts:
    case RepairStatus::reopened:
        return AppPalette::withOpacity(AppPalette::amber, 0.08);
    case RepairStatus::assigned:
    case RepairStatus::inProgress:
        return AppPalette::withOpacity(AppPalette::brandBlue, 0.04);
    default:
        // An invalid colour, which MaintenanceAdminTableRow paints as no tint. Verified and closed
        // end up here too, although color gives them green.
        return {};
    }
}

} // namespace RepairStatusPresentation
