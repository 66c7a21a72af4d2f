#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays what a driver's office profile shows beside the workplace seed: attendance of the week's
// shifts before today (most on time, some late, one missed, one never clocked out), the vehicle
// uses of those shifts (all handed back), the first driver's contact and employment details, and
// confidential notes about two drivers with their categories and types. Ids come from the day, so a
// second start lays nothing twice.
void seedDemoDriverProfiles(LocalBackend &backend, const QDate &today);

} // namespace localbackend
