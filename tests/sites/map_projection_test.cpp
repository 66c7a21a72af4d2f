/*
 * Checks the map arithmetic against values worked out in the tests themselves. A position becomes
 * a pixel on a square world map whose size doubles with each zoom step, and a camera then places
 * the middle of a view on that map. Pixel y grows downwards while latitude grows north, which
 * explains the minus signs. Dragging a centre and nudging a vertex use different scales and treat
 * the edges of the globe differently.
 */
#include "sites/map_projection.h"

#include <QSet>
#include <cmath>
#include <gtest/gtest.h>

#include "sites/polygon_geometry.h"

namespace map_projection_test {

// Metres between two nearby positions on the sphere the ring is drawn on.
double projectionTestMetresBetween(const GeoCoordinate &a, const GeoCoordinate &b)
{
    const double metresPerDegree = 111194.92664455873;
    const double dLat = (b.latitude - a.latitude) * metresPerDegree;
    // A degree of longitude shrinks with the cosine of the latitude, taken here midway between the
    // two; treating the patch as flat holds only for short distances.
    const double dLng = (b.longitude - a.longitude) * metresPerDegree
        * std::cos((a.latitude + b.latitude) / 2 * M_PI / 180);
    return std::hypot(dLat, dLng);
}

TEST(MapProjection, PositionsAndPixelsConvertBothWaysAtEveryZoomAndLatitude)
{
    struct Case
    {
        double zoom;
        double latitude;
        double yFraction; // of the world's height, from the top
    };
    const Case cases[] = {
        {3, 0, 0.5},  {3, 50, 0.33914477462121845},  {3, 70, 0.2238000985446199},
        {17, 0, 0.5}, {17, 50, 0.33914477462121845}, {17, 70, 0.2238000985446199},
        {20, 0, 0.5}, {20, 50, 0.33914477462121845}, {20, 70, 0.2238000985446199},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " latitude " << c.latitude);
        const double world = 256 * std::pow(2.0, c.zoom);
        const GeoCoordinate position{c.latitude, -1.091};
        const QPointF pixel = MapProjection::worldPixel(position, c.zoom);
        EXPECT_NEAR(pixel.y(), c.yFraction * world, 1e-6 * world);
        // Longitude is counted from the 180th meridian at the left edge: -1.091 + 180 = 178.909
        // degrees of 360.
        EXPECT_NEAR(pixel.x(), (178.909 / 360) * world, 1e-9 * world);
        const GeoCoordinate back = MapProjection::fromWorldPixel(pixel, c.zoom);
        EXPECT_NEAR(back.latitude, c.latitude, 1e-9);
        EXPECT_NEAR(back.longitude, -1.091, 1e-9);

        // In a view: the camera's centre is the middle, and 100 pixels right and down lands
        // back on the pixel it came from.
        const MapCamera camera{position, c.zoom};
        const QSizeF view(800, 600);
        const QPointF middle = MapProjection::toView(camera, view, position);
        EXPECT_NEAR(middle.x(), 400, 1e-6);
        EXPECT_NEAR(middle.y(), 300, 1e-6);
        const GeoCoordinate offset = MapProjection::fromView(camera, view, {500, 400});
        const QPointF again = MapProjection::toView(camera, view, offset);
        EXPECT_NEAR(again.x(), 500, 1e-5);
        EXPECT_NEAR(again.y(), 400, 1e-5);
        EXPECT_LT(offset.latitude, c.latitude);
        EXPECT_GT(offset.longitude, -1.091);
    }
}

