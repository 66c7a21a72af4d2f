#include "localbackend/demo_availability_seed.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUuid>
#include <tuple>

#include "localbackend/local_backend.h"
#include "platform/json/json.h"

namespace localbackend {

namespace demo_availability_seed_detail {

// Ids made from a name (and for dated rows the day), so a second start finds its rows.
QString availabilityId(const QString &name)
{
    static const QUuid kSpace = QUuid::fromString(u"2b7e51c4-8d3a-4f6e-9c20-7a1d5e8f3b92");
    return QUuid::createUuidV5(kSpace, name).toString(QUuid::WithoutBraces);
}

bool hasAvailabilityRow(const LocalBackend &backend, const QString &table, const QString &id)
{
    for (const Json &row : backend.rows(table)) {
        if (platform::json::stringAt(row, "id") == id)
            return true;
    }
    return false;
}

// An all-day period as stored: 00:00:00 UTC of the first date to 23:59:59 UTC of the last.
QString dayStart(const QDate &date)
{
    return QDateTime(date, QTime(0, 0), QTimeZone::utc()).toString(Qt::ISODateWithMs);
}

QString dayEnd(const QDate &date)
{
    return QDateTime(date, QTime(23, 59, 59), QTimeZone::utc()).toString(Qt::ISODateWithMs);
}

void insertOnce(LocalBackend &backend, const QString &table, const Json &row)
{
    if (!hasAvailabilityRow(backend, table, platform::json::stringAt(row, "id")))
        backend.insertRows(table, row);
}

} // namespace demo_availability_seed_detail

void seedDemoAvailability(LocalBackend &backend, const QDate &today)
{
    namespace d = demo_availability_seed_detail;
    const QList<Json> companies = backend.rows(QStringLiteral("companies"));
    if (companies.isEmpty())
        return;
    const QString companyId = platform::json::stringAt(companies.front(), "id");
    // The drivers who can sign in, in the order they were made.
    QStringList drivers;
    for (const Json &membership : backend.rows(QStringLiteral("company_memberships"))) {
        const QString userId = platform::json::stringAt(membership, "user_id");
        if (platform::json::stringAt(membership, "company_id") == companyId
            && platform::json::stringAt(membership, "role") == QLatin1String("driver")
            && backend.user(userId))
            drivers.append(userId);
    }
    if (drivers.isEmpty())
        return;

    const QString holiday = d::availabilityId(QStringLiteral("type/holiday"));
    const QString sickness = d::availabilityId(QStringLiteral("type/sickness"));
    const QString medical = d::availabilityId(QStringLiteral("type/medical"));
    const QString types = QStringLiteral("availability_types");
    d::insertOnce(backend, types,
                  Json{{"id", holiday},
                       {"company_id", companyId},
                       {"type_key", "holiday"},
                       {"name", "Holiday"},
                       {"pay_category", "paid"},
                       {"counts_against_holiday_allowance", true},
                       {"is_builtin", true},
                       {"display_order", 1}});
    d::insertOnce(backend, types,
                  Json{{"id", sickness},
                       {"company_id", companyId},
                       {"type_key", "sickness"},
                       {"name", "Sickness"},
                       {"counts_as_sickness", true},
                       {"is_builtin", true},
                       {"display_order", 2}});
    d::insertOnce(backend, types,
                  Json{{"id", medical},
                       {"company_id", companyId},
                       {"type_key", "medical"},
                       {"name", "Medical appointment"},
                       {"requires_attachment", true},
                       {"display_order", 3}});
    if (backend.rows(QStringLiteral("driver_availability_settings")).isEmpty())
        backend.insertRows(QStringLiteral("driver_availability_settings"),
                           Json{{"company_id", companyId}, {"minimum_notice_days", 7}});

    const QString first = drivers.front();
    d::insertOnce(
        backend, QStringLiteral("driver_holiday_allowances"),
        Json{{"id",
              d::availabilityId(QStringLiteral("allowance/%1/%2").arg(first).arg(today.year()))},
             {"company_id", companyId},
             {"driver_id", first},
             {"holiday_year", today.year()},
             {"entitlement_days", 28},
             {"carried_over_days", 2},
             {"used_days", 6},
             {"pending_days", 2}});
    const QString day = today.toString(Qt::ISODate);
    const QDate approvedDay = today.addDays(4);
    const QDate pendingFirst = today.addDays(9);
    d::insertOnce(backend, QStringLiteral("driver_availability_requests"),
                  Json{{"id", d::availabilityId(QStringLiteral("approved/") + day)},
                       {"company_id", companyId},
                       {"driver_id", first},
                       {"availability_type_id", holiday},
                       {"start_at", d::dayStart(approvedDay)},
                       {"end_at", d::dayEnd(approvedDay)},
                       {"all_day", true},
                       {"status", "approved"},
                       {"driver_reason", "School sports day."},
                       {"office_response", "Enjoy the day."},
                       {"requested_by", first}});
    d::insertOnce(backend, QStringLiteral("driver_availability_requests"),
                  Json{{"id", d::availabilityId(QStringLiteral("pending/") + day)},
                       {"company_id", companyId},
                       {"driver_id", first},
                       {"availability_type_id", holiday},
                       {"start_at", d::dayStart(pendingFirst)},
                       {"end_at", d::dayEnd(pendingFirst.addDays(1))},
                       {"all_day", true},
                       {"status", "submitted"},
                       {"driver_reason", "Family visit in Bristol."},
                       {"requested_by", first}});

    if (drivers.size() < 2)
        return;
    const QString zeroHours = drivers.at(1);
    QList<Json> profiles = backend.rows(QStringLiteral("profiles"));
    bool changed = false;
    for (Json &profile : profiles) {
        if (platform::json::stringAt(profile, "id") == zeroHours
            && platform::json::stringAt(profile, "employment_type")
                != QLatin1String("zero_hours")) {
            profile["employment_type"] = "zero_hours";
            changed = true;
        }
    }
    if (changed) {
        backend.clearTable(QStringLiteral("profiles"));
        Json all = Json::array();
        for (const Json &profile : profiles)
            all.push_back(profile);
        backend.insertRows(QStringLiteral("profiles"), all);
    }
    for (const auto &[offset, kind, notes] :
         {std::tuple{2, "available", "Mornings preferred"}, std::tuple{5, "unavailable", ""}}) {
        const QDate date = today.addDays(offset);
        d::insertOnce(
            backend, QStringLiteral("work_availability_offers"),
            Json{{"id", d::availabilityId(QStringLiteral("offer/%1/%2").arg(day).arg(offset))},
                 {"company_id", companyId},
                 {"driver_id", zeroHours},
                 {"start_at", d::dayStart(date)},
                 {"end_at", d::dayEnd(date)},
                 {"all_day", true},
                 {"kind", kind},
                 {"notes", *notes ? Json(notes) : Json(nullptr)}});
    }
}

} // namespace localbackend
