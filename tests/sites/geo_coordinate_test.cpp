/*
 * Checks how positions are read from JSON by two types that differ in strictness. GeoCoordinate
 * accepts short aliases, refuses values out of range and answers bad input with nothing, or by
 * dropping the entry from a list. GeoLocation takes the full names, does not check ranges and
 * throws when some fields hold the wrong kind of value. The first GeoLocation test pins the static
 * clock, so a capture time filled in by default can be compared exactly.
 */
#include <QHash>
#include <QSet>
#include <gtest/gtest.h>
#include <limits>

#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "sites/geo_coordinate.h"
#include "sites/geo_location.h"

namespace {

Json j(const char *text)
{
    return Json::parse(text);
}

TEST(GeoCoordinate, ReadsAliasesAndChecksRanges)
{
    struct Case
    {
        const char *name;
        const char *json;
        // Empty means the whole read is refused: a latitude without a longitude gives no partial
        // coordinate.
        std::optional<GeoCoordinate> expected;
    };
    const Case cases[] = {
        {"short aliases, text and number", R"({"lat": "51.5", "lng": -0.12})",
         GeoCoordinate{51.5, -0.12}},
        {"null full name falls to the alias; lon", R"({"latitude": null, "lat": 10, "lon": 20})",
         GeoCoordinate{10, 20}},
        {"full names win over aliases", R"({"latitude": 1, "lat": 2, "longitude": 3, "lng": 4})",
         GeoCoordinate{1, 3}},
        {"bounds included", R"({"latitude": 90, "longitude": -180})", GeoCoordinate{90, -180}},
        {"just past the pole", R"({"latitude": 90.0001, "longitude": 0})", std::nullopt},
        {"longitude past the antimeridian", R"({"latitude": 0, "longitude": 180.5})", std::nullopt},
        {"text that is no number", R"({"latitude": "north", "longitude": 0})", std::nullopt},
        {"the text NaN", R"({"latitude": "NaN", "longitude": 0})", std::nullopt},
        {"a boolean", R"({"latitude": true, "longitude": 0})", std::nullopt},
        {"no longitude", R"({"latitude": 1})", std::nullopt},
        {"not an object", R"([51.5, -0.12])", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GeoCoordinate::fromJson(j(c.json)), c.expected);
    }
}

TEST(GeoCoordinate, ListsDropWhatDoesNotReadAndRoundTrip)
{
    // Null, a number and even a single well-formed coordinate object are not arrays, so each gives
    // an empty list and no error.
    EXPECT_TRUE(GeoCoordinate::listFromJson(Json()).isEmpty());
    EXPECT_TRUE(GeoCoordinate::listFromJson(j("3")).isEmpty());
    EXPECT_TRUE(GeoCoordinate::listFromJson(j(R"({"latitude": 1, "longitude": 2})")).isEmpty());
    // One survivor of three: the second entry is text and the third lacks a longitude, and neither
    // costs the list its good neighbour.
    EXPECT_EQ(GeoCoordinate::listFromJson(
                  j(R"([{"latitude": 1, "longitude": 2}, "3,4", {"latitude": 5}])")),
              (QList<GeoCoordinate>{{1, 2}}));

    const QList<GeoCoordinate> polygon{{51.5, -0.12}, {-33.9, 151.2}, {0, 0}};
    EXPECT_EQ(GeoCoordinate::listToJson(polygon).dump(),
              R"([{"latitude":51.5,"longitude":-0.12},{"latitude":-33.9,"longitude":151.2},)"
              R"({"latitude":0.0,"longitude":0.0}])");
    EXPECT_EQ(GeoCoordinate::listFromJson(GeoCoordinate::listToJson(polygon)), polygon);
    EXPECT_EQ(GeoCoordinate::listToJson({}), Json::array());
}

TEST(GeoCoordinate, EqualityAndHashCompareReals)
{
    EXPECT_EQ((GeoCoordinate{1.0, 2.0}), (GeoCoordinate{1.0, 2.0}));
    EXPECT_EQ(qHash(GeoCoordinate{1.0, 2.0}), qHash(GeoCoordinate{1.0, 2.0}));
    EXPECT_NE((GeoCoordinate{1.0, 2.0}), (GeoCoordinate{2.0, 1.0}));
    // The two zeros compare equal although their bits differ, so the hash must treat them alike
    // too; hashing the raw bits would break QSet lookups.
    EXPECT_EQ((GeoCoordinate{0.0, 1.0}), (GeoCoordinate{-0.0, 1.0}));
    EXPECT_EQ(qHash(GeoCoordinate{0.0, 1.0}), qHash(GeoCoordinate{-0.0, 1.0}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE((GeoCoordinate{nan, 1.0}), (GeoCoordinate{nan, 1.0}));
    // Four entries collapse to two: the repeated (1, 2), and the pair that differs only in the
    // sign of zero.
    const QSet<GeoCoordinate> set{{1, 2}, {1, 2}, {-0.0, 0}, {0, 0}};
    EXPECT_EQ(set.size(), 2);
}

TEST(GeoLocation, ReadsAMeasuredPosition)
{
    // Two minutes before the time in the full reading below, so a read that took the clock instead
    // of the text would show up.
    const platform::DateTime now = platform::DateTime::utc(2026, 3, 5, 6, 58);
    platform::Clock::setFixedNow(now);

    const std::optional<GeoLocation> full = GeoLocation::fromMap(
        j(R"({"latitude": 51.5, "longitude": "-1.25", "accuracyMetres": 12.5,)"
          R"( "capturedAt": "2026-03-05T07:00:00Z", "source": "gps"})"));
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->latitude, 51.5);
    EXPECT_EQ(full->longitude, -1.25);
    EXPECT_EQ(full->accuracyMetres, 12.5);
    EXPECT_EQ(full->capturedAt, platform::DateTime::utc(2026, 3, 5, 7).toLocal());
    EXPECT_EQ(full->source, "gps");

    // Both values lie outside the ranges GeoCoordinate enforces, yet the read succeeds. With
    // nothing else given, accuracy falls back to 0, the capture time to the pinned clock and the
    // source to empty.
    const std::optional<GeoLocation> bare
        = GeoLocation::fromMap(j(R"({"latitude": "91", "longitude": "200"})"));
    ASSERT_TRUE(bare.has_value()) << "no range check";
    EXPECT_EQ(bare->accuracyMetres, 0);
    EXPECT_EQ(bare->capturedAt, now.toLocal());
    EXPECT_FALSE(bare->source.has_value());

    EXPECT_EQ(
        GeoLocation::fromMap(j(R"({"latitude": 1, "longitude": 2, "accuracyMetres": "about ten"})"))
            ->accuracyMetres,
        0);
    // Text that is no time is treated as if it were absent, unlike the wrong kind of value in the
    // next test.
    EXPECT_EQ(GeoLocation::fromMap(j(R"({"latitude": 1, "longitude": 2, "capturedAt": "soon"})"))
                  ->capturedAt,
              now.toLocal());
    EXPECT_FALSE(GeoLocation::fromMap(j(R"({"lat": 51.5, "lng": -0.12})")).has_value());
    EXPECT_FALSE(GeoLocation::fromMap(j(R"("51.5,-0.12")")).has_value());
}

TEST(GeoLocation, ACaptureTimeOrSourceOfAnotherKindFailsTheRead)
{
    EXPECT_THROW(GeoLocation::fromMap(j(R"({"latitude": 1, "longitude": 2, "capturedAt": 5})")),
                 platform::TypeError);
    EXPECT_THROW(GeoLocation::fromMap(j(R"({"latitude": 1, "longitude": 2, "source": ["gps"]})")),
                 platform::TypeError);
}

} // namespace
