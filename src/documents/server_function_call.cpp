/*
 * Backs the header's call templates: sends the RPC, checks the answer's shape, words write
 * failures and turns optional values into JSON parameters.
 */
#include "documents/server_function_call.h"

#include "backend/supabase_client_provider.h"
#include "backend/supabase_write_error_mapper.h"

namespace ServerFunctionCall {

QCoro::Task<Json> call(QString function, Json params)
{
    const Json answer = co_await SupabaseClientProvider::client().rpc(function, std::move(params));
    co_return answer;
}

// Hands back the caller's own object by reference, so that object must outlive every use of the
// result.
const Json &objectOf(const Json &answer)
{
    if (!answer.is_object())
        throw platform::TypeError(QStringLiteral("Expected an object."));
    return answer;
}

void throwMapped(std::exception_ptr failure)
{
    throw platform::StateError(SupabaseWriteErrorMapper::map(failure));
}

Json textOrNull(const std::optional<QString> &text)
{
    // A present but empty text stays an empty string; only an absent one becomes null.
    return text ? Json(*text) : Json();
}

Json dateOrNull(const std::optional<platform::DateTime> &value)
{
    if (!value)
        return Json();
    return value->toIso8601String().section(QLatin1Char('T'), 0, 0);
}

} // namespace ServerFunctionCall
