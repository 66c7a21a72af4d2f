#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays the office dashboard's day over the demo workplace for `today`, once per day: cover
// shifts (one on time, one 12 minutes late with a reason, one not arrived, one later on), the
// clock-ins of the rota's shifts that have begun, open alerts of each severity, a check with a
// defect, and, the first time only, an overdue MOT and a service due in three days. Kept apart
// from the workplace seed so either can grow without the other.
void seedDemoDashboardDay(LocalBackend &backend, const QDate &today);

} // namespace localbackend
