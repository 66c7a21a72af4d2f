#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays this week's attendance over the demo workplace for the report pages, on the days of the
// week already gone (today itself on a Monday): a shift on time, one late with a reason, one
// missed and one completed, two overtime requests waiting (one with the end the driver asked
// for, one without) and one approved. Once per day, like the dashboard's day.
void seedDemoReports(LocalBackend &backend, const QDate &today);

} // namespace localbackend
