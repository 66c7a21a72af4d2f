#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays what the vehicle list and vehicle page show beyond the checks and maintenance rows, once per
// day, after the workplace.
void seedDemoFleet(LocalBackend &backend, const QDate &today);

} // namespace localbackend
