#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays what the maintenance admin pages show beyond the maintenance dashboard's rows: repairs in
// every stage, an archived provider and the PMI schedule's earlier inspections, around the day.
// Laid once for the demo workplace, after the maintenance plan; a later start lays nothing again.
void seedDemoMaintenanceAdmin(LocalBackend &backend, const QDate &today);

} // namespace localbackend
