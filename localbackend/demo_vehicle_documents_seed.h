#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays what the vehicle documents pages and the fleet usage dashboard show, once per day, after the
// workplace.
void seedDemoVehicleDocuments(LocalBackend &backend, const QDate &today);

} // namespace localbackend
