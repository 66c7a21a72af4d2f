/*
 * Checks how satellite tiles are addressed, which tile zoom serves a map zoom, and where the map
 * centres when no full position is known.
 */
#include "sites/plimsorra_map_tiles.h"

#include <gtest/gtest.h>

TEST(PlimsorraMapTiles, TileUrlsPutTheRowBeforeTheColumn)
{
    const TileLayerSettings layer = PlimsorraMapTiles::satellite();
    EXPECT_EQ(PlimsorraMapTiles::tileUrl(layer, {17, 43721, 65238}).toString(),
              QStringLiteral("https://server.arcgisonline.com/ArcGIS/rest/services/World_Imagery/"
                             "MapServer/tile/17/43721/65238"));
    EXPECT_EQ(layer.tileSize, 256);
    EXPECT_EQ(layer.maxZoom, 20);
    EXPECT_FALSE(layer.retinaMode);
    EXPECT_TRUE(layer.userAgent.contains("uk.co.plimsorra"));
}

TEST(PlimsorraMapTiles, ZoomBeyondNineteenUsesNineteenTilesScaledUp)
{
    const TileLayerSettings layer = PlimsorraMapTiles::satellite();
    struct Case
    {
        double mapZoom;
        int tileZoom;
    };
    // The zoom is rounded, with a half going up (12.5 gives 13), and then capped: 19.6 would round
    // to 20 but stays at 19, although the layer's maxZoom is 20.
    const Case cases[] = {{20, 19}, {19.6, 19}, {18.4, 18}, {0, 0}, {12.5, 13}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mapZoom);
        EXPECT_EQ(PlimsorraMapTiles::tileZoomFor(layer, c.mapZoom), c.tileZoom);
    }
}

TEST(PlimsorraMapTiles, CentreNeedsBothCoordinates)
{
    const GeoCoordinate fallback{50.798, -1.091};
    EXPECT_EQ(PlimsorraMapTiles::centreOrDefault(std::nullopt, std::nullopt), fallback);
    // One half alone is dropped; it is not paired with the fallback's other half.
    EXPECT_EQ(PlimsorraMapTiles::centreOrDefault(51.5, std::nullopt), fallback);
    EXPECT_EQ(PlimsorraMapTiles::centreOrDefault(std::nullopt, -0.1), fallback);
    EXPECT_EQ(PlimsorraMapTiles::centreOrDefault(51.5, -0.1), (GeoCoordinate{51.5, -0.1}));
}
