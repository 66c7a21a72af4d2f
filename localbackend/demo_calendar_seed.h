#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays what the operations calendar shows beyond the other areas' rows, once per day, after the
// workplace: a coloured job type and shifts on the days ahead of this week and month, some on
// that job type, so every view of the calendar has shifts around the day the demo runs. The
// announcements seed already publishes one this week (yesterday's, or on a Monday the one
// scheduled three days on).
void seedDemoCalendar(LocalBackend &backend, const QDate &today);

} // namespace localbackend
