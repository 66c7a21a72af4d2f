/*
 * Starts the demo twice in one folder, a day apart, and counts the job types by the cases the
 * settings page shows. demoSettingsShapeOf first gathers the clock-out zones, then walks the job
 * types and tests each zone they name against that list, and last looks for the late reason whose
 * key is other.
 */
#include "localbackend/demo_settings_seed.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "localbackend/demo_backend.h"
#include "localbackend/local_backend.h"
#include "platform/json/json.h"

namespace demo_settings_seed_test {

// What the settings page's job types and late reasons cards need to show each of their cases.
struct DemoSettingsShape
{
    int jobTypes = 0;
    int coloured = 0;
    int zoned = 0;
    int inactive = 0;
    // Starts true and can only be turned off, so it holds even with no zoned job; the zoned count
    // has to be checked beside it.
    bool zoneOfTheZonedJobExists = true;
    // Starts false, so a demo with no such reason fails.
    bool otherNeverOvertime = false;
};

DemoSettingsShape demoSettingsShapeOf(const localbackend::LocalBackend &backend)
{
    DemoSettingsShape shape;
    QStringList zoneIds;
    for (const Json &zone : backend.rows(QStringLiteral("job_clock_out_zones")))
        zoneIds.append(platform::json::stringAt(zone, "id"));
    for (const Json &row : backend.rows(QStringLiteral("shift_note_presets"))) {
        ++shape.jobTypes;
        shape.coloured += row.value("calendar_color", Json()).is_null() ? 0 : 1;
        shape.inactive += row.value("active", true) ? 0 : 1;
        const QString zone = platform::json::stringAt(row, "clock_out_zone_id");
        if (!zone.isEmpty()) {
            ++shape.zoned;
            shape.zoneOfTheZonedJobExists = shape.zoneOfTheZonedJobExists && zoneIds.contains(zone);
        }
    }
    for (const Json &row : backend.rows(QStringLiteral("late_clock_out_reasons"))) {
        // The defaults make a missing value fail: the reason must itself say that it is not
        // overtime and that it needs details.
        if (platform::json::stringAt(row, "reason_key") == QLatin1String("other"))
            shape.otherNeverOvertime
                = !row.value("counts_as_overtime", true) && row.value("requires_details", false);
    }
    return shape;
}

TEST(DemoSettingsSeed, LaysAColouredAZonedAndAnInactiveJobTypeOnceBesideTheOtherReason)
{
    localbackend::DemoBackend::setPasswordHashIterations(1000);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DemoSettingsShape first;
    {
        const auto demo = localbackend::DemoBackend::start(dir.path(), QDate(2026, 12, 16));
        first = demoSettingsShapeOf(demo->backend());
        EXPECT_GE(first.coloured, 1);
        EXPECT_GE(first.zoned, 1);
        EXPECT_GE(first.inactive, 1);
        EXPECT_TRUE(first.zoneOfTheZonedJobExists);
        EXPECT_TRUE(first.otherNeverOvertime);
    }
    const auto later = localbackend::DemoBackend::start(dir.path(), QDate(2026, 12, 17));
    const DemoSettingsShape again = demoSettingsShapeOf(later->backend());
    // Of the counts, only the inactive job types are compared between the two starts.
    EXPECT_EQ(again.inactive, first.inactive) << "a later start adds none of its own";
    EXPECT_TRUE(again.zoneOfTheZonedJobExists);
    localbackend::DemoBackend::setPasswordHashIterations(std::nullopt);
}

} // namespace demo_settings_seed_test
