#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays what the office incidents pages show, once per day, after the workplace.
void seedDemoIncidents(LocalBackend &backend, const QDate &today);

} // namespace localbackend
