#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "checks/defect.h"
#include "fleet/vehicle.h"
#include "platform/time/date_time.h"

// A fill of a meaningful colour at a given opacity (0..1).
struct DefectTint
{
    quint32 argb = 0;
    double opacity = 0;

    bool operator==(const DefectTint &) const = default;
};

// What the office register narrows its list by; none and empty mean no filter.
struct DefectRegisterFilter
{
    std::optional<DefectStatus> status{};
    std::optional<DefectSeverity> severity{};
    std::optional<QString> vehicleId{};
    QString search{};
};

// The five counts above the register, over every loaded defect whatever the filters.
struct DefectRegisterSummary
{
    int open = 0;
    int critical = 0;
    int outOfService = 0;
    int awaitingRepair = 0;
    int resolvedRecently = 0;

    bool operator==(const DefectRegisterSummary &) const = default;
};

// The office's rules for showing and acting on defects: the register's filters and counts, the
// tint of a defect's surfaces, the statuses a defect may be moved to and its history lines.
class OfficeDefectRules
{
public:
    OfficeDefectRules() = delete;

    // Statuses in the order the office lists them.
    static const QList<DefectStatus> &statusOrder();
    static const QList<DefectSeverity> &severityOrder();
    static const QList<VehicleOperationalStatus> &vehicleStatusOrder();

    // Critical and still open, or the vehicle out of service: red; else major: amber.
    static std::optional<DefectTint> surfaceTint(const Defect &defect);
    // Every status but the current one that the lifecycle allows a move to, in status order.
    static QList<DefectStatus> statusOptions(DefectStatus current);

    static bool passes(const Defect &defect, const DefectRegisterFilter &filter);
    // The defects that pass, in their given order.
    static QList<Defect> applyFilters(const QList<Defect> &defects,
                                      const DefectRegisterFilter &filter);
    // The defects with their vehicle's status as the vehicle now has it: a defect records the
    // status its vehicle had when it last changed, and the office may set it on the vehicle since.
    // A defect whose vehicle is not among those given keeps its own.
    static QList<Defect> withCurrentVehicleStatus(QList<Defect> defects,
                                                  const QList<Vehicle> &vehicles);
    static DefectRegisterSummary summarize(const QList<Defect> &defects,
                                           const platform::DateTime &now);

    static QString eventTitle(DefectEventType type);
    // The actor, the change as "before → after" and the notes, joined by " · "; empty when
    // there is nothing to say.
    static QString eventDetail(const DefectEvent &event);
};
