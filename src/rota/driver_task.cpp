/*
 * Orders two driver tasks by one key at a time, returning at the first that differs.
 */
#include "rota/driver_task.h"

int compareDriverTasks(const DriverTask &a, const DriverTask &b)
{
    // Enumerators count up from critical = 0, so critical against low gives -3 and comes first.
    const int byPriority = static_cast<int>(a.priority) - static_cast<int>(b.priority);
    if (byPriority != 0)
        return byPriority;
    if (a.dueAt || b.dueAt) {
        if (!a.dueAt)
            return 1;
        if (!b.dueAt)
            return -1;
        if (a.dueAt->isBefore(*b.dueAt))
            return -1;
        if (b.dueAt->isBefore(*a.dueAt))
            return 1;
    }
    return QString::compare(a.title, b.title, Qt::CaseSensitive);
}