TEST(MapProjection, AFullHdViewNeedsTheTilesThatCoverIt)
{
    const TileLayerSettings layer = PlimsorraMapTiles::satellite();
    const QSizeF view(1920, 1080);
    struct Case
    {
        const char *name;
        MapCamera camera;
        int count;
        int columns;
        double span;
        int tileZoom;
    };
    // A camera whose view starts on a tile corner needs 8 by 5 tiles; one centred on a corner
    // 8 by 6; beyond zoom 19 the zoom-19 tiles are drawn twice the size.
    const double corner17 = 256 * 65536.0;
    // Around a corner, 960 / 256 = 3.75 needs 4 columns on each side and 540 / 256 = 2.1 needs 3
    // rows, hence 48 tiles. The aligned camera sits half a view from a corner 512 tiles further
    // north: 1920 / 256 = 7.5 gives 8 columns and 1080 / 256 = 4.2 gives 5 rows. At zoom 20 the
    // tiles span 512 pixels, so 2 on each side are enough both ways, 16 in all.
    const Case cases[] = {
        {"centred on a corner", {{0, 0}, 17}, 48, 8, 256, 17},
        {"aligned to a corner",
         {MapProjection::fromWorldPixel({corner17 + 960, corner17 + 540 - 512 * 256}, 17), 17},
         40,
         8,
         256,
         17},
        {"zoom 20 scaled", {{0, 0}, 20}, 16, 4, 512, 19},
        {"zoom 3 whole world rows", {{0, 0}, 3}, 48, 8, 256, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<MapTileSlot> tiles = MapProjection::visibleTiles(c.camera, view, layer);
        EXPECT_EQ(tiles.size(), c.count);
        QSet<int> columns;
        QRectF covered;
        for (const MapTileSlot &tile : tiles) {
            EXPECT_EQ(tile.address.zoom, c.tileZoom);
            EXPECT_DOUBLE_EQ(tile.target.width(), c.span);
            columns.insert(tile.address.column);
            covered = covered.united(tile.target);
        }
        EXPECT_EQ(columns.size(), c.columns);
        // The union is a bounding rectangle and would not reveal a hole; the count above does
        // that.
        EXPECT_TRUE(covered.contains(QRectF(QPointF(0, 0), view)));
    }
}

TEST(MapProjection, TilesWrapRoundTheWorldAndStopAtItsTopAndBottom)
{
    const TileLayerSettings layer = PlimsorraMapTiles::satellite();
    // At zoom 3 the world is 2048 pixels wide and this centre lies within a pixel of its right
    // edge, so columns run from 4 to 7 and on through 0 to 3. It is also only about 63 pixels
    // below the top, while half the view is 540, so rows above the world must be left out.
    const QList<MapTileSlot> tiles
        = MapProjection::visibleTiles({{84, 179.9}, 3}, QSizeF(1920, 1080), layer);
    QSet<int> columns;
    for (const MapTileSlot &tile : tiles) {
        EXPECT_GE(tile.address.row, 0);
        EXPECT_LT(tile.address.column, 8);
        EXPECT_GE(tile.address.column, 0);
        columns.insert(tile.address.column);
    }
    EXPECT_TRUE(columns.contains(0));
    EXPECT_TRUE(columns.contains(7));
}

TEST(MapProjection, TheRingHasSixtyFivePointsAndClosesOnItself)
{
    struct Case
    {
        double latitude;
        double radius;
    };
    const Case cases[] = {{0, 150}, {50.798, 250}, {70, 25}, {53.8, 5000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.latitude);
        const GeoCoordinate centre{c.latitude, -1.091};
        const QList<GeoCoordinate> ring = MapProjection::circleRing(centre, c.radius);
        // 64 equal steps of 5.625 degrees plus the repeated first point; the check is fatal
        // because the indexing below relies on the size.
        ASSERT_EQ(ring.size(), 65);
        EXPECT_EQ(ring.first(), ring.last());
        // k = 0 lies due east, k = 16 due north.
        EXPECT_DOUBLE_EQ(ring.at(0).latitude, c.latitude);
        EXPECT_NEAR(ring.at(16).latitude - c.latitude, c.radius / 111194.92664455873, 1e-12);
        EXPECT_NEAR(ring.at(16).longitude, -1.091, 1e-12);
        for (const GeoCoordinate &point : ring)
            EXPECT_NEAR(projectionTestMetresBetween(centre, point), c.radius, c.radius * 0.01);
    }
}

TEST(MapProjection, ADraggedCentreMovesTheGroundDistanceOfThePointer)
{
    struct Case
    {
        double latitude;
        double zoom;
        QPointF movement;
    };
    const Case cases[]
        = {{0, 17, {10, 0}}, {50, 17, {0, -20}}, {70, 20, {15, 15}}, {50, 3, {-4, 3}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.latitude << " at " << c.zoom);
        const GeoCoordinate start{c.latitude, -1.091};
        const GeoCoordinate moved = MapProjection::draggedCentre(start, c.movement, c.zoom);
        // At the equator and zoom 17 this is about 1.194 m a pixel, so the first case's 10 pixels
        // are 11.94 m, or about 0.000107 degrees.
        const double metresPerPixel
            = 156543.03392 * std::cos(c.latitude * M_PI / 180) / std::pow(2.0, c.zoom);
        EXPECT_NEAR(moved.latitude, c.latitude - c.movement.y() * metresPerPixel / 111320, 1e-12);
        // The cosine in the scale cancels the one in the divisor, so a pixel is worth the same
        // degrees of longitude at every latitude.
        EXPECT_NEAR(
            moved.longitude,
            -1.091 + c.movement.x() * metresPerPixel / (111320 * std::cos(c.latitude * M_PI / 180)),
            1e-12);
        // Dragging right moves east, dragging down moves south.
        if (c.movement.x() > 0) {
            EXPECT_GT(moved.longitude, start.longitude);
        }
        if (c.movement.y() > 0) {
            EXPECT_LT(moved.latitude, start.latitude);
        }
    }
}

TEST(MapProjection, ADraggedCentreStaysOnTheGlobeWhileANudgedVertexIsNotClamped)
{
    // Right and up by a million pixels: so close to the pole a pixel is worth only about 0.034 m,
    // but that still adds 0.3 degrees of latitude and passes 90. Longitude stops at 180 and does
    // not wrap.
    const GeoCoordinate clamped = MapProjection::draggedCentre({89.9999, 179.9999}, {1e6, -1e6}, 3);
    EXPECT_DOUBLE_EQ(clamped.latitude, 90);
    EXPECT_DOUBLE_EQ(clamped.longitude, 180);
    const GeoCoordinate low = MapProjection::draggedCentre({-89.9999, -179.9999}, {-1e6, 1e6}, 3);
    EXPECT_DOUBLE_EQ(low.latitude, -90);
    EXPECT_DOUBLE_EQ(low.longitude, -180);

    // 360 / (256 · 2^z) degrees a pixel on both axes.
    struct Case
    {
        double zoom;
        QPointF movement;
    };
    // At zoom 3 a pixel is 360 / 2048 degrees, so 256 left and 512 down turn (50, -1) into (-40,
    // -46). No cosine is involved, unlike the dragged centre.
    const Case cases[] = {{17, {1, 1}}, {3, {-256, 512}}, {20, {1000, -3}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.zoom);
        const double step = 360 / (256 * std::pow(2.0, c.zoom));
        const GeoCoordinate moved = MapProjection::nudgedVertex({50, -1}, c.movement, c.zoom);
        EXPECT_DOUBLE_EQ(moved.latitude, 50 - c.movement.y() * step);
        EXPECT_DOUBLE_EQ(moved.longitude, -1 + c.movement.x() * step);
    }
    // 2048 pixels is the whole world at zoom 3, so both values grow by 360 degrees. Nudging lets
    // that through, and validatePolygon is what refuses it.
    const GeoCoordinate outside = MapProjection::nudgedVertex({89, 179}, {256 * 8, -256 * 8}, 3);
    EXPECT_GT(outside.latitude, 90);
    EXPECT_GT(outside.longitude, 180);
    EXPECT_EQ(PolygonGeometry::validatePolygon({outside, {50, -1}, {50.001, -1.001}}).message,
              PolygonValidationResult::invalidCoordinates.message);
}

TEST(MapProjection, ZoomStepsStayWithinThreeToTwenty)
{
    struct Case
    {
        double zoom;
        double step;
        double expected;
    };
    // The limit applies after the step: 19.5 + 1 = 20.5 becomes 20.
    const Case cases[] = {{20, 1, 20}, {3, -1, 3}, {17, 1, 18}, {17, -1, 16}, {19.5, 1, 20}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << " + " << c.step);
        EXPECT_DOUBLE_EQ(MapProjection::zoomBy(c.zoom, c.step), c.expected);
    }
    EXPECT_DOUBLE_EQ(MapProjection::clampZoom(0), 3);
    EXPECT_DOUBLE_EQ(MapProjection::clampZoom(25), 20);
}

