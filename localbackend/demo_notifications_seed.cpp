/*
 * Lays sample notification data for the first company with at least two drivers. The office
 * settings are added if the company has none, then three push deliveries, one sent, one failed and
 * one pending, and last a registered phone for the first driver. The deliveries have ids made from
 * the day, so each new day adds three more, while the settings and the phone are laid once. A
 * second start on the same day stops at the deliveries and does not reach the phone.
 */
#include "localbackend/demo_notifications_seed.h"

#include "localbackend/demo_seed_support.h"

#include <QTimeZone>
#include <QUuid>

#include "localbackend/local_backend.h"
#include "platform/json/json.h"

namespace localbackend {

namespace demo_notifications_seed_detail {

// Ids made from the day and a name, so a second start on the same day adds nothing.
QString notificationDayId(const QDate &day, const char *name)
{
    // The ids depend on this value, so changing it would let a day's deliveries be laid a second
    // time.
    static const QUuid kSpace = QUuid::fromString(u"2b7e4f10-9c3d-4e8a-b5f1-7a0c6d2e9f38");
    return demo_seed::dayId(kSpace, day, name);
}

// Relies on the lookup giving a null value when no row matches.
bool hasNotificationRow(const LocalBackend &backend, const QString &table, const char *key,
                        const QString &value)
{
    return !demo_seed::firstRowWhere(backend, table, key, value).is_null();
}

} // namespace demo_notifications_seed_detail

void seedDemoNotifications(LocalBackend &backend, const QDate &today)
{
    namespace d = demo_notifications_seed_detail;
    using platform::json::stringAt;
    // The demo workplace: the first company with drivers.
    QString companyId;
    // Declared outside the loop because the deliveries and the phone need the chosen company's
    // drivers. It is cleared for each company so that members of one passed over do not remain.
    QStringList drivers;
    for (const Json &company : backend.rows(QStringLiteral("companies"))) {
        const QString id = stringAt(company, "id");
        drivers.clear();
        for (const Json &membership : backend.rows(QStringLiteral("company_memberships"))) {
            if (stringAt(membership, "company_id") == id
                && stringAt(membership, "role") == QLatin1String("driver"))
                drivers.append(stringAt(membership, "user_id"));
        }
        // The deliveries use drivers 0 and 1, so a company with a single driver will not do.
        if (drivers.size() >= 2) {
            companyId = id;
            break;
        }
    }
    if (companyId.isEmpty())
        return;

    // Checked by company and not by day, so settings changed since the first start are left as
    // they are.
    if (!d::hasNotificationRow(backend, QStringLiteral("office_notification_settings"),
                               "company_id", companyId)) {
        backend.insertRows(
            QStringLiteral("office_notification_settings"),
            Json{{"company_id", companyId},
                 {"grace_period_minutes", 10},
                 {"stage_2_delay_minutes", 15},
                 {"stage_3_delay_minutes", 30},
                 {"stage_3_sms_enabled", true},
                 {"office_email", "ops@solent-freight.demo"},
                 {"office_mobile", "07700 900461"},
                 {"additional_emails", Json::array({"portsmouth.depot@solent-freight.demo"})},
                 {"additional_mobiles", Json::array()}});
    }

    // The sent delivery stands for all three, which go in with one insert.
    const QString sentId = d::notificationDayId(today, "outbox-sent");
    if (d::hasNotificationRow(backend, QStringLiteral("notification_outbox"), "id", sentId))
        return;
    // Laid over the early morning of the day the demo runs, newest last.
    const QTimeZone london("Europe/London");
    // The early morning before now: yesterday's when today's is still to come.
    const QDateTime now = demo_seed::storyNow(backend, today);
    // The time 07:30 lies after the last delivery at 07:10, so the whole run is in the past. If
    // the demo's time is 07:00 on 10 June, the rows are dated 9 June; at 09:00 they are dated 10
    // June.
    const QDate morning
        = demo_seed::pastOccurrence(QDateTime(today, QTime(7, 30), london), now).date();
    // Takes London time and writes UTC, so 06:05 in summer is stored as 05:05 and in winter as
    // 06:05.
    const auto at = [&](int hour, int minute) {
        return QDateTime(morning, QTime(hour, minute), london).toUTC().toString(Qt::ISODateWithMs);
    };
    // Here driver is a position in the drivers list, and a null lastError means that no error is
    // recorded.
    const struct
    {
        const char *name;
        int driver;
        const char *title;
        const char *status;
        int attempts;
        const char *lastError;
        int hour;
        int minute;
    } deliveries[] = {
        {"outbox-sent", 0, "Rota published for next week", "sent", 1, nullptr, 6, 5},
        {"outbox-failed", 1, "Shift reminder: 07:00 start", "failed", 3,
         "Device token is no longer registered.", 6, 40},
        {"outbox-pending", 0, "Check-out reminder", "pending", 0, nullptr, 7, 10},
    };
    Json rows = Json::array();
    for (const auto &delivery : deliveries) {
        Json row{{"id", d::notificationDayId(today, delivery.name)},
                 {"company_id", companyId},
                 {"recipient_user_id", drivers.at(delivery.driver)},
                 {"channel", "push"},
                 {"title", delivery.title},
                 {"status", delivery.status},
                 {"attempt_count", delivery.attempts},
                 {"event_key", "demo_delivery"},
                 {"created_at", at(delivery.hour, delivery.minute)}};
        // The key is added only when there is an error text, so a null pointer is never made into
        // a JSON string.
        if (delivery.lastError)
            row["last_error"] = delivery.lastError;
        // The wrapper compares the text; two plain char pointers would compare addresses. The
        // delivery counts as processed a minute after it was created, 06:06 for 06:05, so a sent
        // row's minute must stay below 59 to give a valid time.
        if (QLatin1String(delivery.status) == QLatin1String("sent"))
            row["processed_at"] = at(delivery.hour, delivery.minute + 1);
        rows.push_back(row);
    }
    backend.insertRows(QStringLiteral("notification_outbox"), rows);
    // The first driver's phone is registered, so the list tells the two kinds of recipient apart.
    const QString tokenId = QStringLiteral("demo-notifications-phone");
    // This id is fixed and holds no day, so the phone is registered once however many days the
    // demo runs.
    if (!d::hasNotificationRow(backend, QStringLiteral("device_tokens"), "id", tokenId)) {
        backend.insertRows(QStringLiteral("device_tokens"),
                           Json{{"id", tokenId},
                                {"user_id", drivers.at(0)},
                                {"company_id", companyId},
                                {"platform", "android"},
                                {"token", "demo-notifications-phone-token"},
                                {"is_active", true}});
    }
}

} // namespace localbackend
