#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays what the maintenance admin pages show beyond the maintenance dashboard's rows, once per day,
// after the workplace.
void seedDemoMaintenanceAdmin(LocalBackend &backend, const QDate &today);

} // namespace localbackend
