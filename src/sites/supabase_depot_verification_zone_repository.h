/*
 * Declares three zone reads (active ones of the company, those of one depot, those of several)
 * plus save and delete. They are coroutines whose arguments are taken by value, so these survive
 * while a call is suspended.
 */
#pragma once

#include "backend/company_scope.h"
#include "sites/depot_verification_zone_repository.h"

// The depot_verification_zones table of the backend, over the caller's scope.
class SupabaseDepotVerificationZoneRepository final : public DepotVerificationZoneRepository
{
public:
    explicit SupabaseDepotVerificationZoneRepository(CompanyScope scope);

    QCoro::Task<QList<DepotVerificationZone>> getActiveZonesForCompany() override;
    QCoro::Task<QList<DepotVerificationZone>> getZonesForDepot(QString depotId) override;
    QCoro::Task<QList<DepotVerificationZone>> getZonesForDepots(QStringList depotIds) override;
    QCoro::Task<DepotVerificationZone> saveZone(DepotVerificationZone zone) override;
    QCoro::Task<> deleteZone(QString zoneId) override;

private:
    CompanyScope m_scope;
};
