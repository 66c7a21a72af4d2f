/*
 * Draws a tile map with overlays and turns pointer, wheel and key input into camera moves and
 * signals. Camera changes, resizes and showing the view request missing tiles; replies are decoded
 * into a hash whose version number tells the painter when its base picture is stale. A paint lays
 * that cached picture down, then draws the ring, polygon, pin and scale afresh. A press starts a
 * gesture that later moves, the long-press timer or the release resolve. Marker drags only go out
 * as signals: vertices and pin change through setPolygon and setPin alone.
 */
#include "widgets/tile_map_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QStandardPaths>
#include <QWheelEvent>
#include <cmath>

#include "platform/diagnostics/test_run.h"
#include "widgets/office_style.h"

#ifndef PLIMSORRA_MAP_TILE_URL
#define PLIMSORRA_MAP_TILE_URL ""
#endif

namespace tile_map_view_detail {

// The deployment's tile URL template ({z}, {y}, {x}); blank takes the satellite layer.
constexpr const char *kTileUrlSetting = PLIMSORRA_MAP_TILE_URL;
// In view pixels, and shared by the drawing of the markers and the hit test in markerAt.
constexpr double kMarkerRadius = 13;
// Pixels the pointer must exceed, measured from the press point, before a press becomes a drag.
constexpr double kDragThreshold = 4;
constexpr double kArrowStep = 80;
// Decoded tiles kept in memory beyond those in view.
constexpr qsizetype kMemoryTiles = 384;
const QColor kGridFill{0xE8, 0xEE, 0xF1};
const QColor kGridLine{0xC9, 0xD5, 0xDC};

// Keeps the order and count of the input, so index i in the result is still vertex i. The pixels
// hold only for the view's current camera and size.
QPolygonF mapPolygon(const TileMapView &view, const QList<GeoCoordinate> &points)
{
    QPolygonF polygon;
    polygon.reserve(points.size());
    for (const GeoCoordinate &point : points)
        polygon.append(view.pixelFor(point));
    return polygon;
}

// The pin's head: a circle above the point it marks.
QPointF pinHead(const QPointF &tip)
{
    // View y grows downwards, so a tip at (100, 200) has its head at (100, 178).
    return tip - QPointF(0, 22);
}

} // namespace tile_map_view_detail

#undef PLIMSORRA_MAP_TILE_URL

namespace tmv = tile_map_view_detail;

const QString PlimsorraMapTilesAttribution::text = QStringLiteral("Tiles © Esri");

PlimsorraMapTilesAttribution::PlimsorraMapTilesAttribution(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mapAttribution"));
    // A plain QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    // A drag or a tap that starts on the credit still moves the map below it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral("#mapAttribution { background: rgba(0, 0, 0, 0.6); }"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(kPaddingX, kPaddingY, kPaddingX, kPaddingY);
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("mapAttributionLabel"));
    label->setTextFormat(Qt::PlainText);
    OfficeFonts::apply(label, 11, AppWeight::regular, AppPalette::white);
    layout->addWidget(label);
    setAccessibleName(text);
}

PlimsorraMapTilesAttribution::~PlimsorraMapTilesAttribution() = default;

TileLayerSettings TileMapView::defaultLayer()
{
    TileLayerSettings layer = PlimsorraMapTiles::satellite();
    // Only the URL template is replaced below; the other layer settings stay those of the
    // satellite layer. Trimming makes a setting of spaces count as blank.
    const QString setting = QString::fromUtf8(tmv::kTileUrlSetting).trimmed();
    if (!setting.isEmpty())
        layer.urlTemplate = setting;
    // Tests never reach the imagery service: their maps draw the grid unless given a layer.
    if (platform::isTestRun())
        layer.urlTemplate.clear();
    return layer;
}

TileMapView::TileMapView(QWidget *parent)
    : TileMapView(Options{}, parent)
{ }

