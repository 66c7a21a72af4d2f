// The boundary map's redraw at full HD: 1,920 × 1,080 with 40 satellite tiles in view and a drawn
// perimeter of 200 numbered vertices, as the polygon editor repaints while a vertex is dragged
// (each frame moves one vertex). Drawn through the view's own paint routine, as its paint event
// draws. Held to 8 ms on one core on average; a slower run is reported as an error. A second case
// pans the map a pixel a frame, so the imagery is laid out afresh every time; it is reported,
// not held to the budget.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <ctime>
#include <string>

#include "bench_aims.h"
#include "sites/map_projection.h"
#include "widgets/tile_map_view.h"

namespace {

// The CPU time this thread has used, in nanoseconds: on a shared machine the wall time also
// counts the time spent waiting for the core.
qint64 tileBenchThreadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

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

TileLayerSettings tileBenchLayer()
{
    TileLayerSettings layer = PlimsorraMapTiles::satellite();
    layer.urlTemplate.clear(); // drawn from tiles already in memory; nothing is fetched
    return layer;
}

TileMapView::Options tileBenchOptions()
{
    TileMapView::Options options;
    options.layer = tileBenchLayer();
    return options;
}

// Full HD on a camera whose view starts on a tile corner (exactly 8 × 5 tiles, all in memory),
// with a wavy perimeter of 200 vertices round the middle; returns the vertices.
QList<GeoCoordinate> tileBenchSetUp(TileMapView &view)
{
    view.resize(1920, 1080);
    const double corner = 256 * 65536.0;
    const GeoCoordinate centre
        = MapProjection::fromWorldPixel({corner + 960, corner - 131072 + 540}, 17);
    view.setCamera({centre, 17});
    const QList<MapTileSlot> tiles
        = MapProjection::visibleTiles(view.camera(), QSizeF(view.size()), tileBenchLayer());
    for (qsizetype i = 0; i < tiles.size(); ++i)
        view.primeTile(tiles.at(i).address, tileBenchImage(int(i)));
    QList<GeoCoordinate> vertices;
    for (int k = 0; k < 200; ++k) {
        const double a = 2 * M_PI * k / 200;
        const double r = 380 + 60 * std::sin(5 * a);
        vertices.append(view.positionAt({960 + r * std::cos(a), 540 + r * std::sin(a)}));
    }
    view.setPolygon(vertices, 17);
    return vertices;
}

void BM_TileMapRedrawFullHd(benchmark::State &state)
{
    TileMapView view(tileBenchOptions());
    const QList<GeoCoordinate> vertices = tileBenchSetUp(view);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    // The editor has drawn the map before the drag starts: the imagery is laid out and the
    // markers drawn once, untimed.
    {
        QPainter painter(&image);
        view.paintMap(painter);
    }
    qint64 total = 0;
    qint64 cpuTotal = 0;
    qint64 runs = 0;
    for (auto _ : state) {
        // The dragged vertex moves a pixel each frame, to and fro.
        QList<GeoCoordinate> dragged = vertices;
        dragged[0] = view.positionAt(view.pixelFor(vertices.at(0)) + QPointF(double(runs % 2), 0));
        QElapsedTimer timer;
        timer.start();
        const qint64 cpuStart = tileBenchThreadCpuNanoseconds();
        view.setPolygon(dragged, 0);
        QPainter painter(&image);
        view.paintMap(painter);
        painter.end();
        total += timer.nsecsElapsed();
        cpuTotal += tileBenchThreadCpuNanoseconds() - cpuStart;
        ++runs;
    }
    state.counters["tiles"] = view.tilesDrawn();
    const double cpuMean = runs > 0 ? double(cpuTotal) / double(runs) / 1e6 : 0;
    state.counters["cpu_ms"] = cpuMean;
    if (view.tilesDrawn() != 40) {
        state.SkipWithError("the view did not draw 40 tiles");
        return;
    }
    const double mean = runs > 0 ? double(total) / double(runs) / 1e6 : 0;
    bench_aims::recordMilliseconds("BM_TileMapRedrawFullHd", mean);
    if (mean > 8) {
        static std::string failure;
        failure = "a redraw took " + std::to_string(mean) + " ms (" + std::to_string(cpuMean)
            + " ms of CPU time), over 8";
        state.SkipWithError(failure.c_str());
    }
}
BENCHMARK(BM_TileMapRedrawFullHd)->Unit(benchmark::kMillisecond);

void BM_TileMapPanFullHd(benchmark::State &state)
{
    TileMapView view(tileBenchOptions());
    tileBenchSetUp(view);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    int frame = 0;
    for (auto _ : state) {
        // A pixel left, then back: the same 40 tiles, laid out afresh each frame.
        view.setCamera(MapProjection::panned(view.camera(), {frame % 2 == 0 ? 1.0 : -1.0, 0}));
        ++frame;
        QPainter painter(&image);
        view.paintMap(painter);
        painter.end();
    }
    state.counters["layouts"] = view.baseLayouts();
}
BENCHMARK(BM_TileMapPanFullHd)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench_aims::AimReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.printTime("BM_TileMapRedrawFullHd",
                       "Boundary map redraw at full HD:", "aim: under 8 ms");
    reporter.printTime("BM_TileMapPanFullHd", "Boundary map pan at full HD:", "no aim set");
    benchmark::Shutdown();
    return 0;
}
