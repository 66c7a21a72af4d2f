#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>

#include "platform/json/json.h"

namespace localbackend {

class LocalBackend;

// What every area's demo seed needs to lay its rows once per day beside the others.
namespace demo_seed {

// An id from the area's own space, the day and a name: a second start on the same day lays
// nothing twice, and two areas never collide.
QString dayId(const QUuid &areaSpace, const QDate &day, const char *name);

// The stored form of a moment (UTC, milliseconds), as the server writes timestamps.
QString isoUtc(const QDateTime &value);

// The workplace's zone, Europe/London where it names none or an unknown one.
QTimeZone companyZone(const Json &company);

// The moment the story is told around: the backend's clock when it reads a time on the day the
// demo is laid for (in London, the demo workplace's zone), else nine in the morning of that day,
// for a demo laid for another day than the clock's.
QDateTime storyNow(const LocalBackend &backend, const QDate &today);

// What was planned for a time of day, on the latest day it had ended by now: a record laid for
// "this morning" that is still ahead when the demo starts lies on the day before. `minutes` is
// how long the record lasts from its start (its last moment must have passed too).
QDateTime pastOccurrence(const QDateTime &planned, const QDateTime &now, qint64 minutes = 0);

// Whether the driver can be put on a shift from `from` to `to`: none of their shifts (but the
// cancelled) overlaps it, and no leave or sickness in effect (approved, or recorded by the office)
// covers any of it.
bool driverIsFree(const LocalBackend &backend, const QString &driverId, const QDateTime &from,
                  const QDateTime &to);

// Whether leave or sickness in effect covers any of the time.
bool driverOnLeave(const LocalBackend &backend, const QString &driverId, const QDateTime &from,
                   const QDateTime &to);

// Whether the leave request is in effect: approved, or recorded by the office.
bool leaveInEffect(const Json &request);

// The vehicle the week's rota gives the driver (the first planned on their rota shifts), else
// `otherwise`: what a driver drives, checks and takes out is theirs, never another's.
QString rotaVehicleOf(const LocalBackend &backend, const QString &driverId,
                      const QString &otherwise = {});

// Whether no driver but `driverId` holds the vehicle at any of the time: planned on a shift of
// theirs (but the cancelled), or in a use or job of theirs (an open one holds it from its start
// on).
bool vehicleIsFree(const LocalBackend &backend, const QString &vehicleId, const QString &driverId,
                   const QDateTime &from, const QDateTime &to);

// The depot the driver works from: the home depot their profile names, else `otherwise`.
Json homeDepotOf(const LocalBackend &backend, const QString &driverId, const Json &otherwise);

bool hasRow(const LocalBackend &backend, const QString &table, const QString &id);

// The first row of the table whose column holds the value; null when none does.
Json firstRowWhere(const LocalBackend &backend, const QString &table, const char *column,
                   const QString &value);

// A workplace's members as the demo seeds lay rows for them: its drivers in the order they
// joined, and its first member who is not a driver (empty when it has none).
struct WorkplaceMembers
{
    QStringList driverIds;
    QString officeId;
};
WorkplaceMembers workplaceMembers(const LocalBackend &backend, const QString &companyId);

} // namespace demo_seed

} // namespace localbackend
