#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays the drivers' availability over the demo workplace around `today`: holiday, sickness and
// medical-appointment types, the notice setting, the first driver's holiday allowance with a
// pending and an approved request inside the rota's fortnight, and the second driver made
// zero-hours with an available and an unavailable day. Rows already there are kept.
void seedDemoAvailability(LocalBackend &backend, const QDate &today);

} // namespace localbackend
