/*
 * Declares a repository that reads alerts and moves them on to acknowledged or resolved, as
 * coroutines working within the company scope it holds.
 */
#pragma once

#include "backend/company_scope.h"
#include "comms/alert_repository.h"

class SupabaseAlertRepository final : public AlertRepository
{
public:
    explicit SupabaseAlertRepository(CompanyScope scope);

    QCoro::Task<QList<Alert>> getOpenAlerts() override;
    QCoro::Task<QList<Alert>> getAlerts(AlertStatus status) override;
    QCoro::Task<> acknowledge(QString alertId) override;
    QCoro::Task<> resolve(QString alertId, QString note) override;

private:
    CompanyScope m_scope;
};
