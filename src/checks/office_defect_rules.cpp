/*
 * Holds the rules behind a defect register: the order of its choices, filtering, tinting, counting
 * and the wording of history lines. Which statuses count as open comes from DefectService, and
 * which moves are allowed from DefectLifecycle. The tint and the counts read the vehicle status
 * stored on each defect, so withCurrentVehicleStatus has to run first where the vehicle's present
 * status should count. Lists are returned as new values in their incoming order, and the caller's
 * own are left unchanged.
 */
#include "checks/office_defect_rules.h"

#include <QHash>

#include "checks/check_formatters.h"
#include "checks/defect_lifecycle.h"
#include "checks/defect_service.h"

const QList<DefectStatus> &OfficeDefectRules::statusOrder()
{
    // Built once on first use, so the returned reference stays valid between calls. statusOptions
    // walks this list: a status missing here is never offered, even if the lifecycle allows it.
    static const QList<DefectStatus> order{
        DefectStatus::open,         DefectStatus::reviewed,   DefectStatus::assigned,
        DefectStatus::acknowledged, DefectStatus::inProgress, DefectStatus::awaitingParts,
        DefectStatus::repaired,     DefectStatus::verified,   DefectStatus::closed,
    };
    return order;
}

const QList<DefectSeverity> &OfficeDefectRules::severityOrder()
{
    static const QList<DefectSeverity> order{DefectSeverity::advisory, DefectSeverity::minor,
                                             DefectSeverity::major, DefectSeverity::critical};
    return order;
}

const QList<VehicleOperationalStatus> &OfficeDefectRules::vehicleStatusOrder()
{
    static const QList<VehicleOperationalStatus> order{VehicleOperationalStatus::available,
                                                       VehicleOperationalStatus::restricted,
                                                       VehicleOperationalStatus::outOfService};
    return order;
}

std::optional<DefectTint> OfficeDefectRules::surfaceTint(const Defect &defect)
{
    // The tests run from strongest to weakest and the first match wins, so a major defect on an
    // out-of-service vehicle is red, not amber. A critical defect that is no longer open gets red
    // only through its vehicle.
    if (defect.severity == DefectSeverity::critical && DefectService::isOpen(defect.status))
        return DefectTint{AppPaletteArgb::red, 0.06};
    if (defect.vehicleStatus == VehicleOperationalStatus::outOfService)
        return DefectTint{AppPaletteArgb::red, 0.06};
    // Openness is not asked here: a major defect keeps its amber after it is closed.
    if (defect.severity == DefectSeverity::major)
        return DefectTint{AppPaletteArgb::amber, 0.08};
    return std::nullopt;
}

QList<DefectStatus> OfficeDefectRules::statusOptions(DefectStatus current)
{
    QList<DefectStatus> options;
    for (const DefectStatus status : statusOrder()) {
        // The current status is excluded explicitly, so the result does not depend on whether the
        // lifecycle accepts a move to the same status.
        if (status != current && DefectLifecycle::canTransition(current, status))
            options.append(status);
    }
    return options;
}

bool OfficeDefectRules::passes(const Defect &defect, const DefectRegisterFilter &filter)
{
    // Each filter that is set must match; one left unset lets every defect through to the next
    // test.
    if (filter.status && defect.status != *filter.status)
        return false;
    if (filter.severity && defect.severity != *filter.severity)
        return false;
    if (filter.vehicleId && defect.vehicleId != *filter.vehicleId)
        return false;
    // A search of only spaces counts as no search. Spaces inside the query stay and must match the
    // text exactly.
    const QString query = filter.search.trimmed();
    if (query.isEmpty())
        return true;
    // Joined by single spaces, so a query may run from one field into the next.
    const QString haystack = defect.vehicleRegistrationSnapshot + QLatin1Char(' ')
        + defect.description + QLatin1Char(' ') + defect.category;
    return haystack.contains(query, Qt::CaseInsensitive);
}

QList<Defect> OfficeDefectRules::applyFilters(const QList<Defect> &defects,
                                              const DefectRegisterFilter &filter)
{
    QList<Defect> result;
    for (const Defect &defect : defects) {
        if (passes(defect, filter))
            result.append(defect);
    }
    return result;
}

