#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays what the office incidents pages show, once, on the first day the demo runs: a near miss of
// yesterday with its witness, third party, photo, note and history, a collision under
// investigation and an archived one.
void seedDemoIncidents(LocalBackend &backend, const QDate &today);

} // namespace localbackend
