// The boundary map's redraw at full HD: 1,920 × 1,080 with 40 satellite tiles in view and a drawn
// perimeter of 200 numbered vertices, as the polygon editor repaints after a drag. Held to 8 ms on
// one core on average; a slower run is reported as an error.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <string>

#include "sites/map_projection.h"
#include "widgets/tile_map_view.h"

namespace {

// A tile of its own colour with a little texture, as imagery is never flat.
QImage tileBenchImage(int index)
{
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromHsv((index * 37) % 360, 120, 140));
    QPainter painter(&image);
    painter.setPen(QColor(255, 255, 255, 60));
    for (int line = 0; line < 256; line += 16)
        painter.drawLine(0, line, 255, 255 - line);
    return image;
}

void BM_TileMapRedrawFullHd(benchmark::State &state)
{
    TileLayerSettings layer = PlimsorraMapTiles::satellite();
    layer.urlTemplate.clear(); // drawn from tiles already in memory; nothing is fetched
    TileMapView::Options options;
    options.layer = layer;
    TileMapView view(options);
    view.resize(1920, 1080);
    // A camera whose view starts on a tile corner: exactly 8 × 5 tiles.
    const double corner = 256 * 65536.0;
    const GeoCoordinate centre
        = MapProjection::fromWorldPixel({corner + 960, corner - 131072 + 540}, 17);
    view.setCamera({centre, 17});
    const QList<MapTileSlot> tiles
        = MapProjection::visibleTiles(view.camera(), QSizeF(view.size()), layer);
    for (qsizetype i = 0; i < tiles.size(); ++i)
        view.primeTile(tiles.at(i).address, tileBenchImage(int(i)));
    QList<GeoCoordinate> vertices;
    for (int k = 0; k < 200; ++k) {
        const double a = 2 * M_PI * k / 200;
        const double r = 380 + 60 * std::sin(5 * a);
        vertices.append(view.positionAt({960 + r * std::cos(a), 540 + r * std::sin(a)}));
    }
    view.setPolygon(vertices, 17);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    qint64 total = 0;
    qint64 runs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QPainter painter(&image);
        view.render(&painter);
        painter.end();
        total += timer.nsecsElapsed();
        ++runs;
    }
    state.counters["tiles"] = view.tilesDrawn();
    if (view.tilesDrawn() != 40) {
        state.SkipWithError("the view did not draw 40 tiles");
        return;
    }
    const double mean = runs > 0 ? double(total) / double(runs) / 1e6 : 0;
    if (mean > 8) {
        static std::string failure;
        failure = "a redraw took " + std::to_string(mean) + " ms, over 8";
        state.SkipWithError(failure.c_str());
    }
}
BENCHMARK(BM_TileMapRedrawFullHd)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
