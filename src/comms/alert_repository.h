#pragma once

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include "comms/alert.h"

// The office alert inbox of the active workplace.
class AlertRepository
{
public:
    virtual ~AlertRepository() = default;

    // Newest detection first. Read failures reach the caller unmapped.
    virtual QCoro::Task<QList<Alert>> getOpenAlerts() = 0;
    virtual QCoro::Task<QList<Alert>> getAlerts(AlertStatus status) = 0;
    // Failures arrive as StateErrors with the write-error mapper's sentence.
    virtual QCoro::Task<> acknowledge(QString alertId) = 0;
    virtual QCoro::Task<> resolve(QString alertId, QString note) = 0;
};
