#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "sites/map_projection.h"
#include "sites/plimsorra_map_tiles.h"

class QNetworkAccessManager;
class QPainter;
class QNetworkReply;

// The satellite map of the boundary editors, drawn by hand (the platform's Qt has no map
// module): a Web-Mercator camera limited to zoom 3..20, slippy-map tiles fetched through a disk
// cache and scaled up beyond the layer's native zoom, and three overlays (the circle ring, the
// numbered polygon, a pin). Drag pans, the wheel and +/− zoom, arrow keys pan. A press on a
// marker (a vertex or the pin) is told apart from a map tap, a long press and a drag. Without
// any tile source the map shows a plain grid with a scale and works the same.
class TileMapView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TileMapView)

public:
    // The marker number of the pin in the marker signals.
    static constexpr int pinMarker = -1;

    struct Options
    {
        // None: the deployment's tile setting, or the satellite layer when that is blank.
        std::optional<TileLayerSettings> layer;
        // None: the application's cache folder.
        std::optional<QString> cacheDirectory;
        // How long a press on a marker must be held to count as a long press.
        int longPressMilliseconds = 550;
    };

    explicit TileMapView(Options options, QWidget *parent = nullptr);
    explicit TileMapView(QWidget *parent = nullptr);
    ~TileMapView() override;

    // The layer every map takes unless told otherwise: the tile setting of the deployment, or
    // the satellite layer when that is blank.
    static TileLayerSettings defaultLayer();

    const MapCamera &camera() const { return m_camera; }
    // The zoom is clamped to 3..20.
    void setCamera(const MapCamera &camera);
    void zoomBy(double step);

    // The circle as a filled ring; an empty list draws none.
    void setRing(const QList<GeoCoordinate> &ring);
    // The polygon being drawn, its numbered markers and the selected one.
    void setPolygon(const QList<GeoCoordinate> &vertices, std::optional<int> selected);
    void setPin(std::optional<GeoCoordinate> pin);

    // Where a position lands in the view, and which position a view pixel shows.
    QPointF pixelFor(const GeoCoordinate &position) const;
    GeoCoordinate positionAt(const QPointF &pixel) const;
    // The marker under the pixel (the top one), or none.
    std::optional<int> markerAt(const QPointF &pixel) const;

    // Tiles drawn in the last paint, and fetches answered (from the network or its cache).
    int tilesDrawn() const { return m_tilesDrawn; }
    int tilesLoaded() const { return m_tilesLoaded; }
    int tilesFailed() const { return m_tilesFailed; }
    int requestsInFlight() const { return int(m_pending.size()); }
    // Whether the last paint fell back to the plain grid for some of the view.
    bool showedGrid() const { return m_showedGrid; }
    // Places a decoded tile in the memory cache, as a finished fetch does.
    void primeTile(const TileAddress &tile, const QImage &image);
    // Times the map was laid out afresh from its tiles (or grid); every other paint reuses that
    // picture and draws only the overlays and the scale on it.
    int baseLayouts() const { return m_baseLayouts; }

    // Draws the map as the view shows it, filling the view's rectangle: imagery (or the grid),
    // overlays and scale; the attribution is a child widget and not drawn here.
    void paintMap(QPainter &painter);

Q_SIGNALS:
    void mapTapped(const GeoCoordinate &position);
    void markerTapped(int marker);
    void markerLongPressed(int marker);
    void markerDragStarted(int marker);
    // The pointer's movement in pixels since the last report (y positive downwards).
    void markerDragMoved(int marker, const QPointF &movement);
    void markerDragEnded(int marker);
    void cameraChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    enum class Gesture { none, pressOnMap, panning, pressOnMarker, draggingMarker, longPressed };

    static QString tileKey(const TileAddress &tile);
    void requestVisibleTiles();
    void fetch(const TileAddress &tile);
    void fetched(QNetworkReply *reply, const QString &key);
    void longPressElapsed();
    void tilesChanged();
    void layOutBase(qreal scale);
    void paintGrid(QPainter &painter, const QRectF &area);
    void paintOverlays(QPainter &painter, qreal scale);
    const QImage &markerSprite(int number, bool selected, qreal scale);
    void paintScale(QPainter &painter);

    Options m_options;
    TileLayerSettings m_layer;
    MapCamera m_camera{PlimsorraMapTiles::defaultCentre, 17};
    QNetworkAccessManager *m_network = nullptr;
    QHash<QString, QImage> m_tiles;
    QHash<QString, QPointer<QNetworkReply>> m_pending;
    QHash<QString, int> m_failures;
    QList<GeoCoordinate> m_ring;
    QList<GeoCoordinate> m_vertices;
    std::optional<int> m_selected;
    std::optional<GeoCoordinate> m_pin;

    Gesture m_gesture = Gesture::none;
    int m_pressedMarker = 0;
    QPointF m_pressPoint;
    QPointF m_lastPoint;
    quint64 m_pressTimestamp = 0;
    QTimer m_longPress;

    // The imagery as last laid out, and what it was laid out for: a paint with the same camera,
    // size, pixel ratio and tiles draws it as one picture.
    QImage m_base;
    MapCamera m_baseCamera;
    QSize m_baseSize;
    quint64 m_baseTilesVersion = 0;
    quint64 m_tilesVersion = 1;
    int m_baseLayouts = 0;
    // Numbered vertex markers, drawn once per number, state and pixel ratio.
    QHash<quint64, QImage> m_markerSprites;

    int m_tilesDrawn = 0;
    int m_tilesLoaded = 0;
    int m_tilesFailed = 0;
    bool m_showedGrid = false;
    class PlimsorraMapTilesAttribution *m_attribution = nullptr;
};

// The credit the satellite imagery asks for: small white text on a dark band, laid at the
// bottom left of each map, kInset from both edges, never taking a press meant for the map.
class PlimsorraMapTilesAttribution final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlimsorraMapTilesAttribution)

public:
    static constexpr int kInset = 8;
    static constexpr int kPaddingX = 8;
    static constexpr int kPaddingY = 4;
    static const QString text;
    explicit PlimsorraMapTilesAttribution(QWidget *parent = nullptr);
    ~PlimsorraMapTilesAttribution() override;
};
