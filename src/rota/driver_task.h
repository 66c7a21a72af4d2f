#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// Declaration order is the task list's order: critical first. No wire form.
enum class DriverTaskPriority { critical, high, normal, low };

// One line of the driver's task list, gathered from several sources.
struct DriverTask
{
    // Built from the source and the record, so the same record always gives the same key.
    QString id;
    QString title;
    QString detail; // empty: not shown
    DriverTaskPriority priority = DriverTaskPriority::normal;
    std::optional<platform::DateTime> dueAt;
    QString category; // "Compliance", "Documents", "Run out", ...
    QString route; // the application path that opens the record

    bool operator==(const DriverTask &) const = default;
};

// Negative when a comes first, positive when b does, 0 on a tie: priority, then due time (a
// dated task before an undated one, earlier first), then title by character code.
int compareDriverTasks(const DriverTask &a, const DriverTask &b);
