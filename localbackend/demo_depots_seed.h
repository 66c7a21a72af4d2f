#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays what the depots page and the geofence diagnostics show beside the workplace seed's
// circle depots (one of which keeps a valid circle and no zones): verification zones for
// Portsmouth, a custom-shape depot, an inactive one and a job clock-out zone. Ids are fixed, so
// it lays them once.
void seedDemoDepots(LocalBackend &backend, const QDate &today);

} // namespace localbackend
