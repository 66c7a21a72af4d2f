/*
 * Checks the order that compareDriverTasks gives to pairs of tasks: priority first, then due time,
 * then title. The cases are built by the task helper around one fixed instant, and each pair is
 * compared in both directions.
 */
#include "rota/driver_task.h"

#include <gtest/gtest.h>

namespace driver_task_test {

namespace {

using platform::DateTime;

const DateTime kNow = DateTime::utc(2025, 3, 5, 9, 0);

// The title doubles as the id. Without dueAt the task has no due date.
DriverTask task(const char *title, DriverTaskPriority priority,
                std::optional<DateTime> dueAt = std::nullopt)
{
    DriverTask t;
    t.id = QString::fromLatin1(title);
    t.title = QString::fromLatin1(title);
    t.priority = priority;
    t.dueAt = dueAt;
    return t;
}

// Reduces a comparison result to -1, 0 or 1, so the tests rely on its sign and not its size: 7
// gives 1.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

TEST(DriverTaskOrder, PriorityThenDueTimeThenTitleByCharacterCode)
{
    using P = DriverTaskPriority;
    // Several cases set the lower-ranking keys against the expected result. "Z" beats "A" on
    // priority, for instance, which would fail if titles were compared first.
    struct Case
    {
        const char *name;
        DriverTask a;
        DriverTask b;
        int want; // sign of compareDriverTasks(a, b)
    } cases[] = {
        {"critical before high whatever the dates", task("Z", P::critical),
         task("A", P::high, kNow), -1},
        {"a low task due an hour ago after a normal one without date",
         task("Overdue", P::low, kNow.addSeconds(-3600)), task("Undated", P::normal), 1},
        {"a dated task before an undated one of the same priority",
         task("Zebra", P::high, kNow.addDays(1)), task("Apple", P::high), -1},
        {"an undated task after a dated one", task("Apple", P::high),
         task("Zebra", P::high, kNow.addDays(1)), 1},
        {"the earlier due time first", task("B", P::normal, kNow),
         task("A", P::normal, kNow.addSeconds(60)), -1},
        {"same due time falls back to the title", task("B", P::normal, kNow),
         task("A", P::normal, kNow), 1},
        {"an upper-case initial before the same word in lower case", task("Check", P::high),
         task("check", P::high), -1},
        {"lower case before a word with a later letter", task("check", P::high),
         task("document", P::high), -1},
        {"equal tasks tie", task("Same", P::normal, kNow), task("Same", P::normal, kNow), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sign(compareDriverTasks(c.a, c.b)), c.want);
        // Swapping the arguments must flip the sign, and a tie must stay 0. A sort needs this to
        // give a consistent order.
        EXPECT_EQ(sign(compareDriverTasks(c.b, c.a)), -c.want);
    }
}

} // namespace driver_task_test
