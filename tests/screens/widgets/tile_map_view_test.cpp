/*
 * Exercises the map view with real tile requests, made-up mouse events and direct painting. A
 * loopback server hands out one plain tile and counts requests, which shows what came from the
 * network and what from the disk cache; a closed port stands for a source that fails. The fixture
 * gives each view the same size, camera and cache directory, so pixel positions in the tests can
 * be worked out by hand. Other tests put tiles straight into the view's memory and count how often
 * the imagery is laid out again.
 */
#include "widgets/tile_map_view.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "support/await_task.h"
#include "support/manual_time.h"
#include "support/page_checks.h"
#include "widgets/office_style.h"

namespace tile_map_view_test {

using testsupport::pumpUntil;

const QColor kTileTestColour{0x2E, 0x7D, 0x32};

// Serves a generated green PNG for every tile path on a loopback port, cacheable for a day, and
// counts what it was asked.
class TileTestServer final : public QObject
{
public:
    // The server listens before urlTemplate() can be asked for the port, and the tile is encoded
    // once and reused for every reply.
    TileTestServer()
    {
        // Port 0 lets the system pick a free one, so test runs side by side do not collide.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
        QImage tile(256, 256, QImage::Format_RGB32);
        tile.fill(kTileTestColour);
        QBuffer buffer(&m_png);
        buffer.open(QIODevice::WriteOnly);
        tile.save(&buffer, "PNG");
    }

    // Only %1 is filled in here; the {z}, {y} and {x} marks stay for the map to replace, with y
    // ahead of x in the path.
    QString urlTemplate() const
    {
        return QStringLiteral("http://127.0.0.1:%1/tiles/{z}/{y}/{x}.png")
            .arg(m_server.serverPort());
    }
    // Goes up once per complete request head, not per connection or per chunk of data.
    int requests = 0;
    QList<QByteArray> userAgents;

private:
    void accept()
    {
        // One newConnection signal may stand for several waiting sockets, so the queue is emptied
        // each time.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // One buffer per connection, as a request head can arrive in pieces. It is freed when
            // its socket is destroyed. Sockets still open at the end go with m_server, a member,
            // while this object's connections still stand, so their buffers are freed too.
            auto *buffer = new QByteArray;
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QObject::destroyed, this, [buffer] { delete buffer; });
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                buffer->append(socket->readAll());
                // The blank line ends the head, and a tile request has no body to wait for. Until
                // it arrives, the pieces stay in the buffer.
                if (!buffer->contains("\r\n\r\n"))
                    return;
                ++requests;
                for (const QByteArray &line : buffer->split('\n')) {
                    // The header name with its colon is 11 characters, and splitting on the
                    // newline leaves a carriage return that trimmed() takes off: "User-Agent:
                    // demo\r" gives "demo".
                    if (line.toLower().startsWith("user-agent:"))
                        userAgents.append(line.mid(11).trimmed());
                }
                buffer->clear();
                // The max-age of 86400 seconds is what allows the disk cache to answer a second
                // view without asking again. Content-Length must match the PNG's size exactly, or
                // the client would cut the picture short or wait for more.
                QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n"
                                   "Cache-Control: public, max-age=86400\r\nConnection: close\r\n"
                                   "Content-Length: "
                    + QByteArray::number(m_png.size()) + "\r\n\r\n" + m_png;
                socket->write(reply);
                // Closes only after the pending bytes are written, so the reply is not cut off; it
                // also keeps the promise of Connection: close.
                socket->disconnectFromHost();
            });
        }
    }

    QTcpServer m_server;
    QByteArray m_png;
};

// A URL on a loopback port nothing listens on.
QString tileTestDeadUrl()
{
    QTcpServer probe;
    // Listening makes the system name a free port; closing it again means a request there is
    // refused quickly instead of hanging until a timeout.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/tiles/{z}/{y}/{x}.png").arg(port);
}

// The caller sets the timestamp, so a gesture can look slow or fast without the test waiting. The
// event is delivered before the call returns, so its effects can be checked on the next line.
void tileTestMouse(QWidget *widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons,
                   quint64 timestamp)
{
    // Qt reports no single button for a move; the buttons held down go in the separate buttons
    // argument, which is empty on release.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    event.setTimestamp(timestamp);
    QApplication::sendEvent(widget, &event);
}

