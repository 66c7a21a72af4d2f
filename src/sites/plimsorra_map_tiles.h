#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

#include "sites/geo_coordinate.h"

// The one satellite tile layer every depot and zone map draws, as the map view asks for it.
struct TileLayerSettings
{
    QString urlTemplate;
    int tileSize = 256;
    int minZoom = 0;
    int maxZoom = 20;
    // Tiles are fetched up to this zoom and scaled up beyond it.
    int maxNativeZoom = 19;
    int zoomOffset = 0;
    bool retinaMode = false;
    QByteArray userAgent;
};

// One tile: its zoom, row and column as the map asks for them.
struct TileAddress
{
    int zoom = 0;
    int row = 0;
    int column = 0;
};

class PlimsorraMapTiles
{
public:
    // The tile service's host is a deployment setting; this is the public imagery host.
    static inline const QString defaultHost = QStringLiteral("server.arcgisonline.com");
    static inline const GeoCoordinate defaultCentre{50.798, -1.091};

    // A new layer over the host, with requests naming the map and the application identifier.
    static TileLayerSettings satellite(const QString &host = defaultHost,
                                       const QString &bundleId = QStringLiteral("uk.co.plimsorra"));
    // The map's zoom beyond the layer's native zoom is served by the native tiles scaled up.
    static int tileZoomFor(const TileLayerSettings &layer, double mapZoom);
    // The template with {z}, {y} and {x} replaced; the row comes before the column.
    static QUrl tileUrl(const TileLayerSettings &layer, const TileAddress &tile);
    static GeoCoordinate centreOrDefault(std::optional<double> latitude,
                                         std::optional<double> longitude);
};
