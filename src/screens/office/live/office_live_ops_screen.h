#pragma once

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

#include "backend/debounced_realtime_refresher.h"
#include "pages/office/live_ops_data.h"

class AlertService;
class AttendanceService;
class CheckService;
class CompanyService;
class DefectService;
class DepotDeviceService;
class DepotService;
class ShiftVehicleUsageService;
class VehicleService;
class OfficeLiveRecordLoads;
class QVBoxLayout;

// The live operations board ("/office/live"): today's shifts with arrival, vehicle, walkaround,
// alerts and live state, beside the depot devices and the open alerts. Attendance, alert and
// vehicle-usage changes reload it 400 ms after the last one, without a spinner; once a
// snapshot is shown a failing reload leaves it on screen.
class OfficeLiveOpsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeLiveOpsScreen)

public:
    static constexpr std::chrono::milliseconds softRefreshDebounce{400};

    struct Options
    {
        // None: RepositoryFactory::realtime. Tests hand in a fake feed.
        DebouncedRealtimeRefresher::GatewayFactory gateways;
        // None: the board's own reads through its facades. Tests hand in loads that finish
        // when, and in the order, they choose.
        std::function<QCoro::Task<LiveOpsDataPtr>()> load;
    };

    explicit OfficeLiveOpsScreen(QWidget *parent = nullptr);
    OfficeLiveOpsScreen(Options options, QWidget *parent);
    ~OfficeLiveOpsScreen() override;

    // The snapshot on screen, none before the first successful load.
    LiveOpsDataPtr shownData() const { return m_shown; }
    DebouncedRealtimeRefresher &refresher();
    // The Refresh button: reloads in the background; what is shown stays until it succeeds.
    void refresh();

Q_SIGNALS:
    // A new snapshot (or the first load's error card) has been laid out.
    void snapshotShown();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<LiveOpsDataPtr> load();
    QCoro::Task<LiveOpsDataPtr> readAll();
    void showRecord(LiveOpsDataPtr data);
    void render();
    void showLoading();
    void showFailure(const QString &sentence);
    void setBody(QWidget *content);
    QWidget *buildWorkspace();
    QWidget *buildDriversSection();
    QWidget *buildDriversTable(const LiveOpsData &snapshot);
    QWidget *buildRow(const LiveShiftPresentation &row, bool last);
    QWidget *buildSupportingColumn();

    std::unique_ptr<CompanyService> m_companyService;
    std::unique_ptr<AttendanceService> m_attendanceService;
    std::unique_ptr<AlertService> m_alertService;
    std::unique_ptr<DepotService> m_depotService;
    std::unique_ptr<DepotDeviceService> m_deviceService;
    std::unique_ptr<CheckService> m_checkService;
    std::unique_ptr<VehicleService> m_vehicleService;
    std::unique_ptr<DefectService> m_defectService;
    std::unique_ptr<ShiftVehicleUsageService> m_usageService;

    std::function<QCoro::Task<LiveOpsDataPtr>()> m_load;
    QVBoxLayout *m_contentLayout = nullptr;
    QWidget *m_headline = nullptr;
    QWidget *m_body = nullptr;
    LiveOpsDataPtr m_shown;
    // Each shift's row tint on the snapshot shown, and on the one before, which the shown
    // snapshot's rows change from.
    QHash<QString, QColor> m_rowTints;
    QHash<QString, QColor> m_formerRowTints;
    // Last: gone before anything its loads show into.
    std::unique_ptr<OfficeLiveRecordLoads> m_loads;
};
