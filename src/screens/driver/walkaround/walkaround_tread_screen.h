/*
 * Holds the state of the tread page: the readings and the fetched vehicle, from which the page
 * works out the positions to ask for and whether it may go on, and the flags that steer saving and
 * leaving.
 */
#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

#include "app/app_routes.h"
#include "checks/pending_operations_store.h"
#include "checks/walkaround_check.h"
#include "fleet/vehicle.h"
#include "platform/ui/dialogs.h"

class DriverPageFrame;
class DriverHomePrimaryActionButton;
class DriverTreadEmptyCard;
class QLabel;
class TyreTreadDepthCard;
namespace platform {
class Router;
}

// "/driver/walkaround-tread": the tread depth of each tyre, between the mileage step and the
// checklist. It keeps the walkaround draft at this step and hands on what it was given.
class WalkaroundTreadScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WalkaroundTreadScreen)

public:
    WalkaroundTreadScreen(platform::Router &router, AppRoutes::WalkaroundStepArgs args,
                          QWidget *parent = nullptr);
    ~WalkaroundTreadScreen() override;

    // Worked out from the readings and the vehicle on each call, so it can change without a new
    // reading when the vehicle arrives.
    bool canContinue() const;
    const QList<TyreTreadReading> &readings() const { return m_readings; }
    // Counts draft saves alone; a running vehicle load or cancel does not show here.
    int workInFlight() const { return m_writesInFlight; }
    // False while the vehicle is loading and also after it could not be read.
    bool vehicleLoaded() const { return m_vehicle.has_value(); }

private:
    void refresh();
    void onReadingChanged(const TyreTreadReading &reading);
    bool includeDualRear() const;
    bool includeSpare() const;
    void persist();
    QCoro::Task<> _loadVehicle();
    QCoro::Task<> _restoreThenSave();
    QCoro::Task<> _saveDraft();
    QCoro::Task<> _continue();
    QCoro::Task<> _cancel();

    platform::Router &m_router;
    AppRoutes::WalkaroundStepArgs m_args;
    PendingOperationsStore m_store;
    platform::ui::WidgetDialogs m_dialogs;
    QList<TyreTreadReading> m_readings;
    std::optional<Vehicle> m_vehicle;
    bool m_leaving = false;
    bool m_continuing = false;
    // Can go above one, because each changed reading starts a save without waiting for the one
    // before.
    int m_writesInFlight = 0;

    DriverPageFrame *m_frame = nullptr;
    TyreTreadDepthCard *m_card = nullptr;
    DriverTreadEmptyCard *m_summary = nullptr;
    DriverHomePrimaryActionButton *m_continueButton = nullptr;
};
