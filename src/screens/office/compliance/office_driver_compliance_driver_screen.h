#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "documents/driver_compliance.h"
#include "platform/async/generation.h"

class DriverComplianceService;
class QLabel;
class OfficeRecordPage;

// "/office/driver-compliance/driver/:driverId": one driver's compliance records, with adding a
// record and, per record, approving, rejecting, asking for evidence, its evidence and
// archiving.
class OfficeDriverComplianceDriverScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriverComplianceDriverScreen)

public:
    explicit OfficeDriverComplianceDriverScreen(QString driverId, QWidget *parent = nullptr);
    ~OfficeDriverComplianceDriverScreen() override;

    bool isLoading() const;
    bool isBusy() const { return m_busy; }

    // Loads the records and the active types afresh, side by side.
    void _reload();

Q_SIGNALS:
    void loadSettled();
    void typesSettled();
    // An add, verify or archive has ended (written or not).
    void actionSettled();

private:
    QCoro::Task<> loadTypes(platform::Generation::Ticket ticket);
    // The driver's name under the header, once the workplace's members are read.
    QCoro::Task<> loadDriverName();
    QCoro::Task<> _createRecord();
    QCoro::Task<> _verify(QString recordId, ComplianceVerificationAction action);
    QCoro::Task<> _archive(QString recordId);
    // Runs one write with the page busy, then reloads when it went through.
    QCoro::Task<> _write(QCoro::Task<DriverComplianceRecord> write);
    void render();

    QString m_driverId;
    std::shared_ptr<DriverComplianceService> m_service;
    platform::Generation m_typeLoads;
    bool m_loadingTypes = true;
    bool m_busy = false;
    std::optional<QList<DriverComplianceRecord>> m_records;
    // None while loading or after a failed load.
    std::optional<QList<ComplianceType>> m_types;
    QLabel *m_driverName = nullptr;
    OfficeRecordPage *m_frame = nullptr;
};
