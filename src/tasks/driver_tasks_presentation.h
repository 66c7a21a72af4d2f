#pragma once

#include <QString>
#include <optional>

#include "rota/driver_task.h"

// The texts of the driver's task list.
class DriverTasksPresentation
{
public:
    DriverTasksPresentation() = delete;

    // The count is none while a collect runs and after a failure.
    static QString headline(bool collecting, std::optional<int> count);
    // None after a failure: nothing is written under the headline.
    static std::optional<QString> line(bool collecting, bool failed, std::optional<int> count);
    static QString priorityLabel(DriverTaskPriority priority);
    // The tile's grey line: the priority, the kind and the UTC due date, joined by " · ".
    static QString metaLine(const DriverTask &task);
};
