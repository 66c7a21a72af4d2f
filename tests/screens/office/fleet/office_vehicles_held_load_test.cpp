/*
 * Drives the vehicles screen with loads that finish when the test says so, in whatever order it
 * chooses. Each load parks a promise in a shared list, and the test completes promises by index to
 * make an older load end last, or to end one after the screen is gone.
 */
#include <QApplication>
#include <QPromise>
#include <gtest/gtest.h>
#include <memory>
#include <qcoro/qcorofuture.h>

#include "screens/office/fleet/office_vehicles_screen.h"
#include "screens/office/fleet/office_vehicles_table_model.h"
#include "support/await_task.h"
#include "support/office_shell_host.h"

namespace office_vehicles_held_load_test {

using testsupport::pumpUntil;
using HeldVehiclePromises = QList<std::shared_ptr<QPromise<VehiclesBoardData>>>;

// The list is taken by shared pointer value so the suspended coroutine keeps its own hold on it. A
// promise's index is the order in which its load began.
QCoro::Task<VehiclesBoardData> heldVehiclesLoad(std::shared_ptr<HeldVehiclePromises> held)
{
    auto promise = std::make_shared<QPromise<VehiclesBoardData>>();
    promise->start();
    held->append(promise);
    QFuture<VehiclesBoardData> future = promise->future();
    VehiclesBoardData data = co_await future;
    co_return data;
}

VehiclesBoardData heldBoardOf(const char *registration)
{
    Vehicle vehicle;
    vehicle.id = QString::fromLatin1(registration);
    vehicle.registration = QString::fromLatin1(registration);
    VehiclesBoardData data;
    data.vehicles = {vehicle};
    return data;
}

void finishHeld(HeldVehiclePromises &held, int index, VehiclesBoardData data)
{
    // The result must go in before finish(), since a finished promise takes no more results.
    held.at(index)->addResult(std::move(data));
    held.at(index)->finish();
}

TEST(OfficeVehiclesScreenLoads, TheNewestLoadWinsAndALoadEndingAfterThePageLeftIsDropped)
{
    auto held = std::make_shared<HeldVehiclePromises>();
    OfficeVehiclesScreen::Options options;
    options.load = [held] { return heldVehiclesLoad(held); };
    auto screen = std::make_unique<OfficeVehiclesScreen>(options, nullptr);
    testsupport::standInOfficeShell(screen.get());
    screen->show();
    ASSERT_EQ(held->size(), 1);
    screen->refresh();
    ASSERT_EQ(held->size(), 2);
    finishHeld(*held, 1, heldBoardOf("NEW 1"));
    ASSERT_TRUE(pumpUntil([&] { return screen->model()->rowCount() == 1; }));
    // Load 0 ends after load 1, and its board must not replace the newer one.
    finishHeld(*held, 0, heldBoardOf("OLD 1"));
    // A dropped result gives no signal to wait for, so the event loop is simply run.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(screen->model()->vehicles().first().registration, QStringLiteral("NEW 1"));

    screen->refresh();
    ASSERT_EQ(held->size(), 3);
    screen.reset();
    // The page is already destroyed; the check is that resuming this load does not touch it.
    finishHeld(*held, 2, heldBoardOf("LATE 1"));
    QApplication::processEvents();
    QApplication::processEvents();
}

} // namespace office_vehicles_held_load_test
