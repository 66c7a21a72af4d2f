/*
 * Converts between positions, world pixels and view pixels for a Web-Mercator map. World pixels
 * are the common ground: view conversion, panning and tile selection all project the camera's
 * centre at its zoom and work by offsets from it. Pixel y grows southwards and latitude
 * northwards, hence the minus signs on vertical movements. Rings, drags and the scale bar work in
 * ground metres instead, where a degree of longitude shrinks with the cosine of the latitude.
 */
#include "sites/map_projection.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

namespace map_projection_detail {

// One degree of arc on the sphere of GeofenceMath::earthRadiusMetres (6371000 · π / 180), so a
// drawn ring agrees with the distance test.
constexpr double kMetresPerDegree = 111194.92664455873;
// Metres per pixel on the equator at zoom 0, with the world 256 pixels wide.
constexpr double kEquatorResolution = 156543.03392;
constexpr double kDragMetresPerDegree = 111320;

double worldSize(double zoom)
{
    return MapProjection::tileSize * std::pow(2.0, zoom);
}

} // namespace map_projection_detail

namespace mpd = map_projection_detail;

double MapProjection::clampZoom(double zoom)
{
    // std::clamp would hand NaN back, since its comparisons with NaN are false.
    if (std::isnan(zoom))
        return minZoom;
    return std::clamp(zoom, minZoom, maxZoom);
}

double MapProjection::zoomBy(double zoom, double step)
{
    return clampZoom(zoom + step);
}

QPointF MapProjection::worldPixel(const GeoCoordinate &position, double zoom)
{
    const double size = mpd::worldSize(zoom);
    // At a pole sinLat would be ±1 and the logarithm below infinite. The limit is the latitude at
    // which the projected world is square, so y stays within 0..size.
    const double latitude = std::clamp(position.latitude, -maxLatitude, maxLatitude);
    const double sinLat = std::sin(qDegreesToRadians(latitude));
    const double x = (position.longitude + 180.0) / 360.0 * size;
    // Latitude 0, longitude 0 at zoom 0 gives the middle of the world, (128, 128).
    const double y = (0.5 - std::log((1 + sinLat) / (1 - sinLat)) / (4 * M_PI)) * size;
    return {x, y};
}

GeoCoordinate MapProjection::fromWorldPixel(const QPointF &pixel, double zoom)
{
    const double size = mpd::worldSize(zoom);
    const double longitude = pixel.x() / size * 360.0 - 180.0;
    // Undoes the projection of y: the top edge, y = 0, gives n = π and a latitude of about 85.05.
    const double n = M_PI - 2.0 * M_PI * pixel.y() / size;
    const double latitude = qRadiansToDegrees(std::atan(std::sinh(n)));
    return {latitude, longitude};
}

QPointF MapProjection::toView(const MapCamera &camera, const QSizeF &view,
                              const GeoCoordinate &position)
{
    const QPointF centre = worldPixel(camera.centre, camera.zoom);
    const QPointF point = worldPixel(position, camera.zoom);
    return point - centre + QPointF(view.width() / 2, view.height() / 2);
}

GeoCoordinate MapProjection::fromView(const MapCamera &camera, const QSizeF &view,
                                      const QPointF &pixel)
{
    const QPointF centre = worldPixel(camera.centre, camera.zoom);
    return fromWorldPixel(centre + pixel - QPointF(view.width() / 2, view.height() / 2),
                          camera.zoom);
}

MapCamera MapProjection::panned(const MapCamera &camera, const QPointF &contentOffset)
{
    const double size = mpd::worldSize(camera.zoom);
    QPointF centre = worldPixel(camera.centre, camera.zoom) - contentOffset;
    // Stops the centre at the world's top and bottom edges; x is left free because longitude wraps
    // below.
    centre.setY(std::clamp(centre.y(), 0.0, size));
    // The longitude may lie outside the range here: x = 300 at zoom 0 gives 241.875, which the
    // wrap turns into -118.125.
    GeoCoordinate moved = fromWorldPixel(centre, camera.zoom);
    // Round the world, not off its edge.
    moved.longitude = std::fmod(moved.longitude + 540.0, 360.0) - 180.0;
    return {moved, camera.zoom};
}

