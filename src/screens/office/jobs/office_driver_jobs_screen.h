#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "fleet/driver_vehicle_job.h"
#include "platform/async/generation.h"

class DriverVehicleJobService;
class OfficeBusyButton;
class QLabel;
class QPushButton;

// The office's cleaning jobs and run-outs ("/office/driver-jobs?kind="): one kind or all, by
// status, each row opening the job; allocation opens over it and the list reloads when it closes.
class OfficeDriverJobsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriverJobsScreen)

public:
    explicit OfficeDriverJobsScreen(std::optional<DriverVehicleJobKind> kind,
                                    QWidget *parent = nullptr);
    ~OfficeDriverJobsScreen() override;

    void reload();
    std::optional<DriverVehicleJobKind> kind() const { return m_kind; }
    DriverVehicleJobStatus status() const { return m_status; }
    // The jobs shown, in the backend's order; empty while loading or after a failure.
    const QList<DriverVehicleJob> &jobs() const { return m_jobs; }

Q_SIGNALS:
    void stateShown();

private:
    QCoro::Task<> load(platform::Generation::Ticket ticket);
    QCoro::Task<> openAllocation();
    void selectStatus(DriverVehicleJobStatus status);
    void showBody(QWidget *body);
    QWidget *emptyState();
    QWidget *jobRow(const DriverVehicleJob &job);

    std::optional<DriverVehicleJobKind> m_kind;
    DriverVehicleJobStatus m_status = DriverVehicleJobStatus::open;
    std::unique_ptr<DriverVehicleJobService> m_service;
    platform::Generation m_loads;
    QList<DriverVehicleJob> m_jobs;
    QList<QPair<DriverVehicleJobStatus, QPushButton *>> m_chips;
    QWidget *m_bodyHolder = nullptr;
    QWidget *m_body = nullptr;
};

// One job ("/office/driver-job/:jobId"): its readings, notes and, while open, "Cancel job".
class OfficeDriverJobDetailScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriverJobDetailScreen)

public:
    explicit OfficeDriverJobDetailScreen(QString jobId, QWidget *parent = nullptr);
    ~OfficeDriverJobDetailScreen() override;

    void reload();
    bool isCancelling() const { return m_cancelling; }

Q_SIGNALS:
    void stateShown();

private:
    QCoro::Task<> load(platform::Generation::Ticket ticket);
    QCoro::Task<> cancel();
    void render();
    void showBody(QWidget *body);

    QString m_jobId;
    std::unique_ptr<DriverVehicleJobService> m_service;
    platform::Generation m_loads;
    std::optional<DriverVehicleJob> m_job;
    bool m_cancelling = false;
    std::optional<QString> m_error;
    QWidget *m_bodyHolder = nullptr;
    QWidget *m_body = nullptr;
};
