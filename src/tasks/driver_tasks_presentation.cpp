/*
 * Turns a task count and the state of a collect into the list's headline and the line beneath it,
 * and a single task into its grey line, keeping no state between calls.
 */
#include "tasks/driver_tasks_presentation.h"

#include <QStringList>

QString DriverTasksPresentation::headline(bool collecting, std::optional<int> count)
{
    // No count is not the same as a count of 0: none gives the plain title, 0 the caught-up text.
    if (collecting || !count)
        return QStringLiteral("Tasks");
    if (*count == 0)
        return QStringLiteral("You're all caught up.");
    if (*count == 1)
        return QStringLiteral("1 action needs attention");
    return QStringLiteral("%1 actions need attention").arg(*count);
}

std::optional<QString> DriverTasksPresentation::line(bool collecting, bool failed,
                                                     std::optional<int> count)
{
    if (collecting)
        return QStringLiteral("Loading tasks…");
    if (failed || !count)
        return std::nullopt;
    if (*count > 0)
        return QStringLiteral("Tap a task below to get started.");
    return QStringLiteral("No actions waiting on you right now.");
}

QString DriverTasksPresentation::priorityLabel(DriverTaskPriority priority)
{
    switch (priority) {
    case DriverTaskPriority::critical:
        return QStringLiteral("Critical");
    case DriverTaskPriority::high:
        return QStringLiteral("High");
    case DriverTaskPriority::normal:
        return QStringLiteral("Normal");
    case DriverTaskPriority::low:
        // Low leaves the switch, so a value outside the enumeration also reads as Low.
        break;
    }
    return QStringLiteral("Low");
}

QString DriverTasksPresentation::metaLine(const DriverTask &task)
{
    QStringList parts{priorityLabel(task.priority), task.category};
    // Ten characters of the ISO text are the date: 2025-07-01T23:30:00.000Z gives "Due
    // 2025-07-01", though London is already on 2 July.
    if (task.dueAt)
        parts.append(QStringLiteral("Due ") + task.dueAt->toUtcIsoString().left(10));
    return parts.join(QStringLiteral(" · "));
}
