#pragma once

#include <optional>

#include "localbackend/local_backend.h"

namespace localbackend::functions {

// The office's maintenance plan: schedule items (their status derived on every read), their
// completions and PMI inspections, repair providers and the workplace's maintenance mode, and
// the dashboard's count of vehicles off road. Office staff of the caller's workplace only, as
// the hosted functions; anyone of the workplace reads the settings.
void registerMaintenanceFunctions(LocalBackend &backend);

// The first of the vehicle's schedules that keeps it off the road today: not archived, and
// overdue by its derived status or marked blocking in its status detail; none when there is none.
std::optional<Json> blockingMaintenanceItem(const LocalBackend &backend, const QString &companyId,
                                            const QString &vehicleId);

} // namespace localbackend::functions
