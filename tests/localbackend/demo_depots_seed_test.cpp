/*
 * Starts the demo in a temporary folder, sorts its depots into the cases they show, and checks how
 * many fall in each. A depot's boundary comes from its own row and from the verification zones
 * that point to it, so both tables are read together. A second start a day later must leave the
 * zone, custom shape and inactive counts as they were.
 */
#include "localbackend/demo_depots_seed.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

#include "localbackend/demo_backend.h"
#include "localbackend/local_backend.h"
#include "platform/json/json.h"

namespace demo_depots_seed_test {

// What the depots page and the diagnostics need to show each of their cases in the demo.
struct DemoDepotsShape
{
    int inactive = 0;
    int withZones = 0;
    int validCircleWithoutZones = 0;
    int customShapes = 0;
    qsizetype zones = 0;
};

DemoDepotsShape demoDepotsShapeOf(const localbackend::LocalBackend &backend)
{
    DemoDepotsShape shape;
    // Read once, as each depot below searches the whole list.
    const QList<Json> zones = backend.rows(QStringLiteral("depot_verification_zones"));
    shape.zones = zones.size();
    for (const Json &row : backend.rows(QStringLiteral("depots"))) {
        const QString id = platform::json::stringAt(row, "id");
        const bool zoned = std::any_of(zones.cbegin(), zones.cend(), [&](const Json &zone) {
            return platform::json::stringAt(zone, "depot_id") == id;
        });
        const bool polygon
            = platform::json::stringAt(row, "geofence_type") == QLatin1String("polygon");
        // A stored position away from 0, 0 is what makes a stored circle usable.
        const bool placed = row.value("latitude", 0.0) != 0.0 && row.value("longitude", 0.0) != 0.0;
        // The cases can overlap: one depot may be both inactive and zoned.
        shape.inactive += row.value("is_active", true) ? 0 : 1;
        shape.withZones += zoned ? 1 : 0;
        // Zones or a polygon rule the circle out. A row with no radius takes 150 and so passes; a
        // stored 0 does not.
        if (!zoned && !polygon && placed && row.value("geofence_radius_metres", 150.0) > 0)
            ++shape.validCircleWithoutZones;
        // Fewer than three points enclose no area.
        if (polygon && row.value("geofence_polygon", Json::array()).size() >= 3)
            ++shape.customShapes;
    }
    return shape;
}

TEST(DemoDepotsSeed, LaysEveryDepotCaseOnceWhateverTheDay)
{
    localbackend::DemoBackend::setPasswordHashIterations(1000);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DemoDepotsShape first;
    {
        const auto demo = localbackend::DemoBackend::start(dir.path(), QDate(2026, 12, 16));
        first = demoDepotsShapeOf(demo->backend());
        EXPECT_EQ(first.inactive, 1);
        EXPECT_EQ(first.withZones, 1);
        EXPECT_GE(first.validCircleWithoutZones, 1);
        EXPECT_EQ(first.customShapes, 1);
        // With withZones at 1, no second depot has any of the three.
        EXPECT_EQ(first.zones, 3);
    }
    const auto later = localbackend::DemoBackend::start(dir.path(), QDate(2026, 12, 17));
    const DemoDepotsShape again = demoDepotsShapeOf(later->backend());
    EXPECT_EQ(again.zones, first.zones) << "a later start adds none";
    EXPECT_EQ(again.customShapes, first.customShapes);
    EXPECT_EQ(again.inactive, first.inactive);
    localbackend::DemoBackend::setPasswordHashIterations(std::nullopt);
}

} // namespace demo_depots_seed_test
