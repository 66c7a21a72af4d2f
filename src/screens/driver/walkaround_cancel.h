#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "checks/pending_operations_store.h"
#include "fleet/shift_vehicle_usage_service.h"
#include "platform/ui/dialogs.h"

class QToolButton;

namespace platform {
class Router;
} // namespace platform

// Cancelling a running walkaround from any of its steps: the close button of the step's app
// bar, the confirmation, the server-side cancellation of the driver's incomplete vehicle use,
// the removal of the local draft and the way back to the driver home. Each step decides whether
// it has progress worth asking about, and passes onCleared to stop itself saving the draft
// again once it is gone.
class WalkaroundCancel
{
public:
    WalkaroundCancel() = delete;

    static inline const QString driverHomeLocation = QStringLiteral("/driver");

    // A close-icon button for the leading slot of the step's app bar.
    static QToolButton *appBarButton(std::function<void()> onPressed, QWidget *parent = nullptr);

    static platform::ui::ConfirmRequest question();

    // True when the walkaround was cancelled and the driver sent home; false when the driver
    // kept going or the page closed meanwhile. Without a usage service, one over the active
    // workplace.
    static QCoro::Task<bool> request(QPointer<QWidget> page, platform::ui::Dialogs &dialogs,
                                     platform::Router &router, bool hasProgress,
                                     PendingOperationsStore store, std::optional<QString> usageId,
                                     std::function<void()> onCleared = {},
                                     std::optional<ShiftVehicleUsageService> usageService = {});

    // Without progress there is nothing to lose: yes at once, no dialog.
    static QCoro::Task<bool> confirm(platform::ui::Dialogs &dialogs, bool hasProgress);

    // Asks the server to cancel the incomplete use (the given id, else the draft's; a failure
    // there does not stop the cancellation), then removes the draft and runs onCleared. A
    // draft that cannot be read ends it with that failure, before anything is removed.
    static QCoro::Task<> abandonInProgress(std::function<void()> onCleared,
                                           PendingOperationsStore store,
                                           std::optional<QString> usageId,
                                           std::optional<ShiftVehicleUsageService> usageService);
};
