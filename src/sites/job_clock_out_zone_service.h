#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "backend/company_scope.h"
#include "sites/job_clock_out_zone.h"

// The workplace's clock-out zones for driver jobs, straight over their table. Zone names stay
// unique: a new zone may not take a name already used, inactive zones included, so an existing
// zone is never silently replaced. Every backend failure is a StateError with the sentence to
// show.
class JobClockOutZoneService
{
public:
    JobClockOutZoneService() = default;
    explicit JobClockOutZoneService(CompanyScope scope);

    // By name.
    QCoro::Task<QList<JobClockOutZone>> listZones(bool includeInactive = false);
    // Trimmed and case-blind; an empty name finds nothing.
    QCoro::Task<std::optional<JobClockOutZone>> findZoneByName(QString name);
    // Inserts a zone without id, otherwise updates it within the workplace; answers the stored
    // zone. Renaming an existing zone is not checked against the others.
    QCoro::Task<JobClockOutZone> saveZone(JobClockOutZone zone);

private:
    CompanyScope m_scope;
};
