/*
 * Keeps the shift templates of one company: lists them by name, saves one, and switches one on or
 * off. Each method takes the company id from the scope before its request and ties the query to
 * it. Both writes set updated_at from the application's clock instead of leaving it to the
 * database.
 */
#include "rota/supabase_shift_template_repository.h"

#include "backend/repository_call.h"
#include "backend/supabase_client_provider.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "rota/shift_rows.h"

namespace {

using platform::supabase::Order;
using platform::supabase::PostgrestQuery;

const QString kShiftTemplateRepositoryTable = QStringLiteral("shift_templates");

PostgrestQuery templates()
{
    return SupabaseClientProvider::client().from(kShiftTemplateRepositoryTable);
}

QString shiftTemplateRepositoryNowUtcText()
{
    return platform::Clock::nowUtc().toUtcIsoString();
}

} // namespace

SupabaseShiftTemplateRepository::SupabaseShiftTemplateRepository(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

QCoro::Task<QList<ShiftTemplate>> SupabaseShiftTemplateRepository::getTemplates(bool activeOnly)
{
    const QString companyId = m_scope.requiredCompanyId();
    PostgrestQuery query = templates().select().eq(QStringLiteral("company_id"), companyId);
    // With activeOnly false the filter is left off, so active and inactive templates come back
    // together.
    if (activeOnly)
        query = query.eq(QStringLiteral("active"), true);
    query = query.order(QStringLiteral("name"), Order::Ascending);
    const Json rows = co_await query.execute();
    // An empty list is a valid answer and gives an empty result; any other shape than a list is
    // refused.
    if (!rows.is_array())
        throw platform::TypeError(QStringLiteral("Expected a list."));
    QList<ShiftTemplate> result;
    result.reserve(static_cast<qsizetype>(rows.size()));
    for (const Json &row : rows)
        result.append(SupabaseRowMappers::shiftTemplateFromRow(row));
    co_return result;
}

QCoro::Task<ShiftTemplate>
SupabaseShiftTemplateRepository::saveTemplate(ShiftTemplate shiftTemplate)
{
    const QString companyId = m_scope.requiredCompanyId();
    Json row = SupabaseRowMappers::shiftTemplateToRow(shiftTemplate, companyId);
    // Set after the mapping, so it replaces any updated_at the row already carries.
    row["updated_at"] = shiftTemplateRepositoryNowUtcText();
    const PostgrestQuery save
        = RepositoryCall::saveCompanyRow(templates(), shiftTemplate.id, companyId, std::move(row));
    // The stored row is read back, so the caller should go on with the returned template and not
    // with the one passed in.
    const ShiftTemplate stored
        = co_await RepositoryCall::writeRow(save, &SupabaseRowMappers::shiftTemplateFromRow);
    co_return stored;
}

// Sends just these two columns, so the rest of the template is kept. A template switched off drops
// out of getTemplates(true) while its row remains.
QCoro::Task<> SupabaseShiftTemplateRepository::setTemplateActive(bool active, QString templateId)
{
    const QString companyId = m_scope.requiredCompanyId();
    Json values = Json::object();
    values["active"] = active;
    values["updated_at"] = shiftTemplateRepositoryNowUtcText();
    const PostgrestQuery update
        = RepositoryCall::companyRow(templates().update(std::move(values)), templateId, companyId);
    co_await RepositoryCall::writeQuery(update);
}