QList<Defect> OfficeDefectRules::withCurrentVehicleStatus(QList<Defect> defects,
                                                          const QList<Vehicle> &vehicles)
{
    // Indexed by id first, so each defect costs one lookup instead of a pass over all vehicles. If
    // an id occurs twice, the later vehicle wins.
    QHash<QString, VehicleOperationalStatus> statuses;
    for (const Vehicle &vehicle : vehicles)
        statuses.insert(vehicle.id, vehicle.operationalStatus);
    for (Defect &defect : defects) {
        const auto found = statuses.constFind(defect.vehicleId);
        if (found != statuses.constEnd())
            defect.vehicleStatus = *found;
    }
    return defects;
}

DefectRegisterSummary OfficeDefectRules::summarize(const QList<Defect> &defects,
                                                   const platform::DateTime &now)
{
    constexpr qint64 secondsPerDay = 86'400;
    DefectRegisterSummary summary;
    for (const Defect &defect : defects) {
        const bool open = DefectService::isOpen(defect.status);
        // The critical and out-of-service counts are parts of the open count, and one defect may
        // add to both. Defects are counted, not vehicles: two open defects on one out-of-service
        // vehicle add 2.
        if (open) {
            ++summary.open;
            if (defect.severity == DefectSeverity::critical)
                ++summary.critical;
            if (defect.vehicleStatus == VehicleOperationalStatus::outOfService)
                ++summary.outOfService;
        }
        // Decided by status alone, outside the open test, so a defect can count both here and
        // above.
        if (defect.status == DefectStatus::inProgress
            || defect.status == DefectStatus::awaitingParts)
            ++summary.awaitingRepair;
        if (defect.status == DefectStatus::repaired || defect.status == DefectStatus::closed) {
            // The closing time is preferred, then the time of resolution; the last update stands
            // in when neither was recorded.
            const platform::DateTime resolved
                = defect.closedAt.value_or(defect.resolvedAt.value_or(defect.updatedAt));
            // Whole days, fractions dropped: 7 days 23 hours is still 7; the future is 0 or less.
            const qint64 days = now.secondsSince(resolved) / secondsPerDay;
            // With fractions dropped, a defect stays in the count for just under eight days:
            // 691,199 seconds gives 7 and counts, 691,200 gives 8 and does not.
            if (days <= 7)
                ++summary.resolvedRecently;
        }
    }
    return summary;
}

QString OfficeDefectRules::eventTitle(DefectEventType type)
{
    switch (type) {
    case DefectEventType::created:
        return QStringLiteral("Created");
    case DefectEventType::acknowledged:
        return QStringLiteral("Acknowledged");
    case DefectEventType::severityChanged:
        return QStringLiteral("Severity changed");
    case DefectEventType::statusChanged:
        return QStringLiteral("Status changed");
    case DefectEventType::vehicleStatusChanged:
        return QStringLiteral("Vehicle status changed");
    case DefectEventType::assigned:
        return QStringLiteral("Assigned");
    case DefectEventType::noteAdded:
        return QStringLiteral("Note added");
    case DefectEventType::repaired:
        return QStringLiteral("Rectified");
    case DefectEventType::closed:
        return QStringLiteral("Closed");
    case DefectEventType::reopened:
        return QStringLiteral("Reopened");
    case DefectEventType::attachmentAdded:
        return QStringLiteral("Attachment added");
    }
    // Reached only by a value outside the listed types, which is then titled like a note.
    return QStringLiteral("Note added");
}

QString OfficeDefectRules::eventDetail(const DefectEvent &event)
{
    QStringList parts{event.actorNameSnapshot};
    // One side is enough to show a change, and the dash fills the other: a first value of "major"
    // reads "— → major". With neither, the part is left out.
    if (event.previousValue || event.newValue) {
        const QString dash = QStringLiteral("—");
        parts.append(event.previousValue.value_or(dash) + QStringLiteral(" → ")
                     + event.newValue.value_or(dash));
    }
    if (const std::optional<QString> notes = DefectFormatters::eventNotesLabel(event.notes))
        parts.append(*notes);
    // An empty actor alone joins to nothing: no detail line.
    if (parts.size() == 1 && parts.first().isEmpty())
        return {};
    return parts.join(QStringLiteral(" · "));
}
