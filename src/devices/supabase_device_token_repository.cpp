#include "devices/supabase_device_token_repository.h"

#include "backend/repository_call.h"
#include "backend/strict_columns.h"
#include "backend/supabase_client_provider.h"
#include "platform/time/clock.h"

namespace {

using platform::supabase::PostgrestQuery;

const QString kDeviceTokenRepositoryTable = QStringLiteral("device_tokens");

PostgrestQuery tokens()
{
    return SupabaseClientProvider::client().from(kDeviceTokenRepositoryTable);
}

Json retiredValues()
{
    Json values = Json::object();
    values["is_active"] = false;
    values["updated_at"] = platform::Clock::nowUtc().toUtcIsoString();
    return values;
}

// Times are read leniently: text that does not parse is no time.
std::optional<platform::DateTime> lenientTime(const Json &row, const char *column)
{
    const std::optional<QString> text
        = SupabaseRowMappers::StrictColumns::optionalText(row, column);
    if (!text)
        return std::nullopt;
    return platform::DateTime::parseIso8601(*text);
}

DeviceToken tokenFromRow(const Json &row)
{
    using namespace SupabaseRowMappers::StrictColumns;
    DeviceToken token;
    token.id = requiredText(row, "id");
    token.userId = requiredText(row, "user_id");
    token.companyId = requiredText(row, "company_id");
    token.platform = requiredText(row, "platform");
    token.token = requiredText(row, "token");
    if (!platform::json::valueAt(row, "is_active").is_null())
        token.isActive = boolOr(row, "is_active", false);
    token.createdAt = lenientTime(row, "created_at");
    token.updatedAt = lenientTime(row, "updated_at");
    return token;
}

} // namespace

QCoro::Task<DeviceToken> SupabaseDeviceTokenRepository::upsertActiveToken(
    QString companyId, QString recordId, QString platformName, QString token, QString userId)
{
    Json row = Json::object();
    row["id"] = recordId;
    row["user_id"] = userId;
    row["company_id"] = companyId;
    row["platform"] = platformName;
    row["token"] = token;
    row["is_active"] = true;
    row["updated_at"] = platform::Clock::nowUtc().toUtcIsoString();
    const PostgrestQuery upsert = tokens().upsert(std::move(row), QStringLiteral("token")).select();
    const Json stored = co_await RepositoryCall::writtenRow(upsert);

    const PostgrestQuery retireOthers = tokens()
                                            .update(retiredValues())
                                            .eq(QStringLiteral("user_id"), userId)
                                            .eq(QStringLiteral("company_id"), companyId)
                                            .eq(QStringLiteral("platform"), platformName)
                                            .eq(QStringLiteral("is_active"), true)
                                            .neq(QStringLiteral("token"), token);
    co_await RepositoryCall::writeQuery(retireOthers);
    co_return RepositoryCall::readMapped([&] { return tokenFromRow(stored); });
}

QCoro::Task<> SupabaseDeviceTokenRepository::deactivateToken(std::optional<QString> companyId,
                                                             QString token)
{
    PostgrestQuery retire = tokens().update(retiredValues()).eq(QStringLiteral("token"), token);
    if (companyId)
        retire = retire.eq(QStringLiteral("company_id"), *companyId);
    co_await RepositoryCall::writeQuery(retire);
}
