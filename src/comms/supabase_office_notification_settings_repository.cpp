/*
 * Loads and saves a company's office notification settings, checks whether the current user has an
 * active mobile push token, and asks the backend for test notifications. Settings are read from
 * and written to one table by company id, with defaults standing in for a missing row. A test is
 * requested first, and its progress is then asked for by channel and outbox id; both answers pass
 * through _parseRpcMap before being read.
 */
#include "comms/supabase_office_notification_settings_repository.h"

#include "backend/repository_call.h"
#include "backend/supabase_client_provider.h"
#include "comms/notification_settings_rows.h"
#include "platform/errors/errors.h"

namespace {

using platform::supabase::PostgrestQuery;

const QString kOfficeNotificationSettingsRepositoryTable
    = QStringLiteral("office_notification_settings");

} // namespace

SupabaseOfficeNotificationSettingsRepository::SupabaseOfficeNotificationSettingsRepository(
    CompanyScope scope)
    : m_scope(std::move(scope))
{ }

// Gives the fromMap readers an object in every case, leaving it to them to decide what absent
// fields mean.
Json SupabaseOfficeNotificationSettingsRepository::_parseRpcMap(const Json &result)
{
    return result.is_object() ? result : Json::object();
}

QCoro::Task<OfficeNotificationSettings> SupabaseOfficeNotificationSettingsRepository::getSettings()
{
    const QString companyId = m_scope.requiredCompanyId();
    const PostgrestQuery query = SupabaseClientProvider::client()
                                     .from(kOfficeNotificationSettingsRepositoryTable)
                                     .select()
                                     .eq(QStringLiteral("company_id"), companyId);
    // Expects at most one row per company, in keeping with saveSettings, which upserts on
    // company_id.
    const std::optional<Json> row = co_await query.maybeSingle();
    if (!row)
        co_return OfficeNotificationSettings::defaults(companyId);
    co_return SupabaseRowMappers::officeNotificationSettingsFromRow(*row);
}

QCoro::Task<OfficeNotificationSettings>
SupabaseOfficeNotificationSettingsRepository::saveSettings(OfficeNotificationSettings settings)
{
    const QString companyId = m_scope.requiredCompanyId();
    // Compared before anything is sent, so settings loaded under one company cannot be written
    // after the scope has moved to another.
    if (settings.companyId != companyId)
        throw platform::StateError(
            QStringLiteral("Cannot save notification settings for another company."));
    // Conflicts are resolved on company_id, so the first save inserts a row and later ones update
    // it. The select asks for the stored row back, and that is what the caller receives.
    const PostgrestQuery upsert
        = SupabaseClientProvider::client()
              .from(kOfficeNotificationSettingsRepositoryTable)
              .upsert(SupabaseRowMappers::officeNotificationSettingsToRow(settings),
                      QStringLiteral("company_id"))
              .select();
    const OfficeNotificationSettings stored = co_await RepositoryCall::writeRow(
        upsert, &SupabaseRowMappers::officeNotificationSettingsFromRow);
    co_return stored;
}

QCoro::Task<bool> SupabaseOfficeNotificationSettingsRepository::hasActivePushTokenForCurrentUser()
{
    // False covers every outcome but a found token: no profile, no matching row, or a check that
    // failed. Callers therefore cannot tell a missing token from a failed check, and never see an
    // exception from the query.
    try {
        const std::optional<AppUser> user = m_scope.currentProfile();
        if (!user)
            co_return false;
        // Only existence matters, so just the id is fetched and one row is enough however many
        // devices match. The company comes from the user's own profile here, not from
        // requiredCompanyId.
        const PostgrestQuery query
            = SupabaseClientProvider::client()
                  .from(QStringLiteral("device_tokens"))
                  .select(QStringLiteral("id"))
                  .eq(QStringLiteral("user_id"), user->id)
                  .eq(QStringLiteral("company_id"), user->companyId)
                  .eq(QStringLiteral("is_active"), true)
                  .in(QStringLiteral("platform"), Json::array({"ios", "android"}))
                  .limit(1);
        const std::optional<Json> row = co_await query.maybeSingle();
        co_return row.has_value();
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<NotificationTestResult>
SupabaseOfficeNotificationSettingsRepository::requestTestNotification(NotificationChannel channel)
{
    Json params{{"p_channel", NotificationChannelX::name(channel)}};
    const Json result = co_await RepositoryCall::mappedCall(
        QStringLiteral("request_test_notification"),
        RepositoryCall::inWorkplace(m_scope, std::move(params)));
    // The requested channel is passed along with the answer, so the result can be tied to it even
    // when the answer was replaced by an empty object.
    co_return RepositoryCall::readMapped(
        [&] { return NotificationTestResult::fromMap(_parseRpcMap(result), channel); });
}

QCoro::Task<NotificationTestStatus>
SupabaseOfficeNotificationSettingsRepository::getTestNotificationStatus(NotificationChannel channel,
                                                                        QString outboxId)
{
    Json params{{"p_channel", NotificationChannelX::name(channel)}, {"p_outbox_id", outboxId}};
    const Json result = co_await RepositoryCall::mappedCall(
        QStringLiteral("get_test_notification_status"),
        RepositoryCall::inWorkplace(m_scope, std::move(params)));
    co_return RepositoryCall::readMapped(
        [&] { return NotificationTestStatus::fromMap(_parseRpcMap(result)); });
}
