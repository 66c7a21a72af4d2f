#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays what the company settings page's job types card shows beside the other areas' job
// types: one with its own calendar colour, one finishing in a named clock-out zone and one
// switched off. The late clock-out reasons come with the workplace seed. Ids are fixed, so it
// lays them once.
void seedDemoSettings(LocalBackend &backend, const QDate &today);

} // namespace localbackend
