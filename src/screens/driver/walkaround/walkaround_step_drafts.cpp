/*
 * Gives the step pages one place to read the vehicle and the stored draft and to write their own
 * draft back. Failures while reading in the two loaders become an empty optional, whereas a
 * failing read or write in save reaches the caller.
 */
#include "screens/driver/walkaround/walkaround_step_drafts.h"

#include <exception>

#include "fleet/vehicle_service.h"
#include "platform/time/clock.h"

QCoro::Task<std::optional<Vehicle>> WalkaroundStepDrafts::loadVehicle(QString vehicleId)
{
    try {
        VehicleService vehicles;
        const std::optional<Vehicle> vehicle = co_await vehicles.getVehicleById(vehicleId);
        co_return vehicle;
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<WalkaroundDraft>>
WalkaroundStepDrafts::loadStored(PendingOperationsStore store)
{
    std::optional<Json> stored;
    try {
        stored = co_await store.loadWalkaroundDraft();
    } catch (const std::exception &) {
        stored.reset();
    }
    co_return WalkaroundDraft::tryParse(stored);
}

QCoro::Task<bool> WalkaroundStepDrafts::save(PendingOperationsStore store, WalkaroundDraft draft,
                                             std::function<bool()> stillWanted)
{
    const std::optional<Json> storedJson = co_await store.loadWalkaroundDraft();
    // Asked after the read, since the page may be cancelled or destroyed while that is pending.
    // Nothing suspends between this check and the start of the write.
    if (stillWanted && !stillWanted())
        co_return false;
    const std::optional<WalkaroundDraft> stored = WalkaroundDraft::tryParse(storedJson);
    const bool sameVehicle = stored && stored->vehicleId == draft.vehicleId;
    // The steps run in the order of the enum: a later one owns the draft once reached.
    if (sameVehicle && int(stored->resumeStep) > int(draft.resumeStep))
        co_return false;
    const platform::DateTime now = platform::Clock::nowUtc().toLocal();
    // Whatever the caller put in startedAt and clientOperationId is overwritten here, so a page
    // can leave both unset.
    draft.startedAt
        = WalkaroundDraft::lockStartedAt(sameVehicle ? stored->startedAt : std::nullopt, now)
              .toLocal()
              .toIso8601String();
    draft.clientOperationId = sameVehicle ? stored->clientOperationId : std::nullopt;
    co_await store.saveWalkaroundDraft(draft.toJson());
    co_return true;
}