// m_layer reads m_options, not the moved-from parameter, so m_options must stay declared before
// m_layer in the class.
TileMapView::TileMapView(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_layer(m_options.layer ? *m_options.layer : defaultLayer())
{
    setObjectName(QStringLiteral("tileMapView"));
    setAccessibleName(QStringLiteral("Map"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    setMinimumSize(120, 120);
    // Every paint covers the whole view.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_longPress.setSingleShot(true);
    connect(&m_longPress, &QTimer::timeout, this, &TileMapView::longPressElapsed);
    m_attribution = new PlimsorraMapTilesAttribution(this);
    // With no template m_network stays null, which requestVisibleTiles takes as the sign to fetch
    // nothing; tiles can then only come from primeTile.
    if (!m_layer.urlTemplate.isEmpty()) {
        m_network = new QNetworkAccessManager(this);
        auto *cache = new QNetworkDiskCache(m_network);
        // The "/map-tiles" suffix belongs to the default folder only. A directory given in the
        // options is used exactly as it is.
        cache->setCacheDirectory(m_options.cacheDirectory ? *m_options.cacheDirectory
                                                          : QStandardPaths::writableLocation(
                                                                QStandardPaths::CacheLocation)
                                         + QStringLiteral("/map-tiles"));
        cache->setMaximumCacheSize(200LL * 1024 * 1024);
        m_network->setCache(cache);
    }
}

TileMapView::~TileMapView()
{
    // Replies still running are the manager's children; their handlers must not reach a view
    // being torn down.
    for (const QPointer<QNetworkReply> &reply : std::as_const(m_pending)) {
        if (reply) {
            // abort emits finished straight away. If still connected, fetched would remove entries
            // from the hash while this loop walks it.
            reply->disconnect(this);
            reply->abort();
        }
    }
}

// The one place the camera changes: panning, zooming and keys all come through here, so clamping,
// fetching, repainting and the signal cannot get out of step.
void TileMapView::setCamera(const MapCamera &camera)
{
    MapCamera next{camera.centre, MapProjection::clampZoom(camera.zoom)};
    next.centre.latitude
        = std::clamp(next.centre.latitude, -MapProjection::maxLatitude, MapProjection::maxLatitude);
    // Compared after clamping: at zoom 20, asking for 21 with the same centre gives the camera
    // already held, so nothing is fetched or signalled.
    if (next == m_camera)
        return;
    m_camera = next;
    requestVisibleTiles();
    update();
    // Last, when the view's state is complete. A slot may even delete the view, which
    // mouseMoveEvent allows for.
    Q_EMIT cameraChanged();
}

void TileMapView::zoomBy(double step)
{
    setCamera({m_camera.centre, MapProjection::zoomBy(m_camera.zoom, step)});
}

// Overlays are not part of the cached base picture, so a repaint is enough and the tiles are not
// laid out again. The same holds for the polygon and the pin.
void TileMapView::setRing(const QList<GeoCoordinate> &ring)
{
    m_ring = ring;
    update();
}

// The selected index counts from zero, though the markers show numbers from one.
void TileMapView::setPolygon(const QList<GeoCoordinate> &vertices, std::optional<int> selected)
{
    m_vertices = vertices;
    m_selected = selected;
    update();
}

void TileMapView::setPin(std::optional<GeoCoordinate> pin)
{
    m_pin = pin;
    update();
}

QPointF TileMapView::pixelFor(const GeoCoordinate &position) const
{
    return MapProjection::toView(m_camera, QSizeF(size()), position);
}

GeoCoordinate TileMapView::positionAt(const QPointF &pixel) const
{
    return MapProjection::fromView(m_camera, QSizeF(size()), pixel);
}

// Returns pinMarker for the pin or the zero-based vertex index, testing in the reverse of the
// drawing order so that the marker seen on top wins.
std::optional<int> TileMapView::markerAt(const QPointF &pixel) const
{
    // The pin is drawn last, so it is on top.
    if (m_pin) {
        const QPointF head = tmv::pinHead(pixelFor(*m_pin));
        const QPointF tip = pixelFor(*m_pin);
        // The pin is hit within 16 pixels of its head or in a strip 16 wide from the head to 2
        // below the tip. With the tip at (100, 200), the point (105, 195) is about 17.7 from the
        // head but inside the strip, so it counts.
        if (QLineF(pixel, head).length() <= 16
            || (std::abs(pixel.x() - tip.x()) <= 8 && pixel.y() <= tip.y() + 2
                && pixel.y() >= head.y()))
            return pinMarker;
    }
    // Vertices are drawn in rising order, so the last one lies on top and is tried first. The
    // reach is 13 + 3 = 16 pixels.
    for (qsizetype i = m_vertices.size() - 1; i >= 0; --i) {
        if (QLineF(pixel, pixelFor(m_vertices.at(i))).length() <= tmv::kMarkerRadius + 3)
            return int(i);
    }
    return std::nullopt;
}

// Zoom, row, column, in that order: zoom 5, row 10, column 12 gives "5/10/12". The tile, pending
// and failure hashes all share this key.
QString TileMapView::tileKey(const TileAddress &tile)
{
    return QStringLiteral("%1/%2/%3").arg(tile.zoom).arg(tile.row).arg(tile.column);
}

// Converts the image as fetched does, but leaves the loaded count and any pending request alone.
void TileMapView::primeTile(const TileAddress &tile, const QImage &image)
{
    m_tiles.insert(tileKey(tile), image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    tilesChanged();
}

// Cancels what is no longer wanted, trims the memory cache, then fetches what is missing. A hidden
// or empty view asks for nothing; showEvent and resizeEvent call this again once that changes.
void TileMapView::requestVisibleTiles()
{
    if (!m_network || !isVisible() || size().isEmpty())
        return;
    const QList<MapTileSlot> tiles = MapProjection::visibleTiles(m_camera, QSizeF(size()), m_layer);
    QSet<QString> wanted;
    for (const MapTileSlot &slot : tiles)
        wanted.insert(tileKey(slot.address));
    // Fetches for tiles that left the view are dropped.
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        // Copied out first, since erasing the entry ends the life of the stored pointer.
        QPointer<QNetworkReply> reply = it.value();
        it = m_pending.erase(it);
        if (reply) {
            // Once disconnected, fetched will not run for this reply, so its deletion has to be
            // scheduled here.
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }
    // The count includes tiles in view. Past the limit every tile out of view goes, not just the
    // excess: with 385 held and 20 of them wanted, 20 remain. The base picture stays valid because
    // it uses only wanted tiles.
    if (m_tiles.size() > tmv::kMemoryTiles) {
        for (auto it = m_tiles.begin(); it != m_tiles.end();) {
            if (wanted.contains(it.key()))
                ++it;
            else
                it = m_tiles.erase(it);
        }
    }
    for (const MapTileSlot &slot : tiles) {
        const QString key = tileKey(slot.address);
        // A tile held, in flight or failed is skipped. fetch records the key at once, so a second
        // slot with the same address would not start a second request.
        if (!m_tiles.contains(key) && !m_pending.contains(key) && !m_failures.contains(key))
            fetch(slot.address);
    }
}

void TileMapView::fetch(const TileAddress &tile)
{
    QNetworkRequest request(PlimsorraMapTiles::tileUrl(m_layer, tile));
    // PreferCache takes a cached tile even when it is stale and goes to the network only when
    // there is none.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
    if (!m_layer.userAgent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, m_layer.userAgent);
    // Milliseconds. A timed-out transfer finishes with an error, so fetched counts it as a
    // failure.
    request.setTransferTimeout(15000);
    QNetworkReply *reply = m_network->get(request);
    const QString key = tileKey(tile);
    m_pending.insert(key, reply);
    // Using this as the context lets disconnect(this) cut the handler off before an abort.
    connect(reply, &QNetworkReply::finished, this, [this, reply, key] { fetched(reply, key); });
}

void TileMapView::fetched(QNetworkReply *reply, const QString &key)
{
    // Deferred, because this runs inside the reply's own finished signal.
    reply->deleteLater();
    // A reply that is no longer the one recorded for its key must not touch the tiles or the
    // counts.
    if (m_pending.value(key) != reply)
        return;
    m_pending.remove(key);
    QImage image;
    // The body of a failed reply is not decoded, so network errors and undecodable data both end
    // as a null image below.
    if (reply->error() == QNetworkReply::NoError)
        image.loadFromData(reply->readAll());
    if (image.isNull()) {
        // Not asked again while this map is open: an unreachable source leaves the grid.
        m_failures.insert(key, 1);
        ++m_tilesFailed;
    } else {
        m_tiles.insert(key, image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        ++m_tilesLoaded;
    }
    tilesChanged();
}

void TileMapView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintMap(painter);
}

// Raising the version makes the next paintMap rebuild the base picture; update alone would redraw
// the old one.
void TileMapView::tilesChanged()
{
    ++m_tilesVersion;
    update();
}

void TileMapView::paintMap(QPainter &painter)
{
    const QPaintDevice *device = painter.device();
    // The ratio comes from the device being painted on, which may be an image rather than this
    // widget.
    const qreal scale = device ? device->devicePixelRatioF() : devicePixelRatioF();
    // Anything that alters the imagery must appear in this test, or a paint would reuse an
    // outdated picture. Ring, polygon and pin are absent because they are drawn on top each time.
    if (m_base.isNull() || m_baseCamera != m_camera || m_baseSize != size()
        || m_baseTilesVersion != m_tilesVersion || m_base.devicePixelRatio() != scale)
        layOutBase(scale);
    painter.drawImage(QPointF(0, 0), m_base);
    paintOverlays(painter, scale);
    paintScale(painter);
}

void TileMapView::layOutBase(qreal scale)
{
    // Opaque, so drawing it back is a plain copy.
    if (m_base.size() != size() * scale)
        m_base = QImage(size() * scale, QImage::Format_RGB32);
    // Lets the painter below work in view coordinates: a view of 800 by 600 at ratio 2 has a
    // picture of 1600 by 1200 but is still addressed as 800 by 600.
    m_base.setDevicePixelRatio(scale);
    m_baseCamera = m_camera;
    m_baseSize = size();
    m_baseTilesVersion = m_tilesVersion;
    ++m_baseLayouts;
    // Beyond the poles there are no tiles: the grid's colour, never last frame's leftovers.
    m_base.fill(tmv::kGridFill);
    QPainter painter(&m_base);
    const QList<MapTileSlot> tiles = MapProjection::visibleTiles(m_camera, QSizeF(size()), m_layer);
    // These two describe the latest layout, so a paint that reuses the picture leaves them as they
    // were.
    m_tilesDrawn = 0;
    m_showedGrid = false;
    for (const MapTileSlot &slot : tiles) {
        const auto found = m_tiles.constFind(tileKey(slot.address));
        if (found == m_tiles.cend()) {
            paintGrid(painter, slot.target);
            m_showedGrid = true;
            continue;
        }
        // A tile shown at its own width on a ratio of 1 is copied without resampling. Any other is
        // stretched to its target with smoothing, as when a 256-pixel tile fills a 512-pixel slot.
        if (slot.target.width() != found->width() || scale != 1) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawImage(slot.target, *found);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        } else {
            painter.drawImage(slot.target.topLeft(), *found);
        }
        ++m_tilesDrawn;
    }
    if (tiles.isEmpty()) {
        paintGrid(painter, rect());
        m_showedGrid = true;
    }
}

void TileMapView::paintGrid(QPainter &painter, const QRectF &area)
{
    painter.fillRect(area, tmv::kGridFill);
    painter.setPen(QPen(tmv::kGridLine, 1));
    // The half pixel keeps the right and bottom lines inside the cell.
    painter.drawRect(area.adjusted(0, 0, -0.5, -0.5));
}

const QImage &TileMapView::markerSprite(int number, bool selected, qreal scale)
{
    // Bit 0 holds the selected state, the bits from 1 the number and those from 33 the ratio in
    // hundredths. Number 3, selected, at ratio 1.25 gives 125 << 33 with 6 and 1 in the low bits.
    const quint64 key
        = (quint64(qRound(scale * 100)) << 33) | (quint64(number) << 1) | quint64(selected ? 1 : 0);
    const auto found = m_markerSprites.constFind(key);
    if (found != m_markerSprites.cend())
        return *found;
    const QColor primary = AppPalette::brandBlue;
    // The circle, its 2-pixel border and a pixel to spare on every side.
    const int extent = int(std::ceil(2 * tmv::kMarkerRadius + 4));
    QImage sprite(QSize(extent, extent) * scale, QImage::Format_ARGB32_Premultiplied);
    sprite.setDevicePixelRatio(scale);
    sprite.fill(Qt::transparent);
    QPainter painter(&sprite);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPointF centre(extent / 2.0, extent / 2.0);
    painter.setPen(QPen(primary, 2));
    painter.setBrush(selected ? primary : AppPalette::white);
    painter.drawEllipse(centre, tmv::kMarkerRadius, tmv::kMarkerRadius);
    painter.setFont(OfficeFonts::font(11, AppWeight::bold));
    painter.setPen(selected ? AppPalette::white : primary);
    const QRectF box(centre.x() - tmv::kMarkerRadius, centre.y() - tmv::kMarkerRadius,
                     2 * tmv::kMarkerRadius, 2 * tmv::kMarkerRadius);
    painter.drawText(box, Qt::AlignCenter, QString::number(number));
    // The painter must let go of the sprite before it is copied into the hash.
    painter.end();
    // The reference points into the hash and holds only until the next insertion, so callers use
    // it before asking for another sprite.
    return *m_markerSprites.insert(key, sprite);
}

// Drawn from the bottom up: ring, polygon, markers, pin. markerAt relies on this order, so change
// both together.
void TileMapView::paintOverlays(QPainter &painter, qreal scale)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor primary = AppPalette::brandBlue;
    if (m_ring.size() >= 3) {
        QPen pen(primary, 2);
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(AppPalette::withOpacity(primary, 0.15));
        painter.drawPolygon(tmv::mapPolygon(*this, m_ring));
    }
    // Projected once for the lines, the fill and the markers, which find their vertex by the same
    // index.
    const QPolygonF shape = tmv::mapPolygon(*this, m_vertices);
    if (shape.size() >= 2) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(primary, 3));
        painter.drawPolyline(shape);
    }
    // Two vertices give just an open line. From three on, the closing edge from last to first is
    // added and the area filled.
    if (shape.size() >= 3) {
        painter.setPen(QPen(AppPalette::withOpacity(primary, 0.6), 2));
        painter.drawLine(shape.last(), shape.first());
        QPen border(primary, 2);
        border.setJoinStyle(Qt::RoundJoin);
        border.setCapStyle(Qt::RoundCap);
        painter.setPen(border);
        painter.setBrush(AppPalette::withOpacity(primary, 0.18));
        painter.drawPolygon(shape);
    }
    // The markers are pictures laid at whole pixels: a drag redraws two hundred of them.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A marker reaches 15 pixels from its centre, so the margin of 20 keeps those whose centre is
    // just outside but whose rim still shows.
    const QRectF viewArea = QRectF(rect()).adjusted(-20, -20, 20, 20);
    for (qsizetype i = 0; i < shape.size(); ++i) {
        const QPointF centre = shape.at(i);
        if (!viewArea.contains(centre))
            continue;
        const QImage &sprite = markerSprite(int(i + 1), m_selected == int(i), scale);
        // The sprite's width is in device pixels: at ratio 2 it is 60, and 60 / 2 / 2 gives the 15
        // view pixels from edge to centre.
        const qreal half = sprite.width() / scale / 2;
        painter.drawImage(QPointF(std::round(centre.x() - half), std::round(centre.y() - half)),
                          sprite);
    }
    if (m_pin) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QPointF tip = pixelFor(*m_pin);
        const QPointF head = tmv::pinHead(tip);
        QPainterPath path;
        path.moveTo(tip);
        path.lineTo(head + QPointF(-9, 4));
        // Qt measures angles anticlockwise from three o'clock, and a negative sweep runs
        // clockwise. From 205 degrees, lower left and close to (-9, 4), the arc passes over the
        // top to -25 degrees, lower right; closing the path then returns to the tip.
        path.arcTo(QRectF(head.x() - 10, head.y() - 10, 20, 20), 205, -230);
        path.closeSubpath();
        painter.setPen(QPen(AppPalette::white, 1.5));
        painter.setBrush(primary);
        painter.drawPath(path);
        painter.setBrush(AppPalette::white);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(head, 4, 4);
        // paintScale draws next with this painter, so its straight lines stay unsmoothed with or
        // without a pin.
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
}

