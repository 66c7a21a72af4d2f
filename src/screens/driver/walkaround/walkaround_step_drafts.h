#pragma once

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "checks/pending_operations_store.h"
#include "checks/walkaround_draft.h"
#include "fleet/vehicle.h"

// What the walkaround's step pages (mileage, tread) share around the device's one draft.
class WalkaroundStepDrafts
{
public:
    WalkaroundStepDrafts() = delete;

    // The step's vehicle; none when it cannot be read (the page keeps its defaults).
    static QCoro::Task<std::optional<Vehicle>> loadVehicle(QString vehicleId);
    // The stored draft; none when there is none or it cannot be read.
    static QCoro::Task<std::optional<WalkaroundDraft>> loadStored(PendingOperationsStore store);
    // Writes the step's draft over the stored one. A draft of the same vehicle that a later
    // step already owns is left alone; one of the same vehicle keeps its start and its client
    // operation id, one of another vehicle is replaced whole. stillWanted is asked once the
    // stored draft is read (a cancelled walkaround writes nothing more). True when written.
    static QCoro::Task<bool> save(PendingOperationsStore store, WalkaroundDraft draft,
                                  std::function<bool()> stillWanted);
};
