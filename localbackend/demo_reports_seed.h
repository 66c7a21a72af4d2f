#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays this week's attendance over the demo workplace for the report pages, on the days of the
// week already gone (today itself on a Monday): a shift on time, one late with a reason, one
// missed and one completed, two overtime requests waiting (one with the end the driver asked
// for, one without) and one approved. Once per day, like the dashboard's day.
void seedDemoReports(LocalBackend &backend, const QDate &today);

// This week's vehicle use for the walkaround, mileage and usage reports, laid once the other
// areas have laid theirs: a use for each of Monday's checks (one ending more than 2,000 above
// its start, one below it), a use on yesterday's completed report shift without a check, and,
// unless another area already has one, a use still open on today's shift. Once per day.
void seedDemoReportVehicleUses(LocalBackend &backend, const QDate &today);

} // namespace localbackend
