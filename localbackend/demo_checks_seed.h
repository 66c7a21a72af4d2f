#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays the office checks and defects over the demo workplace around `today`: yesterday's full
// check with its answers (a failing tyre with the driver's notes) and the tyre defect it
// raised, with two photos, a fuel check and a tread check this morning, and a "created" event
// for every defect that has none. Once per day, like the dashboard's day.
void seedDemoChecks(LocalBackend &backend, const QDate &today);

} // namespace localbackend