class TileMapViewTest : public ::testing::Test
{
protected:
    // Views made in one test share the fixture's cache directory, so a later one can find the
    // tiles an earlier one stored.
    std::unique_ptr<TileMapView> makeView(const QString &urlTemplate)
    {
        TileMapView::Options options;
        TileLayerSettings layer = PlimsorraMapTiles::satellite();
        layer.urlTemplate = urlTemplate;
        options.layer = layer;
        options.cacheDirectory = cache.path();
        auto view = std::make_unique<TileMapView>(options);
        // The centre of this size is (256, 192), which the pixel sums in the tests rely on.
        view->resize(512, 384);
        view->setCamera({{50.798, -1.091}, 17});
        view->show();
        return view;
    }
    // Asks the projection how many tiles the view's present camera and size call for, so the tests
    // need no fixed count. The changed URL plays no part in it.
    int visibleTiles(const TileMapView &view) const
    {
        return int(MapProjection::visibleTiles(view.camera(), QSizeF(view.size()),
                                               PlimsorraMapTiles::satellite())
                       .size());
    }

    // New for each test, since the fixture is built anew each time, and removed afterwards. The
    // views are locals of the test body, so they are gone before it.
    QTemporaryDir cache;
};

TEST_F(TileMapViewTest, TilesAreFetchedAndDrawnThenServedFromTheDiskCache)
{
    TileTestServer server;
    {
        // The inner block destroys this view and the tiles it holds in memory, so the second view
        // has only the disk to draw on.
        std::unique_ptr<TileMapView> view = makeView(server.urlTemplate());
        const int wanted = visibleTiles(*view);
        ASSERT_TRUE(pumpUntil([&] { return view->tilesLoaded() == wanted; }));
        // Equal, not at least: no tile may be asked for twice.
        EXPECT_EQ(server.requests, wanted);
        // Grabbing paints the view, and the drawn count and grid flag tell of the last painting,
        // so they are read after it.
        const QImage shot = view->grab().toImage();
        EXPECT_EQ(view->tilesDrawn(), wanted);
        EXPECT_FALSE(view->showedGrid());
        EXPECT_EQ(shot.pixelColor(30, 30), kTileTestColour);
        ASSERT_FALSE(server.userAgents.isEmpty());
        EXPECT_TRUE(server.userAgents.first().contains("uk.co.plimsorra"));
    }
    const int asked = server.requests;
    std::unique_ptr<TileMapView> again = makeView(server.urlTemplate());
    const int wanted = visibleTiles(*again);
    ASSERT_TRUE(pumpUntil([&] { return again->tilesLoaded() == wanted; }));
    // No further request since the first view closed, so every tile of the second came from the
    // cache.
    EXPECT_EQ(server.requests, asked);
    EXPECT_EQ(again->grab().toImage().pixelColor(30, 30), kTileTestColour);
}

TEST_F(TileMapViewTest, RequestsForTilesThatLeftTheViewAreDropped)
{
    TileTestServer server;
    std::unique_ptr<TileMapView> view = makeView(server.urlTemplate());
    // Read before the event loop runs, so no reply can have lowered the count yet.
    const int first = view->requestsInFlight();
    EXPECT_GT(first, 0);
    // Far away at once: nothing of the old view is still wanted.
    view->setCamera({{-33.9, 151.2}, 17});
    // Had the old requests been kept, the count would be those plus the new ones. It is read
    // without pumping, so setCamera itself must drop them.
    EXPECT_EQ(view->requestsInFlight(), visibleTiles(*view));
    ASSERT_TRUE(pumpUntil([&] { return view->requestsInFlight() == 0; }));
    EXPECT_EQ(view->tilesLoaded(), visibleTiles(*view));
}

