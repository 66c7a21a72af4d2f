#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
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
