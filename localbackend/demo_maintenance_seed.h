#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays the demo workplace's maintenance plan once: the repair-provider mode, two providers, a
// PMI and a minor service laid around `today`, and completions of each, one naming a provider.
void seedDemoMaintenance(LocalBackend &backend, const QDate &today);

} // namespace localbackend
