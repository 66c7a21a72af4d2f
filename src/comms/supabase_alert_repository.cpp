/*
 * Reads a company's alerts through table queries and changes them through named backend functions.
 * Both reads go through getAlerts, which filters by company and status and turns the rows into
 * Alert values, latest detection first. acknowledge and resolve send the alert id without a
 * company id and return no value.
 */
#include "comms/supabase_alert_repository.h"

#include "backend/repository_call.h"
#include "backend/supabase_client_provider.h"
#include "comms/alert_rows.h"
#include "platform/errors/errors.h"

namespace {

using platform::supabase::PostgrestQuery;

QList<Alert> alertsOf(const Json &rows)
{
    QList<Alert> alerts;
    // An empty array is a valid answer and gives an empty list; another JSON kind fails rather
    // than passing for no alerts.
    if (!rows.is_array())
        throw platform::StateError(QStringLiteral("Expected a list of rows."));
    for (const Json &row : rows)
        alerts.append(SupabaseRowMappers::alertFromRow(row));
    return alerts;
}

} // namespace

SupabaseAlertRepository::SupabaseAlertRepository(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

QCoro::Task<QList<Alert>> SupabaseAlertRepository::getOpenAlerts()
{
    return getAlerts(AlertStatus::open);
}

QCoro::Task<QList<Alert>> SupabaseAlertRepository::getAlerts(AlertStatus status)
{
    const QString companyId = m_scope.requiredCompanyId();
    const PostgrestQuery query
        = SupabaseClientProvider::client()
              .from(QStringLiteral("alerts"))
              .select()
              .eq(QStringLiteral("company_id"), companyId)
              .eq(QStringLiteral("status"), alertStatusName(status))
              .order(QStringLiteral("detected_at"), platform::supabase::Order::Descending);
    const Json rows = co_await query.execute();
    co_return alertsOf(rows);
}

QCoro::Task<> SupabaseAlertRepository::acknowledge(QString alertId)
{
    Json params{{"p_alert_id", alertId}};
    co_await RepositoryCall::writeCall(QStringLiteral("acknowledge_alert"), std::move(params));
}

QCoro::Task<> SupabaseAlertRepository::resolve(QString alertId, QString note)
{
    // A blank note is no note: the backend keeps none rather than whitespace.
    const QString trimmed = note.trimmed();
    // p_note is sent in either case, as null when blank; other text goes as typed, since the
    // trimmed copy serves just the blank test.
    Json params{{"p_alert_id", alertId},
                {"p_note", trimmed.isEmpty() ? Json(nullptr) : Json(note)}};
    co_await RepositoryCall::writeCall(QStringLiteral("resolve_alert"), std::move(params));
}