void TileMapView::paintScale(QPainter &painter)
{
    // Ground distance per pixel in Web Mercator depends on latitude as well as zoom, so the bar
    // follows the centre of the view.
    const MapProjection::ScaleBar bar
        = MapProjection::scaleBar(m_camera.centre.latitude, m_camera.zoom, 110);
    if (bar.pixels <= 0)
        return;
    const double left = 8;
    // Leaves one inset below the credit and one above it. In a view 400 high with a credit of 24,
    // the credit starts at 368 and the bar lies at 360.
    const double bottom
        = height() - m_attribution->sizeHint().height() - 2 * PlimsorraMapTilesAttribution::kInset;
    const QString label = bar.metres >= 1000 ? QStringLiteral("%1 km").arg(bar.metres / 1000)
                                             : QStringLiteral("%1 m").arg(bar.metres);
    painter.setFont(OfficeFonts::font(11, AppWeight::semiBold));
    const QRectF box(left - 4, bottom - 20, bar.pixels + 8, 24);
    painter.fillRect(box, AppPalette::withOpacity(AppPalette::white, 0.7));
    painter.setPen(QPen(AppPalette::ink, 2));
    painter.drawLine(QPointF(left, bottom), QPointF(left + bar.pixels, bottom));
    painter.drawLine(QPointF(left, bottom), QPointF(left, bottom - 5));
    painter.drawLine(QPointF(left + bar.pixels, bottom), QPointF(left + bar.pixels, bottom - 5));
    painter.drawText(QRectF(left, bottom - 20, bar.pixels, 16), Qt::AlignCenter, label);
}

