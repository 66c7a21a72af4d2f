#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays what the weekly rota and shift templates show beyond the published week, once per day, after
// the workplace.
void seedDemoRota(LocalBackend &backend, const QDate &today);

} // namespace localbackend
