#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays what the depots page and the geofence diagnostics show, once per day, after the workplace.
void seedDemoDepots(LocalBackend &backend, const QDate &today);

} // namespace localbackend
