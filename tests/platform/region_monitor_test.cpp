/*
 * Checks the simulated region monitor, which is given circles to watch and is then told where the
 * device is or which circle it crossed. Reports go to a background handler and to the crossed
 * signal, and the tests turn them into short texts to compare their order.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "platform/errors/errors.h"
#include "platform/location/region_monitor.h"
#include "support/await_task.h"

namespace {

using platform::RegionCrossing;
using platform::RegionCrossingReport;
using platform::SimulatedRegionMonitor;
using platform::WatchedRegion;
using testsupport::awaitTask;

// A spy keeps each emission as a list of variants, here with the report as its first element. One
// text per report lets a single comparison cover kind, id and order.
QStringList crossings(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &arguments : spy) {
        const auto report = arguments.first().value<RegionCrossingReport>();
        texts.append((report.crossing == RegionCrossing::enter ? QStringLiteral("enter ")
                                                               : QStringLiteral("exit "))
                     + report.regionId);
    }
    return texts;
}

TEST(SimulatedRegionMonitor, MovingTheDeviceReportsExitsBeforeEntries)
{
    SimulatedRegionMonitor monitor;
    // Two circles about 1.1 km apart, and one around both.
    awaitTask(monitor.watchRegions({{QStringLiteral("a"), 50.90, -1.40, 200},
                                    {QStringLiteral("b"), 50.91, -1.40, 200},
                                    {QStringLiteral("wide"), 50.905, -1.40, 5000}}));
    QSignalSpy spy(&monitor, &SimulatedRegionMonitor::crossed);
    // The centre of a lies about 550 m from the centre of wide, so both are entered, while b is
    // out of reach.
    monitor.moveTo(50.90, -1.40);
    monitor.moveTo(50.9001, -1.40); // still inside a
    monitor.moveTo(50.91, -1.40);
    // The last move leaves a and reaches b but never leaves wide, so wide is reported once.
    EXPECT_EQ(crossings(spy), (QStringList{"enter a", "enter wide", "exit a", "enter b"}));
    const auto last = spy.last().first().value<RegionCrossingReport>();
    EXPECT_EQ(last.latitude, 50.91);
    // moveTo was given no accuracy here, so this is its default.
    EXPECT_EQ(last.accuracyMetres, 10);
}

TEST(SimulatedRegionMonitor, WatchingReplacesTheCirclesAndTheBackgroundHandlerHearsFirst)
{
    SimulatedRegionMonitor monitor;
    // Both listeners append to the same list, which makes their order visible.
    QStringList heard;
    monitor.setBackgroundHandler([&](const RegionCrossingReport &report) {
        heard.append(QStringLiteral("background ") + report.regionId);
    });
    QObject::connect(&monitor, &SimulatedRegionMonitor::crossed, &monitor,
                     [&](const RegionCrossingReport &report) {
                         heard.append(QStringLiteral("app ") + report.regionId);
                     });

    awaitTask(monitor.watchRegions({{QStringLiteral("a"), 50.9, -1.4, 100}}));
    awaitTask(monitor.watchRegions({{QStringLiteral("b"), 50.9, -1.4, 100}}));
    EXPECT_EQ(monitor.watchedRegions(),
              (QList<WatchedRegion>{{QStringLiteral("b"), 50.9, -1.4, 100}}));
    // The second watchRegions dropped a, so this crossing is refused and reaches neither listener.
    EXPECT_FALSE(monitor.crossRegion(QStringLiteral("a"), RegionCrossing::enter));
    EXPECT_TRUE(monitor.crossRegion(QStringLiteral("b"), RegionCrossing::enter));
    EXPECT_EQ(heard, (QStringList{"background b", "app b"}));

    // The failure is spent on one call: the first stopWatching throws, the second goes through.
    monitor.failNextCallWith(QStringLiteral("Region monitoring is unavailable."));
    EXPECT_THROW(awaitTask(monitor.stopWatching()), platform::StateError);
    awaitTask(monitor.stopWatching());
    EXPECT_TRUE(monitor.watchedRegions().isEmpty());
}

} // namespace
