/*
 * Declares the alert service and the live list it hands out. A page asks AlertService for a stream
 * of one status and listens to alertsLoaded.
 */
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

#include "backend/company_scope.h"
#include "backend/realtime_list_stream.h"
#include "comms/alert.h"

// A forward declaration is enough for the unique_ptr member as long as the destructor is defined
// where the full type is known.
class AlertRepository;

// The workplace's alerts of one status, following the alerts table.
class AlertStream final : public RealtimeListStream
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlertStream)

public:
    AlertStream(CompanyScope scope, AlertStatus status, QObject *parent = nullptr);
    ~AlertStream() override;

Q_SIGNALS:
    void alertsLoaded(const QList<Alert> &alerts);

private:
    QCoro::Task<Delivery> fetch() override;
    QString feedCompanyId() const override;

    // Must stay above m_repository: members are initialised in declaration order and the
    // repository is made from this scope.
    CompanyScope m_scope;
    AlertStatus m_status;
    std::unique_ptr<AlertRepository> m_repository;
};

// The office's alerts: read, acknowledge, resolve, and the live list.
class AlertService
{
public:
    explicit AlertService(CompanyScope scope = CompanyScope());

    QCoro::Task<QList<Alert>> getOpenAlerts();
    // Taken by value so that the coroutine owns its copy while suspended; a reference could
    // outlive the caller's alert.
    QCoro::Task<> acknowledge(Alert alert);
    QCoro::Task<> resolve(Alert alert, QString note);
    // The caller owns the stream, which is created without a QObject parent.
    std::unique_ptr<AlertStream> streamAlerts(AlertStatus status) const;

    static ListRefreshSignals &inboxRefreshSignals();

private:
    CompanyScope m_scope;
};
