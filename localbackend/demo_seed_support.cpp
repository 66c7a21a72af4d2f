#include "localbackend/demo_seed_support.h"

#include "localbackend/local_backend.h"

namespace localbackend::demo_seed {

QString dayId(const QUuid &areaSpace, const QDate &day, const char *name)
{
    return QUuid::createUuidV5(
               areaSpace, day.toString(Qt::ISODate) + QLatin1Char('/') + QString::fromLatin1(name))
        .toString(QUuid::WithoutBraces);
}

QString isoUtc(const QDateTime &value)
{
    return value.toUTC().toString(Qt::ISODateWithMs);
}

bool hasRow(const LocalBackend &backend, const QString &table, const QString &id)
{
    return !firstRowWhere(backend, table, "id", id).is_null();
}

Json firstRowWhere(const LocalBackend &backend, const QString &table, const char *column,
                   const QString &value)
{
    for (const Json &row : backend.rows(table)) {
        if (platform::json::stringAt(row, column) == value)
            return row;
    }
    return Json();
}

WorkplaceMembers workplaceMembers(const LocalBackend &backend, const QString &companyId)
{
    using platform::json::stringAt;
    WorkplaceMembers members;
    for (const Json &member : backend.rows(QStringLiteral("company_user_profiles"))) {
        if (stringAt(member, "company_id") != companyId)
            continue;
        if (stringAt(member, "role") == QLatin1String("driver"))
            members.driverIds.append(stringAt(member, "user_id"));
        else if (members.officeId.isEmpty())
            members.officeId = stringAt(member, "user_id");
    }
    return members;
}

} // namespace localbackend::demo_seed
