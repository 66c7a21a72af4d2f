#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

#include "checks/company_checklist_template.h"
#include "checks/defect.h"
#include "checks/walkaround_check.h"
#include "fleet/shift_vehicle_usage.h"
#include "fleet/vehicle.h"
#include "fleet/vehicle_document.h"
#include "rota/mileage_history_entry.h"
#include "rota/timeline_item.h"
#include "time/company_clock.h"

// The period the vehicle page shows.
enum class VehicleDetailRange { week, month, custom };

// The sections of the vehicle page, in the order they are offered.
enum class VehicleDetailSection { overview, usage, mileage, checks, defects, documents, timeline };

// [start, end) in the company's zone.
struct VehicleDetailPeriod
{
    platform::DateTime start;
    platform::DateTime end;

    bool contains(const platform::DateTime &value) const { return !(value < start) && value < end; }
};

// What one load of the vehicle page read, for its period.
struct VehicleDetailData
{
    CompanyClock clock = CompanyClock::forTimezone();
    VehicleDetailPeriod period;
    // None: the workplace has no vehicle of that id.
    std::optional<Vehicle> vehicle;
    QList<WalkaroundCheck> checks; // newest first
    QList<Defect> defects; // newest reported first
    QList<ShiftVehicleUsage> usages; // newest start first
    std::optional<ShiftVehicleUsage> activeUsage;
    QList<TimelineItem> timeline;
    QList<MileageHistoryEntry> mileage;
    QList<VehicleDocument> documents;
    std::optional<CompanyChecklistTemplate> checklistTemplate;
};

namespace OfficeVehicleDetailRules {
QString sectionLabel(VehicleDetailSection section);
const QList<VehicleDetailSection> &sections();
QString rangeLabel(VehicleDetailRange range);

// Week and month run from company-zone midnights, so a week across a clock change is 167 or
// 169 hours; custom dates are company-zone midnights too, the end date included.
VehicleDetailPeriod periodFor(const CompanyClock &clock, VehicleDetailRange range,
                              const platform::DateTime &now,
                              const std::optional<std::pair<QDate, QDate>> &custom);

// Submission time, else start.
platform::DateTime checkTime(const WalkaroundCheck &check);
// The vehicle's checks within the period, newest first.
QList<WalkaroundCheck> checksIn(const QList<WalkaroundCheck> &checks, const QString &vehicleId,
                                const VehicleDetailPeriod &period);
QList<Defect> defectsIn(const QList<Defect> &defects, const VehicleDetailPeriod &period);
QList<ShiftVehicleUsage> usagesIn(const QList<ShiftVehicleUsage> &usages,
                                  const VehicleDetailPeriod &period);

// Not rectified, verified or closed.
bool isOpen(const Defect &defect);
int openDefectCount(const QList<Defect> &defects);
// "Not in use · No open defects", "In use by Amy · 2 open defects".
QString summaryLine(const VehicleDetailData &data);
// "Name · v3 · Minibus", the template choice's option.
QString templateOption(const CompanyChecklistTemplate &checklist);
// The period snapshot's columns at a width: one per 150, two to six.
int snapshotColumnsFor(int width);
} // namespace OfficeVehicleDetailRules
