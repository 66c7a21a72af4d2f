#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

#include "backend/company_scope.h"
#include "comms/alert.h"

class AlertRepository;
class RealtimeGateway;
class RealtimeSubscription;

// Asks every live alert list to reload (a push about a new alert, say).
class AlertInboxRefreshSignals final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlertInboxRefreshSignals)

public:
    AlertInboxRefreshSignals() = default;
    void requestRefresh() { Q_EMIT refreshRequested(); }

Q_SIGNALS:
    void refreshRequested();
};

// The workplace's alerts of one status, reloaded on every change the realtime feed reports, on
// every return of the feed and on every inbox refresh. Nothing happens until listen(). Failures
// arrive as loadFailed and leave the stream open; only cancel() ends it.
//
// Reloads may overlap; a list is delivered only when no later-started reload has delivered yet,
// so an older answer never replaces a newer one.
class AlertStream final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlertStream)

public:
    AlertStream(CompanyScope scope, AlertStatus status, QObject *parent = nullptr);
    ~AlertStream() override;

    // Loads once, then follows the feed. A second call does nothing.
    QCoro::Task<> listen();
    // Stops every source; a reload still running delivers nothing.
    QCoro::Task<> cancel();

Q_SIGNALS:
    void alertsLoaded(const QList<Alert> &alerts);
    void loadFailed(const QString &message);

private:
    QCoro::Task<> reload();
    void startReload();

    CompanyScope m_scope;
    AlertStatus m_status;
    std::unique_ptr<AlertRepository> m_repository;
    std::unique_ptr<RealtimeGateway> m_gateway;
    std::shared_ptr<RealtimeSubscription> m_subscription;
    quint64 m_nextTicket = 0;
    quint64 m_deliveredTicket = 0;
    bool m_listening = false;
    bool m_cancelled = false;
};

// The office's alerts: read, acknowledge, resolve, and the live list.
class AlertService
{
public:
    explicit AlertService(CompanyScope scope = CompanyScope());

    QCoro::Task<QList<Alert>> getOpenAlerts();
    QCoro::Task<> acknowledge(Alert alert);
    QCoro::Task<> resolve(Alert alert, QString note);
    std::unique_ptr<AlertStream> streamAlerts(AlertStatus status) const;

    static AlertInboxRefreshSignals &inboxRefreshSignals();

private:
    CompanyScope m_scope;
};
