#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays what the driver's job page and task list show, once per day, after the workplace: an
// open run-out job of the demo driver due this afternoon, on a vehicle of the fleet.
void seedDemoDriverRecords(LocalBackend &backend, const QDate &today);

} // namespace localbackend
