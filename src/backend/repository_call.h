#pragma once

#include <QList>
#include <QString>
#include <exception>
#include <qcoro/qcorotask.h>

#include "backend/company_scope.h"
#include "backend/strict_columns.h"
#include "backend/supabase_write_error_mapper.h"
#include "platform/json/json.h"
#include "platform/supabase/postgrest_query.h"

// How the Supabase repositories call the backend and what becomes of a failure. Reads let every
// failure pass on as raised; writes turn every failure, a wrong-shaped answer and a reader's
// refusal included, into the StateError carrying the write mapper's sentence. The coroutines
// work on JSON; the templates only read the answer they hand back, so their frames stay small.
namespace RepositoryCall {

// The failure as the StateError carrying the write mapper's sentence; key names what a unique
// violation of the write is about when the repository knows.
[[noreturn]] void throwMapped(std::exception_ptr failure,
                              SupabaseWriteErrorMapper::UniqueKey key
                              = SupabaseWriteErrorMapper::UniqueKey::namedByError);

// Runs a write's reading step: what it throws becomes the mapped sentence, as the call's own
// failure does.
template <typename Read> auto readMapped(const Read &read) -> decltype(read())
{
    try {
        return read();
    } catch (...) {
        throwMapped(std::current_exception());
    }
}

// Server functions ---------------------------------------------------------------------------

// The parameters of a server function that acts on the active workplace, with p_company_id
// naming it: a member of several workplaces is answered from the one named, never from whichever
// the backend would find first. Fails as requiredCompanyId does when none is active.
Json inWorkplace(const CompanyScope &scope, Json params);

// The configured client's RPC; before configuration the client guard's StateError.
QCoro::Task<Json> call(QString function, Json params);
// The same call with its failure mapped; the answer is the caller's to read.
QCoro::Task<Json> mappedCall(QString function, Json params);
// A write whose answer is not looked at.
QCoro::Task<> writeCall(QString function, Json params);
// A write's answer when it is an object.
QCoro::Task<Json> writtenObject(QString function, Json params);
// A write's one record: an object, or the first of a non-empty list; an empty list fails with
// "No data returned from <function>." (mapped like any other failure).
QCoro::Task<Json> writtenFirstObject(QString function, Json params);

// A read whose answer is a list of objects.
template <typename Record>
QCoro::Task<QList<Record>> listCall(QString function, Json params, Record (*read)(const Json &))
{
    const Json answer = co_await call(std::move(function), std::move(params));
    co_return SupabaseRowMappers::StrictColumns::listOf(answer, read);
}

// A read whose answer is one object.
template <typename Record>
QCoro::Task<Record> objectCall(QString function, Json params, Record (*read)(const Json &))
{
    const Json answer = co_await call(std::move(function), std::move(params));
    co_return read(SupabaseRowMappers::StrictColumns::objectOf(answer));
}

// A list read that fails as a write does.
template <typename Record>
QCoro::Task<QList<Record>> mappedListCall(QString function, Json params,
                                          Record (*read)(const Json &))
{
    const Json answer = co_await mappedCall(std::move(function), std::move(params));
    co_return readMapped([&] { return SupabaseRowMappers::StrictColumns::listOf(answer, read); });
}

// A write whose answer the reader takes as it comes.
template <typename Record>
QCoro::Task<Record> mappedCall(QString function, Json params, Record (*read)(const Json &))
{
    const Json answer = co_await mappedCall(std::move(function), std::move(params));
    co_return readMapped([&] { return read(answer); });
}

// A write whose answer is one object.
template <typename Record>
QCoro::Task<Record> writeCall(QString function, Json params, Record (*read)(const Json &))
{
    const Json answer = co_await writtenObject(std::move(function), std::move(params));
    co_return readMapped([&] { return read(answer); });
}

// A write whose answer is one object or a list led by it.
template <typename Record>
QCoro::Task<Record> writeFirstCall(QString function, Json params, Record (*read)(const Json &))
{
    const Json answer = co_await writtenFirstObject(std::move(function), std::move(params));
    co_return readMapped([&] { return read(answer); });
}

// PostgREST queries --------------------------------------------------------------------------

// The query narrowed to the workplace's row with the id.
platform::supabase::PostgrestQuery companyRow(const platform::supabase::PostgrestQuery &query,
                                              const QString &id, const QString &companyId);
// A save of the workplace's row: an insert when id is empty, else an update of that row; both
// return the stored row.
platform::supabase::PostgrestQuery saveCompanyRow(const platform::supabase::PostgrestQuery &table,
                                                  const QString &id, const QString &companyId,
                                                  Json row);

// The rows a query answers (PostgREST's execute), failing as a write does.
QCoro::Task<Json> mappedRows(platform::supabase::PostgrestQuery query);
// A write that returns no row to read.
QCoro::Task<> writeQuery(platform::supabase::PostgrestQuery query);
// The one row a write returns (PostgREST's single: none or several fail).
QCoro::Task<Json> writtenRow(platform::supabase::PostgrestQuery query,
                             SupabaseWriteErrorMapper::UniqueKey key
                             = SupabaseWriteErrorMapper::UniqueKey::namedByError);

// A write that returns one row, read into its record.
template <typename Record>
QCoro::Task<Record> writeRow(platform::supabase::PostgrestQuery query, Record (*read)(const Json &),
                             SupabaseWriteErrorMapper::UniqueKey key
                             = SupabaseWriteErrorMapper::UniqueKey::namedByError)
{
    const Json row = co_await writtenRow(std::move(query), key);
    co_return readMapped([&] { return read(row); });
}

// Any awaited work ----------------------------------------------------------------------------

// A write of several steps, failing as one: each failure becomes the mapped sentence.
template <typename T> QCoro::Task<T> mapped(QCoro::Task<T> work)
{
    std::exception_ptr failure;
    try {
        co_return co_await work;
    } catch (...) {
        failure = std::current_exception();
    }
    throwMapped(failure);
}

} // namespace RepositoryCall
