#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays what the alert inbox and the live operations board show beyond the dashboard's day, once
// per day, after it: an acknowledged alert and one resolved with a note, two depot gateways (one
// reporting a heartbeat at seed time, one never), and a driver who took a vehicle other than
// the one the rota planned.
void seedDemoAlerts(LocalBackend &backend, const QDate &today);

} // namespace localbackend
