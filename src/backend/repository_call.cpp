/*
 * Runs server functions and table queries for the repositories, and gives the write paths one way
 * to fail. Mapped calls and queries pass through mappedAnswer, which awaits the work and rethrows
 * any failure through the write mapper, while call leaves failures as raised. Checks on an
 * answer's shape happen after that await, so they need readMapped to fail the same way.
 */
#include "backend/repository_call.h"

#include <functional>

#include "backend/supabase_client_provider.h"
#include "backend/supabase_write_error_mapper.h"
#include "platform/errors/errors.h"

namespace RepositoryCall {

namespace StrictColumns = SupabaseRowMappers::StrictColumns;

namespace {

// The answer of the work that start begins; every failure is mapped, one in starting it too.
QCoro::Task<Json> mappedAnswer(std::function<QCoro::Task<Json>()> start,
                               SupabaseWriteErrorMapper::UniqueKey key
                               = SupabaseWriteErrorMapper::UniqueKey::namedByError)
{
    std::exception_ptr failure;
    try {
        const Json answer = co_await start();
        co_return answer;
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached only after a failure. throwMapped does not return, so the coroutine never runs off
    // its end without a value.
    throwMapped(failure, key);
}

} // namespace

void throwMapped(std::exception_ptr failure, SupabaseWriteErrorMapper::UniqueKey key)
{
    SupabaseWriteErrorMapper::throwAsStateError(failure, key);
}

Json inWorkplace(const CompanyScope &scope, Json params)
{
    // Parameters that are not an object, such as a null Json, are replaced by an empty one. A
    // p_company_id already present is overwritten by the scope's.
    if (!params.is_object())
        params = Json::object();
    params["p_company_id"] = scope.requiredCompanyId();
    return params;
}

QCoro::Task<Json> call(QString function, Json params)
{
    const Json answer = co_await SupabaseClientProvider::client().rpc(function, std::move(params));
    co_return answer;
}

QCoro::Task<Json> mappedCall(QString function, Json params)
{
    // The closure owns both arguments, so they last until the call starts. It is mutable because
    // it moves them out, which makes it good for one run.
    return mappedAnswer([function = std::move(function), params = std::move(params)]() mutable {
        return call(std::move(function), std::move(params));
    });
}

QCoro::Task<> writeCall(QString function, Json params)
{
    co_await mappedCall(std::move(function), std::move(params));
}

QCoro::Task<Json> writtenObject(QString function, Json params)
{
    const Json answer = co_await mappedCall(std::move(function), std::move(params));
    co_return readMapped([&] { return StrictColumns::objectOf(answer); });
}

QCoro::Task<Json> writtenFirstObject(QString function, Json params)
{
    // function is copied, not moved, because the message for an empty list still needs it after
    // the await.
    const Json answer = co_await mappedCall(function, std::move(params));
    co_return readMapped([&] {
        if (!answer.is_array())
            return StrictColumns::objectOf(answer);
        if (answer.empty())
            throw platform::StateError(QStringLiteral("No data returned from ") + function
                                       + QLatin1Char('.'));
        return StrictColumns::objectOf(answer.front());
    });
}

platform::supabase::PostgrestQuery companyRow(const platform::supabase::PostgrestQuery &query,
                                              const QString &id, const QString &companyId)
{
    // Both filters must match, so an id belonging to another workplace selects no row.
    return query.eq(QStringLiteral("id"), id).eq(QStringLiteral("company_id"), companyId);
}

platform::supabase::PostgrestQuery saveCompanyRow(const platform::supabase::PostgrestQuery &table,
                                                  const QString &id, const QString &companyId,
                                                  Json row)
{
    // An insert uses neither id nor companyId, so only what row itself holds can name the
    // workplace.
    if (id.isEmpty())
        return table.insert(std::move(row)).select();
    return companyRow(table.update(std::move(row)), id, companyId).select();
}

QCoro::Task<Json> mappedRows(platform::supabase::PostgrestQuery query)
{
    // The query is captured by value and executed inside mappedAnswer's try, so a failure in
    // starting it is mapped too.
    return mappedAnswer([query] { return query.execute(); });
}

QCoro::Task<> writeQuery(platform::supabase::PostgrestQuery query)
{
    co_await mappedRows(std::move(query));
}

QCoro::Task<Json> writtenRow(platform::supabase::PostgrestQuery query,
                             SupabaseWriteErrorMapper::UniqueKey key)
{
    return mappedAnswer([query] { return query.single(); }, key);
}

} // namespace RepositoryCall
