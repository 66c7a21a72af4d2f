#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays what the drivers directory and the jobs pages show beside the workplace seed: pending
// invitations (a driver's that expired yesterday and an office member's), clock-out zones (a
// circle and a custom shape), named jobs with and without a clock-out zone, and jobs of every
// status around today. Ids come from the day, so a second start lays nothing twice.
void seedDemoDrivers(LocalBackend &backend, const QDate &today);

} // namespace localbackend
