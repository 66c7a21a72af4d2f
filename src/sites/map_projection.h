#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include "sites/geo_coordinate.h"
#include "sites/plimsorra_map_tiles.h"

// Where the map looks: the position at the middle of the view and the zoom level.
struct MapCamera
{
    GeoCoordinate centre;
    double zoom = 17;

    bool operator==(const MapCamera &) const = default;
};

// One tile of the view: which tile to fetch and where it lands, in view pixels (already scaled
// when the map zoom is beyond the layer's native zoom).
struct MapTileSlot
{
    TileAddress address;
    QRectF target;
};

// The Web-Mercator sums behind every boundary map: position to pixel and back, the tiles a view
// needs, the circle ring, and how a pointer movement moves a centre or a vertex. Pure.
namespace MapProjection {

inline constexpr double minZoom = 3;
inline constexpr double maxZoom = 20;
inline constexpr double tileSize = 256;
// Web Mercator stops short of the poles.
inline constexpr double maxLatitude = 85.05112878;

// The zoom clamped to 3..20.
double clampZoom(double zoom);
// The zoom after one button press or wheel notch, clamped.
double zoomBy(double zoom, double step);

// The position in pixels of the whole world at the zoom (256 · 2^zoom wide), origin top left.
QPointF worldPixel(const GeoCoordinate &position, double zoom);
GeoCoordinate fromWorldPixel(const QPointF &pixel, double zoom);

// The position's pixel in a view of the size, and back.
QPointF toView(const MapCamera &camera, const QSizeF &view, const GeoCoordinate &position);
GeoCoordinate fromView(const MapCamera &camera, const QSizeF &view, const QPointF &pixel);

// The camera after the view's content moved by the pixel offset (a pan: content follows the
// pointer, so the centre moves the other way).
MapCamera panned(const MapCamera &camera, const QPointF &contentOffset);

// The tiles covering the view, row by row; columns wrap round the world, rows off the world
// are left out.
QList<MapTileSlot> visibleTiles(const MapCamera &camera, const QSizeF &view,
                                const TileLayerSettings &layer);

// The circle as a closed ring of 65 points (the first and the last are the same).
QList<GeoCoordinate> circleRing(const GeoCoordinate &centre, double radiusMetres);

// Metres per pixel at the latitude and zoom.
double groundResolution(double latitude, double zoom);
// A centre marker dragged by the pointer movement (dy positive downwards): the same ground
// distance as the pointer, latitude clamped to -90..90 and longitude to -180..180.
GeoCoordinate draggedCentre(const GeoCoordinate &centre, const QPointF &movement, double zoom);
// A polygon vertex moved by the pointer movement: 360 / (256 · 2^zoom) degrees per pixel on both
// axes, not clamped.
GeoCoordinate nudgedVertex(const GeoCoordinate &vertex, const QPointF &movement, double zoom);

// The length of a round scale bar no longer than maxPixels at the latitude and zoom, in metres,
// and its width in pixels.
struct ScaleBar
{
    double metres = 0;
    double pixels = 0;
};
ScaleBar scaleBar(double latitude, double zoom, double maxPixels);

} // namespace MapProjection
