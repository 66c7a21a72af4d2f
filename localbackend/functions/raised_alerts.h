#pragma once

#include <QDateTime>
#include <QString>

#include "localbackend/local_backend.h"

// The alerts the hosted backend raises for a workplace's office from what happens in its
// operations, and what a critical defect does to its vehicle. Each alert is raised once for its
// cause: the same event again raises nothing more.
namespace localbackend::functions::raised_alerts {

// Stores the alert unless one was raised for the same cause before; whether it stored one.
bool raiseOnce(LocalBackend &backend, const QString &companyId, const QString &cause, Json alert);

// Stores the fleet usage alert (its alert_type, message and related record) for the vehicle and
// driver of the row that caused it, unless one of the type was raised for that record before.
bool raiseFleetUsageOnce(LocalBackend &backend, const Json &cause, Json alert);

// The office moving a record's clock-in or clock-out time, from `before` to `after`: one alert
// per change, so the inbox keeps who moved what.
void raiseAttendanceAdjusted(LocalBackend &backend, const Json &before, const Json &after);

// The alerts whose moment came in the backend's clock time after `from` and up to `until`: a
// driver not arrived by the end of the grace period, a walkaround missing by its deadline, a
// shift ended with no clock-in, an active vehicle idle for two weeks.
void raiseDueAlerts(LocalBackend &backend, const QDateTime &from, const QDateTime &until);

// The triggers on defects (a critical one raises its alert and, where the company says so, takes
// the vehicle out of service), on mileage readings and fuel entries (an implausible one raises a
// fleet usage alert), on shifts, jobs and vehicle uses (an out-of-service vehicle given to one),
// and the sweep of due alerts as the backend's clock moves.
void registerAlertEffects(LocalBackend &backend);

} // namespace localbackend::functions::raised_alerts
