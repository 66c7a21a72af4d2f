/*
 * Declares a broadcast repository that holds no state of its own: the company is passed into each
 * call.
 */
#pragma once

#include "comms/office_broadcast_repository.h"

class SupabaseOfficeBroadcastRepository final : public OfficeBroadcastRepository
{
public:
    QCoro::Task<int> countActiveDrivers(QString companyId) override;
    QCoro::Task<OfficeBroadcastResult> sendBroadcast(QString companyId, QString idempotencyKey,
                                                     QString message) override;
};
