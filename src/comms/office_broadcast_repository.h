#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include "comms/office_broadcast_result.h"

// Messages from the office to every active driver of a workplace. Built without a scope, so
// both operations name the workplace. Every failure arrives as a StateError carrying the
// write-error mapper's sentence.
class OfficeBroadcastRepository
{
public:
    virtual ~OfficeBroadcastRepository() = default;

    virtual QCoro::Task<int> countActiveDrivers(QString companyId) = 0;
    // The key is the caller's: sending again with it answers the first broadcast as a replay.
    virtual QCoro::Task<OfficeBroadcastResult>
    sendBroadcast(QString companyId, QString idempotencyKey, QString message) = 0;
};