void TileMapView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // The press point stays fixed for the threshold test, while the last point follows the pointer
    // to give each step's movement.
    m_pressPoint = event->position();
    m_lastPoint = m_pressPoint;
    m_pressTimestamp = event->timestamp();
    // Looked up once, at the press. The drag then stays with this marker even when it passes over
    // others.
    const std::optional<int> marker = markerAt(m_pressPoint);
    if (marker) {
        m_gesture = Gesture::pressOnMarker;
        m_pressedMarker = *marker;
        m_longPress.start(m_options.longPressMilliseconds);
    } else {
        m_gesture = Gesture::pressOnMap;
    }
    event->accept();
}

void TileMapView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    const QPointF movement = point - m_lastPoint;
    // Measured from the press, not the last move, so slow movement adds up. From (100, 100),
    // reaching (104, 100) is still a press; (105, 100) is a drag.
    const bool beyondThreshold = QLineF(point, m_pressPoint).length() > tmv::kDragThreshold;
    // The signals below, cameraChanged included, may lead a slot to delete this view. Members are
    // touched afterwards only if this pointer is still set.
    QPointer<TileMapView> self(this);
    switch (m_gesture) {
    case Gesture::pressOnMap:
        if (!beyondThreshold)
            return;
        m_gesture = Gesture::panning;
        // The first step covers the whole way from the press, so the pixels used up by the
        // threshold are not lost. The marker drag does the same.
        setCamera(MapProjection::panned(m_camera, point - m_pressPoint));
        break;
    case Gesture::panning:
        setCamera(MapProjection::panned(m_camera, movement));
        break;
    case Gesture::pressOnMarker:
        if (!beyondThreshold)
            return;
        // Stopped before the drag begins, so a held drag is not also reported as a long press.
        m_longPress.stop();
        m_gesture = Gesture::draggingMarker;
        Q_EMIT markerDragStarted(m_pressedMarker);
        if (!self)
            return;
        Q_EMIT markerDragMoved(m_pressedMarker, point - m_pressPoint);
        break;
    case Gesture::draggingMarker:
        Q_EMIT markerDragMoved(m_pressedMarker, movement);
        break;
    case Gesture::none:
    case Gesture::longPressed:
        return;
    }
    if (self)
        m_lastPoint = point;
}