TEST_F(TileMapViewTest, WithoutATileSourceTheGridShowsAndTapsAndDragsStillWork)
{
    std::unique_ptr<TileMapView> view = makeView(tileTestDeadUrl());
    const int wanted = visibleTiles(*view);
    // Waits until every tile has failed, so the grid seen below is the lasting state and not just
    // the moment before tiles arrive.
    ASSERT_TRUE(pumpUntil([&] { return view->tilesFailed() == wanted; }));
    view->grab();
    EXPECT_TRUE(view->showedGrid());
    EXPECT_EQ(view->tilesDrawn(), 0);

    QSignalSpy taps(view.get(), &TileMapView::mapTapped);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(100, 80));
    ASSERT_EQ(taps.size(), 1);
    const GeoCoordinate tapped = taps.at(0).at(0).value<GeoCoordinate>();
    // The view has not moved since the click, so the same pixel still stands for the same place.
    const GeoCoordinate expected = view->positionAt(QPointF(100, 80));
    EXPECT_NEAR(tapped.latitude, expected.latitude, 1e-9);
    EXPECT_NEAR(tapped.longitude, expected.longitude, 1e-9);

    // A drag on the map pans it and is no tap.
    const GeoCoordinate before = view->camera().centre;
    tileTestMouse(view.get(), QEvent::MouseButtonPress, {200, 200}, Qt::LeftButton, 1000);
    tileTestMouse(view.get(), QEvent::MouseMove, {240, 230}, Qt::LeftButton, 1010);
    tileTestMouse(view.get(), QEvent::MouseMove, {260, 250}, Qt::LeftButton, 1020);
    tileTestMouse(view.get(), QEvent::MouseButtonRelease, {260, 250}, Qt::NoButton, 1030);
    // Still the one tap from the click above; the drag added none.
    EXPECT_EQ(taps.size(), 1);
    // The map follows the pointer, so the centre goes the other way: dragging right brings in the
    // west and lowers the longitude, dragging down brings in the north and raises the latitude.
    EXPECT_LT(view->camera().centre.longitude, before.longitude);
    EXPECT_GT(view->camera().centre.latitude, before.latitude);
    const QPointF moved = view->pixelFor(before);
    // The drag ran from (200, 200) to (260, 250), so the old centre moves from (256, 192) to (316,
    // 242).
    EXPECT_NEAR(moved.x(), 256 + 60, 1e-6);
    EXPECT_NEAR(moved.y(), 192 + 50, 1e-6);
}

TEST_F(TileMapViewTest, APressOnAMarkerIsATapALongPressOrADragNeverAMapTap)
{
    std::unique_ptr<TileMapView> view = makeView(QString());
    // Markers are placed by pixel through positionAt: index 0 lies at (150, 150) and index 1 at
    // (300, 150).
    const GeoCoordinate vertex = view->positionAt({150, 150});
    view->setPolygon({vertex, view->positionAt({300, 150})}, std::nullopt);
    QSignalSpy mapTaps(view.get(), &TileMapView::mapTapped);
    QSignalSpy taps(view.get(), &TileMapView::markerTapped);
    QSignalSpy longPresses(view.get(), &TileMapView::markerLongPressed);
    QSignalSpy starts(view.get(), &TileMapView::markerDragStarted);
    QSignalSpy moves(view.get(), &TileMapView::markerDragMoved);
    QSignalSpy ends(view.get(), &TileMapView::markerDragEnded);

    // Two pixels right and one up from the marker still hits it, and a hold of 80 ms counts as a
    // tap.
    tileTestMouse(view.get(), QEvent::MouseButtonPress, {152, 149}, Qt::LeftButton, 2000);
    tileTestMouse(view.get(), QEvent::MouseButtonRelease, {152, 149}, Qt::NoButton, 2080);
    ASSERT_EQ(taps.size(), 1);
    EXPECT_EQ(taps.at(0).at(0).toInt(), 0);

    // Held past the long-press time (the release tells, whatever the timer did).
    tileTestMouse(view.get(), QEvent::MouseButtonPress, {300, 150}, Qt::LeftButton, 3000);
    // By the timestamps the hold lasts 700 ms, yet both events are sent back to back, so no timer
    // has had a chance to fire.
    tileTestMouse(view.get(), QEvent::MouseButtonRelease, {300, 150}, Qt::NoButton, 3700);
    ASSERT_EQ(longPresses.size(), 1);
    EXPECT_EQ(longPresses.at(0).at(0).toInt(), 1);
    EXPECT_EQ(taps.size(), 1);

    tileTestMouse(view.get(), QEvent::MouseButtonPress, {150, 150}, Qt::LeftButton, 4000);
    tileTestMouse(view.get(), QEvent::MouseMove, {160, 155}, Qt::LeftButton, 4010);
    tileTestMouse(view.get(), QEvent::MouseMove, {170, 140}, Qt::LeftButton, 4020);
    tileTestMouse(view.get(), QEvent::MouseButtonRelease, {170, 140}, Qt::NoButton, 4030);
    ASSERT_EQ(starts.size(), 1);
    ASSERT_EQ(moves.size(), 2);
    // Each move carries the step since the previous event, not the whole distance: (160, 155) -
    // (150, 150) = (10, 5), then (170, 140) - (160, 155) = (10, -15).
    EXPECT_EQ(moves.at(0).at(1).toPointF(), QPointF(10, 5));
    EXPECT_EQ(moves.at(1).at(1).toPointF(), QPointF(10, -15));
    EXPECT_EQ(ends.size(), 1);
    EXPECT_TRUE(mapTaps.isEmpty());
    // The drag moved no map.
    EXPECT_NEAR(view->pixelFor(vertex).x(), 150, 1e-6);
}

