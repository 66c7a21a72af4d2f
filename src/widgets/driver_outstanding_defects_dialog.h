#pragma once

#include <QDialog>
#include <QList>
#include <qcoro/qcorotask.h>

#include "checks/defect.h"
#include "fleet/vehicle.h"
#include "time/company_clock.h"

namespace platform {
class Router;
}

// "Outstanding defects": the vehicle's open defects, shown before a walkaround may start on it.
// Only "Acknowledge & continue" answers yes; "View details" answers no and opens the vehicle's
// history. Not dismissed by a click outside it.
class DriverOutstandingDefectsDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverOutstandingDefectsDialog)

public:
    enum Answer { cancelled = 0, acknowledged = 1, viewDetails = 2 };

    DriverOutstandingDefectsDialog(const Vehicle &vehicle, const QList<Defect> &defects,
                                   const CompanyClock &clock, QWidget *parent);
    ~DriverOutstandingDefectsDialog() override;

    static QCoro::Task<bool> show(QWidget *context, platform::Router &router, CompanyClock clock,
                                  QList<Defect> defects, Vehicle vehicle);
};
