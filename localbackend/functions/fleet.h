#pragma once

#include <optional>

#include "localbackend/local_backend.h"

namespace localbackend::functions {

// Fleet usage events, alerts and the mileage ledger, driver vehicle jobs and the drivers' view
// of vehicle documents, over the local backend's tables and scoped to the caller's workplace.
// The local backend keeps no repairs: that list answers empty. The office's vehicle documents
// are in vehicle_documents.h, maintenance items and the off-road count in maintenance.h.
void registerFleetFunctions(LocalBackend &backend);

// The vehicle's last accepted reading: its record's latest mileage, else the newest reading of
// its mileage history; none for a vehicle never read.
std::optional<double> vehicleLatestMileage(const LocalBackend &backend, const QString &companyId,
                                           const QString &vehicleId);

// A reading taken on the road (a run-out, a use's start or end, end-of-use readings) becomes
// the vehicle's latest when it is above the last one, so that the next check's previous reading
// is the newest from whichever record took it. A lower one leaves the latest as it was.
void raiseVehicleLatestMileage(LocalBackend &backend, const QString &companyId,
                               const QString &vehicleId, const Json &mileage);

} // namespace localbackend::functions
