#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays what the vehicle documents pages and the fleet usage dashboard show, once per day, after
// the workplace: documents in every state (one visible to drivers, one with two file versions
// and its history), a vehicle without its MOT, the week's fuel, AdBlue and charging events and
// two open usage alerts.
void seedDemoVehicleDocuments(LocalBackend &backend, const QDate &today);

} // namespace localbackend
