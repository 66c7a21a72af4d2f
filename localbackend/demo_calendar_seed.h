#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays what the operations calendar shows beyond the other areas' rows, once per day, after the
// workplace.
void seedDemoCalendar(LocalBackend &backend, const QDate &today);

} // namespace localbackend
