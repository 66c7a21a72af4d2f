/*
 * Works out what the vehicle page shows from what it has read: the period as two instants, the
 * records that fall inside it, and the wording of labels and summaries. The order matters:
 * periodFor gives the bounds first, then checksIn, defectsIn and usagesIn filter against them and
 * sort newest first. The company clock and the current time come from the caller; nothing here
 * asks the system for them. Counts and the summary line work on the lists they are handed and read
 * nothing themselves.
 */
#include "screens/office/fleet/office_vehicle_detail_data.h"

#include <algorithm>

#include "screens/office/fleet/office_vehicles_rules.h"

namespace OfficeVehicleDetailRules {

int snapshotColumnsFor(int width)
{
    // Whole-number division drops a part column, so 700 gives 4. The clamp lifts 200 from 1 to 2
    // and holds 1200, which would give 8, at 6.
    return std::clamp(width / 150, 2, 6);
}

QString sectionLabel(VehicleDetailSection section)
{
    switch (section) {
    case VehicleDetailSection::overview:
        return QStringLiteral("Overview");
    case VehicleDetailSection::usage:
        return QStringLiteral("Usage");
    case VehicleDetailSection::mileage:
        return QStringLiteral("Mileage");
    case VehicleDetailSection::checks:
        return QStringLiteral("Checks");
    case VehicleDetailSection::defects:
        return QStringLiteral("Defects");
    case VehicleDetailSection::documents:
        return QStringLiteral("Documents");
    case VehicleDetailSection::timeline:
        return QStringLiteral("Timeline");
    }
    // Reached only by a value outside the enumerators; the empty label lets the caller put its own
    // word in.
    return {};
}

const QList<VehicleDetailSection> &sections()
{
    static const QList<VehicleDetailSection> all{
        VehicleDetailSection::overview, VehicleDetailSection::usage,
        VehicleDetailSection::mileage,  VehicleDetailSection::checks,
        VehicleDetailSection::defects,  VehicleDetailSection::documents,
        VehicleDetailSection::timeline};
    return all;
}

QString rangeLabel(VehicleDetailRange range)
{
    switch (range) {
    case VehicleDetailRange::week:
        return QStringLiteral("Week");
    case VehicleDetailRange::month:
        return QStringLiteral("Month");
    case VehicleDetailRange::custom:
        return QStringLiteral("Custom");
    }
    return {};
}

VehicleDetailPeriod periodFor(const CompanyClock &clock, VehicleDetailRange range,
                              const platform::DateTime &now,
                              const std::optional<std::pair<QDate, QDate>> &custom)
{
    switch (range) {
    case VehicleDetailRange::week: {
        const CompanyDateTime monday = clock.mondayOfWeek(now);
        return {monday.instant(), clock.addCalendarDays(monday, 7).instant()};
    }
    case VehicleDetailRange::month: {
        const QDate today = clock.toLocal(now).date();
        // Stepping a month from the first day avoids the short months and rolls over the year: a
        // day in December gives 1 December to 1 January.
        const QDate first(today.year(), today.month(), 1);
        return {clock.combineLocal(first, 0, 0).instant(),
                clock.combineLocal(first.addMonths(1), 0, 0).instant()};
    }
    case VehicleDetailRange::custom:
        break;
    }
    // A custom range without dates falls back to the current week; the recursion ends there, as
    // the week case returns at once.
    if (!custom)
        return periodFor(clock, VehicleDetailRange::week, now, std::nullopt);
    // The end is exclusive, so the day after the last chosen one is used: 3 to 5 March runs from 3
    // March 00:00 to 6 March 00:00, and the same day picked twice covers that whole day.
    return {clock.combineLocal(custom->first, 0, 0).instant(),
            clock.combineLocal(custom->second.addDays(1), 0, 0).instant()};
}

platform::DateTime checkTime(const WalkaroundCheck &check)
{
    return check.submittedAt.value_or(check.startedAt);
}

QList<WalkaroundCheck> checksIn(const QList<WalkaroundCheck> &checks, const QString &vehicleId,
                                const VehicleDetailPeriod &period)
{
    QList<WalkaroundCheck> kept;
    for (const WalkaroundCheck &check : checks) {
        if (check.vehicle.id == vehicleId && period.contains(checkTime(check)))
            kept.append(check);
    }
    // The operands are swapped to sort downwards; the stable sort leaves checks with equal times
    // in the order they were read.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto &a, const auto &b) { return checkTime(b) < checkTime(a); });
    return kept;
}

QList<Defect> defectsIn(const QList<Defect> &defects, const VehicleDetailPeriod &period)
{
    QList<Defect> kept;
    for (const Defect &defect : defects) {
        if (period.contains(defect.reportedAt))
            kept.append(defect);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto &a, const auto &b) { return b.reportedAt < a.reportedAt; });
    return kept;
}

QList<ShiftVehicleUsage> usagesIn(const QList<ShiftVehicleUsage> &usages,
                                  const VehicleDetailPeriod &period)
{
    QList<ShiftVehicleUsage> kept;
    for (const ShiftVehicleUsage &usage : usages) {
        if (period.contains(usage.startedAt))
            kept.append(usage);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto &a, const auto &b) { return b.startedAt < a.startedAt; });
    return kept;
}

bool isOpen(const Defect &defect)
{
    return defect.status != DefectStatus::repaired && defect.status != DefectStatus::verified
        && defect.status != DefectStatus::closed;
}

int openDefectCount(const QList<Defect> &defects)
{
    return int(std::count_if(defects.cbegin(), defects.cend(), isOpen));
}

QString summaryLine(const VehicleDetailData &data)
{
    const QString use = data.activeUsage
        ? QStringLiteral("In use by ") + data.activeUsage->driverNameSnapshot
        : QStringLiteral("Not in use");
    // Counts the defects in data, which readAll has already narrowed to the period.
    const int open = openDefectCount(data.defects);
    return use + QStringLiteral(" · ")
        + (open == 0 ? QStringLiteral("No open defects")
                     : OfficeVehiclesRules::defectCountText(open));
}

QString templateOption(const CompanyChecklistTemplate &checklist)
{
    return checklist.name + QStringLiteral(" · v") + QString::number(checklist.version)
        + QStringLiteral(" · ") + VehicleTypeX::label(checklist.vehicleType);
}

} // namespace OfficeVehicleDetailRules
