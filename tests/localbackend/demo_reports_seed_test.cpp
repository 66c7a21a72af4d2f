/*
 * Starts the demo on a Thursday already past and checks the vehicle uses it holds. reportSeedUses
 * reduces each usage row to its start, whether it is open or has checks, and its distance; the
 * test counts those by case against the London week. A second start on the same day and folder
 * must leave the number of uses unchanged.
 */
#include "localbackend/demo_reports_seed.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include "localbackend/demo_backend.h"
#include "localbackend/local_backend.h"
#include "platform/json/json.h"

namespace demo_reports_seed_test {

struct ReportSeedUse
{
    QDateTime started;
    bool active = false;
    bool checked = false;
    // Empty unless both readings are numbers, so a use with no end reading has no distance.
    std::optional<double> distance;
};

QList<ReportSeedUse> reportSeedUses(localbackend::LocalBackend &backend)
{
    QList<ReportSeedUse> uses;
    for (const Json &row : backend.rows(QStringLiteral("shift_vehicle_usage"))) {
        ReportSeedUse use;
        use.started
            = QDateTime::fromString(platform::json::stringAt(row, "started_at"), Qt::ISODate);
        use.active = platform::json::stringAt(row, "status") == QLatin1String("active");
        const Json checks = row.value("walkaround_check_ids", Json::array());
        // A null or any other value that is not an array counts as no checks.
        use.checked = checks.is_array() && !checks.empty();
        const Json start = row.value("start_mileage", Json());
        const Json end = row.value("end_mileage", Json());
        if (start.is_number() && end.is_number())
            use.distance = end.get<double>() - start.get<double>();
        uses.append(use);
    }
    return uses;
}

class DemoReportsSeed : public ::testing::Test
{
protected:
    // What is checked is what the seed lays, not the cost of hashing the demo passwords.
    void SetUp() override { localbackend::DemoBackend::setPasswordHashIterations(1000); }
    void TearDown() override { localbackend::DemoBackend::setPasswordHashIterations(std::nullopt); }
};

TEST_F(DemoReportsSeed, ThisWeeksUsesCoverMondaysChecksAMissingCheckAnOpenUseAndOnlyRisingReadings)
{
    // Thursday of last week: every seeded time of that week is already past.
    const QDate current = QDate::currentDate();
    // dayOfWeek runs from 1 to 7, so this lands on the Thursday of the week before: a Wednesday
    // goes back 7 + 3 - 4 = 6 days, a Sunday 7 + 7 - 4 = 10.
    const QDate today = current.addDays(-7 - current.dayOfWeek() + 4);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qsizetype laid = 0;
    {
        const auto demo = localbackend::DemoBackend::start(dir.path(), today);
        const QList<ReportSeedUse> uses = reportSeedUses(demo->backend());
        const QTimeZone london("Europe/London");
        int checked = 0;
        int unchecked = 0;
        int openToday = 0;
        int suspicious = 0;
        int backwards = 0;
        for (const ReportSeedUse &use : uses) {
            // Three days before a Thursday is the Monday.
            const bool thisWeek = use.started.toTimeZone(london).date() >= today.addDays(-3);
            checked += thisWeek && use.checked;
            // An open use is no missing check, so it is left out here.
            unchecked += thisWeek && !use.checked && !use.active;
            openToday += use.active && use.started.toTimeZone(london).date() == today;
            // A use without a distance adds to neither of these two counts.
            suspicious += use.distance && *use.distance > 2000;
            backwards += use.distance && *use.distance < 0;
        }
        EXPECT_EQ(checked, 5) << "one use for each of Monday's checks";
        EXPECT_GE(unchecked, 1);
        EXPECT_GE(openToday, 1);
        // One odometer per vehicle: no use runs back or jumps.
        EXPECT_EQ(suspicious, 0);
        EXPECT_EQ(backwards, 0);
        laid = uses.size();
    }
    const auto again = localbackend::DemoBackend::start(dir.path(), today);
    EXPECT_EQ(again->backend().rows(QStringLiteral("shift_vehicle_usage")).size(), laid);
}

} // namespace demo_reports_seed_test
