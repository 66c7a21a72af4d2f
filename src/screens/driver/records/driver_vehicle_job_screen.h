#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

#include "fleet/driver_vehicle_job.h"
#include "fleet/vehicle.h"
#include "widgets/run_out_readings_form.h"

class DriverPageFrame;
class DriverPageLoader;
class QLabel;
class QPlainTextEdit;

namespace platform {
class Router;
}

// The driver's screen for one allocated job: a cleaning job marked complete with optional
// notes, or a run out started with its readings and completed with its end readings once the
// driver confirms the office's reason. Never touches the driver's vehicle use.
class DriverVehicleJobScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverVehicleJobScreen)

public:
    DriverVehicleJobScreen(platform::Router &router, QString jobId, QWidget *parent = nullptr);
    ~DriverVehicleJobScreen() override;

    bool isLoading() const;
    bool isBusy() const { return m_busy; }
    bool isConfirmed() const { return m_confirmed; }
    std::optional<DriverVehicleJob> job() const { return m_job; }
    QString errorText() const { return m_error.value_or(QString()); }
    void reload();

Q_SIGNALS:
    void loaded();

private:
    struct Data
    {
        DriverVehicleJob job;
        std::optional<Vehicle> vehicle;
    };
    static QCoro::Task<Data> load(QString jobId);
    QCoro::Task<> runLoad();
    QCoro::Task<> startRunOut(RunOutReadingsValue readings);
    QCoro::Task<> complete(bool runOut, std::optional<RunOutReadingsValue> endReadings);
    void goBack();
    void setConfirmed(bool confirmed);
    void render();
    void renderState();
    QWidget *jobBody();
    QWidget *completionConfirm();

    platform::Router &m_router;
    QString m_jobId;
    // A read has ended: a reload no longer says the job is loading.
    bool m_everLoaded = false;
    std::optional<DriverVehicleJob> m_job;
    std::optional<Vehicle> m_vehicle;
    QString m_notes;
    // Kept between prompts, as typed, for an end reading below the run's start.
    QString m_overrideReason;
    bool m_busy = false;
    bool m_confirmed = false;
    std::optional<QString> m_error;

    DriverPageLoader *m_loader = nullptr;
    DriverPageFrame *m_frame = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    RunOutReadingsForm *m_form = nullptr;
    QWidget *m_cta = nullptr;
    QLabel *m_errorLabel = nullptr;
    QWidget *m_tickRow = nullptr;
};
