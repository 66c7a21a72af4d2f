/*
 * Starts the demo on a Wednesday, then on the Thursday in the same folder, and counts what a
 * driver's profile shows: attendance by case, notes and note categories. The first start is
 * checked for at least one row of each attendance case; the second must leave as many notes and
 * categories as before.
 */
#include "localbackend/demo_driver_profile_seed.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "localbackend/demo_backend.h"
#include "localbackend/local_backend.h"
#include "platform/json/json.h"

namespace demo_driver_profile_seed_test {

// What a driver's profile needs to show each of its cases in the demo.
struct DemoProfileShape
{
    int late = 0;
    int missed = 0;
    int stillIn = 0;
    int notes = 0;
    int archivedNotes = 0;
    int categories = 0;
};

DemoProfileShape demoProfileShapeOf(const localbackend::LocalBackend &backend)
{
    using platform::json::stringAt;
    DemoProfileShape shape;
    for (const Json &row : backend.rows(QStringLiteral("attendance"))) {
        const QDateTime start = QDateTime::fromString(stringAt(row, "actual_start"), Qt::ISODate);
        const QDateTime due = QDateTime::fromString(stringAt(row, "scheduled_start"), Qt::ISODate);
        // Missed is tested first, so such a row is never also late. Late means over ten minutes:
        // due at 06:00, a start at 06:10 is on time and one at 06:11 is late.
        if (stringAt(row, "status") == QLatin1String("missed"))
            ++shape.missed;
        else if (start.isValid() && due.isValid() && start > due.addSecs(10 * 60))
            ++shape.late;
        // Clocked in before the 16th, the day of the first start, and not out since. The date is
        // fixed and does not follow the day of the second start.
        if (start.isValid() && row.value("actual_end", Json()).is_null()
            && start.date() < QDate(2026, 12, 16))
            ++shape.stillIn;
    }
    for (const Json &row : backend.rows(QStringLiteral("driver_notes"))) {
        ++shape.notes;
        shape.archivedNotes += stringAt(row, "status") == QLatin1String("archived") ? 1 : 0;
    }
    shape.categories = int(backend.rows(QStringLiteral("driver_note_categories")).size());
    return shape;
}

TEST(DemoDriverProfileSeed, LaysTheWeeksAttendanceAndNotesOnceWhateverTheDay)
{
    localbackend::DemoBackend::setPasswordHashIterations(1000);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DemoProfileShape first;
    {
        // A Wednesday: Monday and Tuesday's shifts are past.
        const auto demo = localbackend::DemoBackend::start(dir.path(), QDate(2026, 12, 16));
        first = demoProfileShapeOf(demo->backend());
        EXPECT_GE(first.late, 1);
        EXPECT_GE(first.missed, 1);
        EXPECT_GE(first.stillIn, 1);
        EXPECT_GE(first.notes, 6);
        EXPECT_EQ(first.archivedNotes, 1);
        EXPECT_EQ(first.categories, 3);
    }
    const auto later = localbackend::DemoBackend::start(dir.path(), QDate(2026, 12, 17));
    const DemoProfileShape again = demoProfileShapeOf(later->backend());
    // Only notes and categories are compared; the attendance counts of the second start are not
    // looked at.
    EXPECT_EQ(again.notes, first.notes) << "a later start adds no notes";
    EXPECT_EQ(again.categories, first.categories);
    localbackend::DemoBackend::setPasswordHashIterations(std::nullopt);
}

} // namespace demo_driver_profile_seed_test
