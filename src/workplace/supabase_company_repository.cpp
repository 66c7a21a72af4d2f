/*
 * Reads and updates one row of the companies table, picked by the company id that the scope
 * requires. Reading turns a missing row into an error. Saving asks for the changed row back,
 * because that answer is what shows that the update took effect, and turns failures of the write
 * into StateErrors with a message.
 */
#include "workplace/supabase_company_repository.h"

#include <exception>

#include "backend/supabase_client_provider.h"
#include "backend/supabase_write_error_mapper.h"
#include "platform/errors/errors.h"
#include "workplace/company_rows.h"

namespace {

const QString kCompanyRepositoryTable = QStringLiteral("companies");

} // namespace

SupabaseCompanyRepository::SupabaseCompanyRepository(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

QCoro::Task<Company> SupabaseCompanyRepository::getCurrentCompany()
{
    const QString companyId = m_scope.requiredCompanyId();
    const platform::supabase::PostgrestQuery query = SupabaseClientProvider::client()
                                                         .from(kCompanyRepositoryTable)
                                                         .select()
                                                         .eq(QStringLiteral("id"), companyId);
    const std::optional<Json> row = co_await query.maybeSingle();
    if (!row)
        throw platform::StateError(QStringLiteral("Company not found for current membership."));
    co_return SupabaseRowMappers::companyFromRow(*row);
}

QCoro::Task<> SupabaseCompanyRepository::updateCompanySettings(Company company)
{
    // Taken before the try block, so an error raised for the scope leaves as it is and is not
    // mapped as a write failure.
    const QString companyId = m_scope.requiredCompanyId();
    std::exception_ptr failure;
    try {
        // The active workplace's row, whatever id the edited copy carries.
        const platform::supabase::PostgrestQuery query
            = SupabaseClientProvider::client()
                  .from(kCompanyRepositoryTable)
                  .update(SupabaseRowMappers::companySettingsToRow(company))
                  .eq(QStringLiteral("id"), companyId)
                  .select(QStringLiteral("id"));
        const std::optional<Json> updated = co_await query.maybeSingle();
        // Row rules that refuse the change touch nothing and answer no row.
        if (!updated)
            throw platform::StateError(QStringLiteral(
                "Could not save settings. You may not have permission to update this company."));
        co_return;
    } catch (const platform::StateError &) {
        // StateErrors, including the one thrown just above for a missing row, already carry their
        // message and must not go through the mapper.
        throw;
    } catch (...) {
        // Held past the end of the handler; the mapped error is thrown after the try statement,
        // and the original exception goes no further than the mapper.
        failure = std::current_exception();
    }
    throw platform::StateError(SupabaseWriteErrorMapper::map(failure));
}
