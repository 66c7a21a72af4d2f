/*
 * Turns a map zoom and a tile address into an image request: satellite makes the layer,
 * tileZoomFor keeps the zoom within what that layer serves, and tileUrl fills in its template.
 */
#include "sites/plimsorra_map_tiles.h"

#include <algorithm>
#include <cmath>

TileLayerSettings PlimsorraMapTiles::satellite(const QString &host, const QString &bundleId)
{
    TileLayerSettings layer;
    layer.urlTemplate = QStringLiteral("https://") + host
        + QStringLiteral("/ArcGIS/rest/services/World_Imagery/MapServer/tile/{z}/{y}/{x}");
    layer.userAgent = QByteArrayLiteral("PlimSorraTileMap (") + bundleId.toUtf8() + ')';
    return layer;
}

int PlimsorraMapTiles::tileZoomFor(const TileLayerSettings &layer, double mapZoom)
{
    // Rounds to the nearest level and adds the offset before clamping: with the default layer 17.4
    // gives 17, while 20 gives 19.
    const int rounded = int(std::lround(mapZoom)) + layer.zoomOffset;
    return std::clamp(rounded, layer.minZoom, layer.maxNativeZoom);
}

QUrl PlimsorraMapTiles::tileUrl(const TileLayerSettings &layer, const TileAddress &tile)
{
    QString url = layer.urlTemplate;
    url.replace(QStringLiteral("{z}"), QString::number(tile.zoom));
    url.replace(QStringLiteral("{y}"), QString::number(tile.row));
    url.replace(QStringLiteral("{x}"), QString::number(tile.column));
    return QUrl(url);
}

GeoCoordinate PlimsorraMapTiles::centreOrDefault(std::optional<double> latitude,
                                                 std::optional<double> longitude)
{
    // Half a position counts as none: one missing coordinate gives the default centre.
    if (latitude && longitude)
        return GeoCoordinate{*latitude, *longitude};
    return defaultCentre;
}
