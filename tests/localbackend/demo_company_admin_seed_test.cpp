/*
 * Starts the demo in a temporary folder, counts the company devices, settings rows and checklist
 * templates it holds, and checks the counts against fixed numbers. The folder is then started
 * again on the next day and counted by the same function, so rows laid a second time show up as
 * higher numbers.
 */
#include "localbackend/demo_company_admin_seed.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "localbackend/demo_backend.h"
#include "localbackend/local_backend.h"
#include "platform/json/json.h"

namespace demo_company_admin_seed_test {

// What the devices, compliance settings and templates pages need to show each of their cases.
struct DemoCompanyAdminShape
{
    int personal = 0;
    // Every device whose mode is not personal, so the two counts add up to the rows of the table.
    int shared = 0;
    int disabled = 0;
    int neverSeen = 0;
    qsizetype settingsRows = 0;
    int draftTemplates = 0;
    int archivedTemplates = 0;
};

DemoCompanyAdminShape demoCompanyAdminShapeOf(const localbackend::LocalBackend &backend)
{
    DemoCompanyAdminShape shape;
    for (const Json &row : backend.rows(QStringLiteral("company_devices"))) {
        const bool personal
            = platform::json::stringAt(row, "device_mode") == QLatin1String("personal");
        shape.personal += personal ? 1 : 0;
        shape.shared += personal ? 0 : 1;
        // A row with no active value counts as enabled, and one with no last_seen_at counts as
        // never seen.
        shape.disabled += row.value("active", true) ? 0 : 1;
        shape.neverSeen += row.value("last_seen_at", Json()).is_null() ? 1 : 0;
    }
    shape.settingsRows = backend.rows(QStringLiteral("compliance_dashboard_settings")).size();
    for (const Json &row : backend.rows(QStringLiteral("company_checklist_templates"))) {
        const QString status = platform::json::stringAt(row, "status");
        shape.draftTemplates += status == QLatin1String("draft") ? 1 : 0;
        shape.archivedTemplates += status == QLatin1String("archived") ? 1 : 0;
    }
    return shape;
}

TEST(DemoCompanyAdminSeed, LaysEachDeviceCaseTheSettingsAndTwoTemplatesOnceWhateverTheDay)
{
    localbackend::DemoBackend::setPasswordHashIterations(1000);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Filled inside the block and compared after it, once the first demo has been destroyed.
    DemoCompanyAdminShape first;
    {
        const auto demo = localbackend::DemoBackend::start(dir.path(), QDate(2026, 12, 16));
        first = demoCompanyAdminShapeOf(demo->backend());
        EXPECT_EQ(first.personal, 1);
        EXPECT_EQ(first.shared, 3);
        EXPECT_EQ(first.disabled, 1);
        EXPECT_EQ(first.neverSeen, 1);
        EXPECT_EQ(first.settingsRows, 1);
        EXPECT_EQ(first.draftTemplates, 1);
        EXPECT_EQ(first.archivedTemplates, 1);
    }
    const auto later = localbackend::DemoBackend::start(dir.path(), QDate(2026, 12, 17));
    const DemoCompanyAdminShape again = demoCompanyAdminShapeOf(later->backend());
    // The sum is the number of devices, 1 + 3 = 4 at the first start.
    EXPECT_EQ(again.shared + again.personal, first.shared + first.personal)
        << "a later start adds none";
    EXPECT_EQ(again.settingsRows, 1);
    EXPECT_EQ(again.draftTemplates, 1);
    // The setting belongs to the class and not to one demo, so it is put back for tests that run
    // later in the process.
    localbackend::DemoBackend::setPasswordHashIterations(std::nullopt);
}

} // namespace demo_company_admin_seed_test