void TileMapView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The gesture is copied and reset before any signal goes out. A slot thus finds the view idle,
    // and no member is read after the signal.
    const Gesture gesture = m_gesture;
    m_gesture = Gesture::none;
    m_longPress.stop();
    const int marker = m_pressedMarker;
    switch (gesture) {
    case Gesture::pressOnMap:
        Q_EMIT mapTapped(positionAt(event->position()));
        break;
    // With the default 550 ms, a press stamped 1000 and released at 1550 is long; at 1549 it is a
    // tap.
    case Gesture::pressOnMarker:
        // Held long enough though the timer has not run yet (a busy event loop): still a long
        // press, as the user meant.
        if (event->timestamp() >= m_pressTimestamp + quint64(m_options.longPressMilliseconds))
            Q_EMIT markerLongPressed(marker);
        else
            Q_EMIT markerTapped(marker);
        break;
    case Gesture::draggingMarker:
        Q_EMIT markerDragEnded(marker);
        break;
    // Nothing left to report: the camera has already moved, or the long press was signalled when
    // the timer ran out.
    case Gesture::panning:
    case Gesture::none:
    case Gesture::longPressed:
        break;
    }
}

void TileMapView::longPressElapsed()
{
    if (m_gesture != Gesture::pressOnMarker)
        return;
    // Set before the signal, so later moves and the release do nothing and one press is not
    // reported twice.
    m_gesture = Gesture::longPressed;
    Q_EMIT markerLongPressed(m_pressedMarker);
}