TEST_F(TileMapViewTest, KeysAndTheWheelPanAndZoomWithinTheLimits)
{
    std::unique_ptr<TileMapView> view = makeView(QString());
    view->setFocus();
    const GeoCoordinate start = view->camera().centre;
    QTest::keyClick(view.get(), Qt::Key_Right);
    EXPECT_GT(view->camera().centre.longitude, start.longitude);
    QTest::keyClick(view.get(), Qt::Key_Plus);
    EXPECT_EQ(view->camera().zoom, 18);
    // Five more steps from 18 would reach 23; the zoom stops at 20.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(view.get(), Qt::Key_Plus);
    EXPECT_EQ(view->camera().zoom, 20);
    // An angle delta of -120 is one notch of a common wheel, and here it takes the zoom down by
    // one.
    QWheelEvent wheel(QPointF(100, 100), view->mapToGlobal(QPointF(100, 100)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.get(), &wheel);
    EXPECT_EQ(view->camera().zoom, 19);
    // The limit holds for a camera set from code as well as for keys: 1 is raised to 3.
    view->setCamera({start, 1});
    EXPECT_EQ(view->camera().zoom, 3);
    QTest::keyClick(view.get(), Qt::Key_Minus);
    EXPECT_EQ(view->camera().zoom, 3);
}

} // namespace tile_map_view_test

namespace tile_map_view_test {

TEST_F(TileMapViewTest, RedrawsReuseTheLaidOutImageryUntilTheCameraSizeOrTilesChange)
{
    std::unique_ptr<TileMapView> view = makeView(QString());
    const QList<MapTileSlot> inView = MapProjection::visibleTiles(
        view->camera(), QSizeF(view->size()), PlimsorraMapTiles::satellite());
    QImage green(256, 256, QImage::Format_RGB32);
    green.fill(kTileTestColour);
    // Tiles go straight into memory, so no request or waiting is involved and the first painting
    // has the whole view covered.
    for (const MapTileSlot &slot : inView)
        view->primeTile(slot.address, green);
    const QPointF middle(256, 192);
    const GeoCoordinate at = view->positionAt(middle);
    view->setPolygon({view->positionAt(middle + QPointF(-80, -60)),
                      view->positionAt(middle + QPointF(80, -60)),
                      view->positionAt(middle + QPointF(0, 80))},
                     std::nullopt);

    QImage painted(view->size(), QImage::Format_ARGB32_Premultiplied);
    // The painter ends when the lambda returns, which has to happen before the image is read or
    // replaced.
    const auto paintOnce = [&] {
        QPainter painter(&painted);
        view->paintMap(painter);
    };
    paintOnce();
    // Taken after the first painting, since that one has to lay the imagery out.
    const int layouts = view->baseLayouts();
    EXPECT_EQ(view->tilesDrawn(), int(inView.size()));
    // A vertex dragged: the overlays move, the imagery is drawn as laid out.
    view->setPolygon({view->positionAt(middle + QPointF(-90, -60)),
                      view->positionAt(middle + QPointF(80, -60)),
                      view->positionAt(middle + QPointF(0, 80))},
                     0);
    // Painted once with the moved polygon and once with nothing changed; neither may lay out the
    // tiles again.
    paintOnce();
    paintOnce();
    EXPECT_EQ(view->baseLayouts(), layouts);
    // The selected first marker is filled blue at its place; the rest of the map keeps its tiles.
    EXPECT_EQ(painted.pixelColor(middle.toPoint() + QPoint(-90 + 6, -60)),
              OfficePalette::brandBlue);
    // This pixel is clear of the polygon, whose corners are now (166, 132), (336, 132) and (256,
    // 272).
    EXPECT_EQ(painted.pixelColor(20, 20), kTileTestColour);
    // The widget paints the same picture.
    const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The point is x = 256 - 90 + 6 = 172 and y = 192 - 60 = 132, just beside the centre of the
    // dragged marker.
    EXPECT_EQ(shot.pixelColor(middle.toPoint() + QPoint(-90 + 6, -60)), OfficePalette::brandBlue);
    EXPECT_EQ(shot.pixelColor(20, 20), kTileTestColour);

    struct Change
    {
        const char *what;
        std::function<void()> apply;
    };
    // The rows run in order on one view and build on each other. The last primes an address taken
    // at zoom 17 while the view already stands at 16, and a new layout is expected all the same.
    const Change changes[] = {
        {"a pan",
         [&] {
             view->setCamera(MapProjection::panned(view->camera(), {12, 0}));
         }},
        {"a zoom", [&] { view->zoomBy(-1); }},
        {"a resize", [&] { view->resize(600, 400); }},
        {"a tile arriving", [&] { view->primeTile(inView.first().address, green); }},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.what);
        const int before = view->baseLayouts();
        change.apply();
        // Made anew each time because the resize row changes the size to 600 by 400.
        painted = QImage(view->size(), QImage::Format_ARGB32_Premultiplied);
        paintOnce();
        // Exactly one more: none would leave old imagery on screen, and two would mean wasted
        // work.
        EXPECT_EQ(view->baseLayouts(), before + 1);
    }
    // Zoomed out, some of the view has no tile in memory: the grid shows there.
    view->setCamera({at, 16});
    paintOnce();
    EXPECT_TRUE(view->showedGrid());
}

