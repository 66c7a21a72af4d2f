#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays what the weekly rota shows beyond the workplace's published week, once per week: next week
// as a draft, three job types (two coloured), a night shift, a cancelled shift and two standbys
// (one confirmed); and, once per workplace, two shift templates, one of them inactive.
void seedDemoRota(LocalBackend &backend, const QDate &today);

} // namespace localbackend