QList<MapTileSlot> MapProjection::visibleTiles(const MapCamera &camera, const QSizeF &view,
                                               const TileLayerSettings &layer)
{
    QList<MapTileSlot> tiles;
    const int tileZoom = PlimsorraMapTiles::tileZoomFor(layer, camera.zoom);
    // Makes up the difference between the camera's zoom and the tiles': camera zoom 19 with tiles
    // of zoom 18 gives 2, so a 256-pixel tile covers 512 view pixels.
    const double scale = std::pow(2.0, camera.zoom - tileZoom);
    const double span = layer.tileSize * scale; // one tile, in view pixels
    if (span <= 0 || view.isEmpty())
        return tiles;
    const QPointF centre = worldPixel(camera.centre, camera.zoom);
    const QPointF topLeft = centre - QPointF(view.width() / 2, view.height() / 2);
    const int firstColumn = int(std::floor(topLeft.x() / span));
    // Ceiling less one leaves out a tile that merely touches the right edge: with a span of 256
    // and an edge at 768 the last column is 2, not 3.
    const int lastColumn = int(std::ceil((topLeft.x() + view.width()) / span)) - 1;
    const int firstRow = int(std::floor(topLeft.y() / span));
    const int lastRow = int(std::ceil((topLeft.y() + view.height()) / span)) - 1;
    const int count = 1 << tileZoom;
    for (int row = std::max(firstRow, 0); row <= std::min(lastRow, count - 1); ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            // The remainder keeps the sign of the column in C++, hence the second step: column -1
            // of 8 gives -1, then 7.
            const int wrapped = ((column % count) + count) % count;
            // Uses the unwrapped column, so a tile repeated across the date line lands in its own
            // place in the view.
            const QRectF target(column * span - topLeft.x(), row * span - topLeft.y(), span, span);
            tiles.append({TileAddress{tileZoom, row, wrapped}, target});
        }
    }
    return tiles;
}

QList<GeoCoordinate> MapProjection::circleRing(const GeoCoordinate &centre, double radiusMetres)
{
    QList<GeoCoordinate> ring;
    ring.reserve(65);
    // Widens the longitude offsets to keep the ring round on the ground: at latitude 60 the cosine
    // is 0.5, so they double.
    const double cosLat = std::cos(qDegreesToRadians(centre.latitude));
    for (int k = 0; k <= 64; ++k) {
        const double a = 2 * M_PI * k / 64;
        ring.append(
            {centre.latitude + std::sin(a) * radiusMetres / mpd::kMetresPerDegree,
             centre.longitude + std::cos(a) * radiusMetres / (mpd::kMetresPerDegree * cosLat)});
    }
    // Exactly closed, whatever the rounding of sin and cos at 2π.
    ring.last() = ring.first();
    return ring;
}

double MapProjection::groundResolution(double latitude, double zoom)
{
    return mpd::kEquatorResolution * std::cos(qDegreesToRadians(latitude)) / std::pow(2.0, zoom);
}

GeoCoordinate MapProjection::draggedCentre(const GeoCoordinate &centre, const QPointF &movement,
                                           double zoom)
{
    const double cosLat = std::cos(qDegreesToRadians(centre.latitude));
    const double m = groundResolution(centre.latitude, zoom);
    // Pixels become metres at the old centre's latitude, then degrees. Dragging down gives a
    // positive y and so a smaller latitude.
    const double latitude = centre.latitude - movement.y() * m / mpd::kDragMetresPerDegree;
    const double longitude
        = centre.longitude + movement.x() * m / (mpd::kDragMetresPerDegree * cosLat);
    return {std::clamp(latitude, -90.0, 90.0), std::clamp(longitude, -180.0, 180.0)};
}

GeoCoordinate MapProjection::nudgedVertex(const GeoCoordinate &vertex, const QPointF &movement,
                                          double zoom)
{
    const double degrees = 360.0 / (256.0 * std::pow(2.0, zoom));
    return {vertex.latitude - movement.y() * degrees, vertex.longitude + movement.x() * degrees};
}

MapProjection::ScaleBar MapProjection::scaleBar(double latitude, double zoom, double maxPixels)
{
    const double resolution = groundResolution(latitude, zoom);
    // Written so that NaN is refused too; the empty bar also keeps zero out of the logarithm and
    // the division below.
    if (!(resolution > 0) || !(maxPixels > 0))
        return {};
    const double most = resolution * maxPixels;
    const double magnitude = std::pow(10.0, std::floor(std::log10(most)));
    // Stands when no step fits, which can happen if rounding in the logarithm leaves the magnitude
    // just above the limit.
    double metres = magnitude;
    // Largest first, so the first fit is the longest bar. At 0.5 m per pixel and 120 pixels the
    // limit is 60 m and the magnitude 10; 50 fits, giving 50 m over 100 pixels.
    for (double step : {5.0, 2.0, 1.0}) {
        if (magnitude * step <= most) {
            metres = magnitude * step;
            break;
        }
    }
    return {metres, metres / resolution};
}
