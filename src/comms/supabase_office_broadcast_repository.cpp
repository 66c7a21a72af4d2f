/*
 * Counts the drivers a broadcast would reach and sends the broadcast, both through backend
 * functions that are given the company id by the caller. The count is read leniently, with
 * anything unreadable becoming 0, while the answer to a send must be an object or the call fails.
 */
#include "comms/supabase_office_broadcast_repository.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "backend/repository_call.h"
#include "platform/errors/errors.h"
#include "platform/json/text_form.h"

namespace {

int clampToInt(double value)
{
    // Must come first: std::clamp passes NaN through, and casting that to int is undefined.
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(value),
                                       static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

// A number's integer part; otherwise the whole number its text form spells, else 0.
int driverCount(const Json &result)
{
    if (result.is_number())
        return clampToInt(result.get<double>());
    if (result.is_null())
        return 0;
    // Text is trimmed before parsing, so " 42 " gives 42, while "4.5" is not a whole number and
    // gives 0.
    const QString text = result.is_string() ? platform::json::string(result).trimmed()
                                            : platform::json::textForm(result);
    bool ok = false;
    // Parsed as 64 bits so that a value too big for int is limited instead of rejected:
    // "3000000000" becomes 2147483647.
    const qint64 value = text.toLongLong(&ok);
    return ok ? static_cast<int>(std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                                    std::numeric_limits<int>::max()))
              : 0;
}

OfficeBroadcastResult broadcastResultFrom(const Json &result)
{
    if (!result.is_object())
        throw platform::StateError(QStringLiteral("send_office_driver_broadcast returned no data"));
    return OfficeBroadcastResult::fromMap(result);
}

} // namespace

QCoro::Task<int> SupabaseOfficeBroadcastRepository::countActiveDrivers(QString companyId)
{
    Json params{{"p_company_id", companyId}};
    const int count = co_await RepositoryCall::mappedCall(
        QStringLiteral("count_active_company_drivers"), std::move(params), &driverCount);
    co_return count;
}

QCoro::Task<OfficeBroadcastResult>
SupabaseOfficeBroadcastRepository::sendBroadcast(QString companyId, QString idempotencyKey,
                                                 QString message)
{
    // The idempotency key goes out as given; a caller repeating a send has to supply the earlier
    // key itself.
    Json params{
        {"p_message", message}, {"p_idempotency_key", idempotencyKey}, {"p_company_id", companyId}};
    const OfficeBroadcastResult result = co_await RepositoryCall::mappedCall(
        QStringLiteral("send_office_driver_broadcast"), std::move(params), &broadcastResultFrom);
    co_return result;
}
