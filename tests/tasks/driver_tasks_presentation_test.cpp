/*
 * Pins the wording of the driver's task list. The headline and the line under it depend on whether
 * a collect is running, whether it failed and how many tasks it found, while a tile's line is put
 * together from one task's priority, category and due date. All of these functions are static and
 * work on plain values, so no collector has to run.
 */
#include <gtest/gtest.h>

#include "tasks/driver_tasks_presentation.h"

namespace driver_tasks_presentation_test {

using Presentation = DriverTasksPresentation;

// A running collect wins over a known count: with 3 tasks from before, the headline is still
// "Tasks".
TEST(DriverTasksPresentation, TheOverviewCountsTheTasksOnceACollectHasFinished)
{
    struct Case
    {
        bool collecting;
        bool failed;
        // Empty means that no count is known, which is not the same as 0, a finished collect with
        // nothing to do.
        std::optional<int> count;
        const char *headline;
        std::optional<QString> line;
    };
    const Case cases[] = {
        {true, false, std::nullopt, "Tasks", QStringLiteral("Loading tasks…")},
        {true, false, 3, "Tasks", QStringLiteral("Loading tasks…")},
        {false, true, std::nullopt, "Tasks", std::nullopt},
        {false, false, 0, "You're all caught up.",
         QStringLiteral("No actions waiting on you right now.")},
        {false, false, 1, "1 action needs attention",
         QStringLiteral("Tap a task below to get started.")},
        {false, false, 4, "4 actions need attention",
         QStringLiteral("Tap a task below to get started.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.headline);
        EXPECT_EQ(Presentation::headline(c.collecting, c.count), QString::fromUtf8(c.headline));
        EXPECT_EQ(Presentation::line(c.collecting, c.failed, c.count), c.line);
    }
}

// Without a due date the line ends after the category, with no separator left over.
TEST(DriverTasksPresentation, ATileLineJoinsPriorityKindAndTheUtcDueDate)
{
    struct Case
    {
        DriverTaskPriority priority;
        const char *category;
        std::optional<platform::DateTime> due;
        const char *line;
    };
    const Case cases[] = {
        {DriverTaskPriority::critical, "Announcements", std::nullopt, "Critical · Announcements"},
        // 00:30 on 15 June in London summer time.
        {DriverTaskPriority::high, "Run out", platform::DateTime::utc(2026, 6, 14, 23, 30),
         "High · Run out · Due 2026-06-14"},
        {DriverTaskPriority::normal, "Cleaning", platform::DateTime::utc(2026, 6, 15),
         "Normal · Cleaning · Due 2026-06-15"},
        {DriverTaskPriority::low, "Documents", std::nullopt, "Low · Documents"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        DriverTask task;
        task.priority = c.priority;
        task.category = QString::fromUtf8(c.category);
        task.dueAt = c.due;
        // The expected text contains the middle dot, so it must be decoded as UTF-8.
        EXPECT_EQ(Presentation::metaLine(task), QString::fromUtf8(c.line));
    }
}

} // namespace driver_tasks_presentation_test
