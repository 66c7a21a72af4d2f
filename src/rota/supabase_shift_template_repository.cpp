#include "rota/supabase_shift_template_repository.h"

#include <exception>

#include "backend/supabase_client_provider.h"
#include "backend/supabase_write_error_mapper.h"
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
    if (activeOnly)
        query = query.eq(QStringLiteral("active"), true);
    query = query.order(QStringLiteral("name"), Order::Ascending);
    const Json rows = co_await query.execute();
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
    std::exception_ptr failure;
    try {
        Json row = SupabaseRowMappers::shiftTemplateToRow(shiftTemplate, companyId);
        row["updated_at"] = shiftTemplateRepositoryNowUtcText();
        PostgrestQuery query = shiftTemplate.id.isEmpty()
            ? templates().insert(std::move(row)).select()
            : templates()
                  .update(std::move(row))
                  .eq(QStringLiteral("id"), shiftTemplate.id)
                  .eq(QStringLiteral("company_id"), companyId)
                  .select();
        const Json stored = co_await query.single();
        co_return SupabaseRowMappers::shiftTemplateFromRow(stored);
    } catch (...) {
        failure = std::current_exception();
    }
    SupabaseWriteErrorMapper::throwAsStateError(failure);
}

QCoro::Task<> SupabaseShiftTemplateRepository::setTemplateActive(bool active, QString templateId)
{
    const QString companyId = m_scope.requiredCompanyId();
    std::exception_ptr failure;
    try {
        Json values = Json::object();
        values["active"] = active;
        values["updated_at"] = shiftTemplateRepositoryNowUtcText();
        const PostgrestQuery query = templates()
                                         .update(std::move(values))
                                         .eq(QStringLiteral("id"), templateId)
                                         .eq(QStringLiteral("company_id"), companyId);
        co_await query.execute();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    SupabaseWriteErrorMapper::throwAsStateError(failure);
}