void TileMapView::wheelEvent(QWheelEvent *event)
{
    // Only the sign is used: a delta of 240 gives 2 notches but still zooms by one step.
    const int notches = event->angleDelta().y() / 120;
    if (notches != 0)
        zoomBy(notches > 0 ? 1 : -1);
    event->accept();
}

void TileMapView::keyPressEvent(QKeyEvent *event)
{
    // The offsets move the picture, as a drag does, so Left shifts it 80 pixels to the right and
    // reveals what lies to the left.
    switch (event->key()) {
    case Qt::Key_Left:
        setCamera(MapProjection::panned(m_camera, {tmv::kArrowStep, 0}));
        break;
    case Qt::Key_Right:
        setCamera(MapProjection::panned(m_camera, {-tmv::kArrowStep, 0}));
        break;
    case Qt::Key_Up:
        setCamera(MapProjection::panned(m_camera, {0, tmv::kArrowStep}));
        break;
    case Qt::Key_Down:
        setCamera(MapProjection::panned(m_camera, {0, -tmv::kArrowStep}));
        break;
    case Qt::Key_Plus:
    // On many layouts plus shares the key with the equals sign, so zooming in works without Shift.
    case Qt::Key_Equal:
        zoomBy(1);
        break;
    case Qt::Key_Minus:
        zoomBy(-1);
        break;
    default:
        // Unused keys go to the base class, and the return skips the accept below.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TileMapView::resizeEvent(QResizeEvent *)
{
    const QSize hint = m_attribution->sizeHint();
    const int inset = PlimsorraMapTilesAttribution::kInset;
    // The credit keeps its inset on both sides and is cut to fit: a view 120 wide leaves it at
    // most 104. The inner maximum keeps the width from going negative.
    m_attribution->setGeometry(inset, height() - hint.height() - inset,
                               std::min(hint.width(), std::max(0, width() - 2 * inset)),
                               hint.height());
    // A larger view shows more tiles even though the camera has not moved.
    requestVisibleTiles();
}

void TileMapView::showEvent(QShowEvent *)
{
    // Catches up on camera changes made while the view was hidden, when no tiles were requested.
    requestVisibleTiles();
}
