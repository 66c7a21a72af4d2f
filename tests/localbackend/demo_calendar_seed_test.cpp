/*
 * Starts the demo on each day of one week in a temporary folder and checks the calendar's shifts,
 * told apart from the others by their notes text. calendarSeedShiftDays reduces the shifts table
 * to sorted London dates, which the test compares with today and with the end of the week. The
 * same folder is then started again and must hold as many shifts as before.
 */
#include "localbackend/demo_calendar_seed.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <algorithm>
#include <gtest/gtest.h>

#include "localbackend/demo_backend.h"
#include "localbackend/local_backend.h"
#include "platform/json/json.h"

namespace demo_calendar_seed_test {

// The calendar's own shifts, by the London date they start on.
QList<QDate> calendarSeedShiftDays(localbackend::LocalBackend &backend, bool colouredOnly)
{
    QList<QDate> days;
    for (const Json &row : backend.rows(QStringLiteral("shifts"))) {
        const QString notes = platform::json::stringAt(row, "notes");
        // With colouredOnly set, only the airport transfers pass; without it the school runs pass
        // too. Shifts with other notes are dropped either way.
        const bool coloured = notes == QLatin1String("Airport transfer");
        if (!coloured && (colouredOnly || notes != QLatin1String("School run")))
            continue;
        days.append(
            QDateTime::fromString(platform::json::stringAt(row, "scheduled_start"), Qt::ISODate)
                .toTimeZone(QTimeZone("Europe/London"))
                .date());
    }
    // Sorted so that the caller can read front() as the earliest day.
    std::sort(days.begin(), days.end());
    return days;
}

// One case per day of a week, Monday the 14th to Sunday the 20th: each starts the demo afresh
// on that day, then again on a folder it has seeded.
class DemoCalendarSeed : public ::testing::TestWithParam<int>
{
protected:
    // What is checked is what the seed lays, not the cost of hashing the demo passwords.
    void SetUp() override { localbackend::DemoBackend::setPasswordHashIterations(1000); }
    void TearDown() override { localbackend::DemoBackend::setPasswordHashIterations(std::nullopt); }
};

TEST_P(DemoCalendarSeed, EveryDayOfTheWeekLeavesShiftsAheadOnAColouredJobTypeAndLaysThemOnce)
{
    const QDate today = QDate(2026, 12, 14).addDays(GetParam());
    SCOPED_TRACE(today.toString(Qt::ISODate).toStdString());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Declared outside the block below, so the count outlives the first demo, which is destroyed
    // before the folder is opened again.
    qsizetype laid = 0;
    {
        const auto demo = localbackend::DemoBackend::start(dir.path(), today);
        localbackend::LocalBackend &backend = demo->backend();
        bool colourKept = false;
        for (const Json &row : backend.rows(QStringLiteral("shift_note_presets")))
            colourKept = colourKept
                || (platform::json::stringAt(row, "name") == QLatin1String("Airport transfer")
                    && platform::json::stringAt(row, "calendar_color") == QLatin1String("#7C3AED"));
        EXPECT_TRUE(colourKept);
        const QList<QDate> days = calendarSeedShiftDays(backend, false);
        ASSERT_FALSE(days.isEmpty());
        EXPECT_GT(days.front(), today) << "today's board keeps its own shifts";
        EXPECT_FALSE(calendarSeedShiftDays(backend, true).isEmpty());
        // Qt numbers Monday 1 and Sunday 7: Wednesday the 16th gives 7 - 3 = 4 days on, the 20th,
        // and a Sunday gives itself.
        const QDate sunday = today.addDays(7 - today.dayOfWeek());
        const bool weekAhead = std::any_of(days.cbegin(), days.cend(),
                                           [&](const QDate &day) { return day <= sunday; });
        // On Saturday the 19th only Sunday the 20th would count, and on a Sunday nothing can, as
        // the days must be later than today; both therefore have to find none.
        EXPECT_EQ(weekAhead, today.dayOfWeek() < 6) << "Monday to Saturday are worked";
        laid = backend.rows(QStringLiteral("shifts")).size();
    }
    const auto again = localbackend::DemoBackend::start(dir.path(), today);
    EXPECT_EQ(again->backend().rows(QStringLiteral("shifts")).size(), laid);
}

INSTANTIATE_TEST_SUITE_P(OfTheWeek, DemoCalendarSeed, ::testing::Range(0, 7),
                         [](const ::testing::TestParamInfo<int> &info) {
                             // gtest takes only letters, digits and underscores here, so the
                             // dashes go: 2026-12-14 becomes 20261214.
                             return QDate(2026, 12, 14)
                                 .addDays(info.param)
                                 .toString(Qt::ISODate)
                                 .remove(QLatin1Char('-'))
                                 .toStdString();
                         });

} // namespace demo_calendar_seed_test