// The credit sits 8 from the map's bottom-left corner as small white text on a dark band, and
// a press on it belongs to the map: a drag that starts there pans.
TEST_F(TileMapViewTest, TheCreditSitsInsetAtTheBottomLeftAndLetsTheMapTakeItsPresses)
{
    std::unique_ptr<TileMapView> view = makeView(tileTestDeadUrl());
    auto *credit = view->findChild<QWidget *>(QStringLiteral("mapAttribution"));
    ASSERT_NE(credit, nullptr);
    auto *label = credit->findChild<QLabel *>(QStringLiteral("mapAttributionLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Tiles © Esri"));
    EXPECT_EQ(label->font().pixelSize(), 11);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), OfficePalette::white);
    EXPECT_EQ(credit->layout()->contentsMargins(), QMargins(8, 4, 8, 4));
    EXPECT_EQ(credit->geometry().left(), 8);
    // QRect's bottom() is the last row inside the rectangle, hence the extra 1: on a view 384
    // high, a bottom of 375 gives 384 - 375 - 1 = 8.
    EXPECT_EQ(view->height() - credit->geometry().bottom() - 1, 8);
    const QImage shot = view->grab().toImage();
    // Two right and one down lies inside the 8 and 4 pixel margins, so the sample hits the band
    // and not the text.
    const QColor band = shot.pixelColor(credit->geometry().topLeft() + QPoint(2, 1));
    EXPECT_LT(band.lightness(), 120) << band.name().toStdString();
    testsupport::saveShotIfAsked(view.get(), QStringLiteral("map_credit"));

    const QPoint onCredit = credit->geometry().center();
    // childAt passes over widgets that let the mouse through. This check is needed because the
    // events below are sent straight to the view and would reach it even if the credit took real
    // presses.
    EXPECT_EQ(view->childAt(onCredit), nullptr);
    const GeoCoordinate before = view->camera().centre;
    tileTestMouse(view.get(), QEvent::MouseButtonPress, onCredit, Qt::LeftButton, 1000);
    tileTestMouse(view.get(), QEvent::MouseMove, onCredit + QPoint(30, -20), Qt::LeftButton, 1010);
    tileTestMouse(view.get(), QEvent::MouseMove, onCredit + QPoint(60, -40), Qt::LeftButton, 1020);
    tileTestMouse(view.get(), QEvent::MouseButtonRelease, onCredit + QPoint(60, -40), Qt::NoButton,
                  1030);
    EXPECT_NE(view->camera().centre.longitude, before.longitude);
}

} // namespace tile_map_view_test
