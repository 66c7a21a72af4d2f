/*
 * Starts the demo and checks the maintenance rows it holds: the stages of the repairs, one
 * archived provider and the inspections. The seed function is then called directly with the next
 * day's date on the same running backend, not through a new start, and must add no repair or
 * inspection.
 */
#include "localbackend/demo_maintenance_admin_seed.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "localbackend/demo_backend.h"
#include "localbackend/local_backend.h"
#include "platform/json/json.h"

namespace demo_maintenance_admin_seed_test {

QSet<QString> demoRepairStatuses(const localbackend::LocalBackend &backend)
{
    // A set, so several repairs in one stage count once.
    QSet<QString> statuses;
    for (const Json &row : backend.rows(QStringLiteral("vehicle_repairs")))
        statuses.insert(platform::json::stringAt(row, "repair_status"));
    return statuses;
}

class DemoMaintenanceAdminSeed : public ::testing::Test
{
protected:
    // What is checked is what the seed lays, not the cost of hashing the demo passwords.
    void SetUp() override { localbackend::DemoBackend::setPasswordHashIterations(1000); }
    // The setting outlives the fixture, and gtest runs TearDown after a failed assertion too, so
    // later tests do not inherit the low count.
    void TearDown() override { localbackend::DemoBackend::setPasswordHashIterations(std::nullopt); }
};

TEST_F(DemoMaintenanceAdminSeed, RepairsInEveryStageAnArchivedProviderAndInspectionsLaidOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto demo = localbackend::DemoBackend::start(dir.path(), QDate(2026, 12, 16));
    localbackend::LocalBackend &backend = demo->backend();
    // Equality works both ways: a stage with no repair fails, and so does a status outside these
    // nine.
    EXPECT_EQ(demoRepairStatuses(backend),
              QSet<QString>({"reported", "reviewed", "assigned", "in_progress", "awaiting_parts",
                             "repaired", "verified", "closed", "reopened"}));
    int archivedProviders = 0;
    // A missing archived_at reads as null, so that provider is not counted.
    for (const Json &row : backend.rows(QStringLiteral("external_repair_providers")))
        archivedProviders += !row.value("archived_at", Json()).is_null();
    EXPECT_EQ(archivedProviders, 1);
    const qsizetype inspections = backend.rows(QStringLiteral("pmi_completions")).size();
    EXPECT_GE(inspections, 4);
    const qsizetype repairs = backend.rows(QStringLiteral("vehicle_repairs")).size();

    // A later day's start finds the rows laid and adds none.
    localbackend::seedDemoMaintenanceAdmin(backend, QDate(2026, 12, 17));
    EXPECT_EQ(backend.rows(QStringLiteral("vehicle_repairs")).size(), repairs);
    EXPECT_EQ(backend.rows(QStringLiteral("pmi_completions")).size(), inspections);
}

} // namespace demo_maintenance_admin_seed_test
