#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays what the devices page, the compliance settings page and the checklist templates page
// show beside the workplace seed: four company devices (a personal phone, a shared tablet, a
// disabled tablet and one never seen), the compliance settings row, and a draft and an archived
// template. Ids are fixed, so it lays them once.
void seedDemoCompanyAdmin(LocalBackend &backend, const QDate &today);

} // namespace localbackend