TEST(MapProjection, AScaleBarIsARoundLengthThatFits)
{
    const MapProjection::ScaleBar bar = MapProjection::scaleBar(50, 17, 120);
    EXPECT_LE(bar.pixels, 120);
    // Neighbouring lengths of 1, 2 or 5 times a power of ten differ by a factor of 2.5 at most, so
    // the longest that fits in 120 pixels is longer than 48.
    EXPECT_GT(bar.pixels, 40);
    const double digits = bar.metres / std::pow(10.0, std::floor(std::log10(bar.metres)));
    EXPECT_TRUE(digits == 1 || digits == 2 || digits == 5) << bar.metres;
}

TEST(MapProjection, PanningMovesTheCentreAgainstThePointer)
{
    const MapCamera camera{{50, -1}, 17};
    const MapCamera moved = MapProjection::panned(camera, {100, 50});
    EXPECT_LT(moved.centre.longitude, -1);
    EXPECT_GT(moved.centre.latitude, 50);
    // The old centre moves from the middle (200, 200) by exactly the pan, to (300, 250), so the
    // ground stays under the pointer.
    const QPointF where = MapProjection::toView(moved, QSizeF(400, 400), camera.centre);
    EXPECT_NEAR(where.x(), 300, 1e-6);
    EXPECT_NEAR(where.y(), 250, 1e-6);
}

} // namespace map_projection_test
