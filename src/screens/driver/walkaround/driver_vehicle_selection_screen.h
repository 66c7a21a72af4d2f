#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

#include "checks/pending_operations_store.h"
#include "fleet/vehicle.h"
#include "platform/ui/dialogs.h"
#include "workplace/company.h"

class DriverPageFrame;
class DriverPageLoader;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
namespace platform {
class Router;
}

// "/driver/select-vehicle": the first step of a walkaround. Choosing a vehicle runs its gates
// in a fixed order (open defects, a blocking maintenance status, a restricted vehicle, an
// earlier use to close, another driver's use) and then goes on to the mileage step.
class DriverVehicleSelectionScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverVehicleSelectionScreen)

public:
    struct Params
    {
        std::optional<QString> shiftId{};
        std::optional<QString> usageId{};
        std::optional<QString> usageVehicleId{};
    };

    enum class LoadState { loading, failed, loaded };

    DriverVehicleSelectionScreen(platform::Router &router, Params params,
                                 QWidget *parent = nullptr);
    ~DriverVehicleSelectionScreen() override;

    LoadState loadState() const;
    bool isBusy() const { return m_busy; }
    // The registrations of the cards shown, in order.
    QStringList shownRegistrations() const;
    // Runs the selection of the vehicle as a tap on its card does; ignored while one runs.
    void selectVehicle(const Vehicle &vehicle);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static int columnsFor(int width);
    void renderList();
    void setBusy(bool busy);
    void requestCancel();
    QCoro::Task<> _load();
    QCoro::Task<> _selectVehicle(Vehicle vehicle);
    QCoro::Task<> _cancel();
    QCoro::Task<std::optional<QString>> _usageIdForSelection(Vehicle vehicle, Company company);

    platform::Router &m_router;
    Params m_params;
    PendingOperationsStore m_store;
    platform::ui::WidgetDialogs m_dialogs;
    QList<Vehicle> m_vehicles;
    bool m_busy = false;
    int m_columns = 1;

    DriverPageLoader *m_loader = nullptr;
    DriverPageFrame *m_frame = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_clearSearch = nullptr;
    QVBoxLayout *m_list = nullptr;
    QWidget *m_listHost = nullptr;
    QPointer<QWidget> m_listBody;
    QWidget *m_busyOverlay = nullptr;
};
