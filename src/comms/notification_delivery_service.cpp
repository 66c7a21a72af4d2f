/*
 * Asks the backend for recent deliveries and for test notifications. The public methods keep one
 * order: check the office profile, build the parameters, add the workplace through
 * RepositoryCall::inWorkplace, then call the backend function. The three test requests share
 * requestTest, which turns the answer into a result.
 */
#include "comms/notification_delivery_service.h"

#include "backend/repository_call.h"
#include "backend/supabase_client_provider.h"
#include "platform/json/json.h"

namespace {

constexpr int kDiagnosticsLimit = 50;

// An answer that is not an object is read as an empty one, so the caller gets the fallback
// sentence "Test notification failed." instead of an exception. The channel then reads as push,
// for the in-app request too.
QCoro::Task<NotificationTestResult> requestTest(QString function, Json params)
{
    const Json result = co_await SupabaseClientProvider::client().rpc(function, std::move(params));
    co_return NotificationTestResult::fromMap(result.is_object() ? result : Json::object(),
                                              NotificationChannel::push);
}

} // namespace

NotificationDeliveryService::NotificationDeliveryService(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

QCoro::Task<QList<NotificationDeliveryDiagnostic>>
NotificationDeliveryService::listDiagnostics() const
{
    // This runs inside the coroutine, so a refusal is kept in the task and reaches the caller when
    // it awaits the result.
    m_scope.requireOfficeProfile();
    const Json params = RepositoryCall::inWorkplace(m_scope, Json{{"p_limit", kDiagnosticsLimit}});
    const Json result = co_await SupabaseClientProvider::client().rpc(
        QStringLiteral("list_notification_delivery_diagnostics"), params);
    QList<NotificationDeliveryDiagnostic> diagnostics;
    if (!result.is_array())
        co_return diagnostics;
    // Elements that are not objects are skipped, but an object that fromMap rejects, for example
    // for a non-number attempt_count, fails the whole list.
    for (const Json &element : result) {
        if (element.is_object())
            diagnostics.append(NotificationDeliveryDiagnostic::fromMap(element));
    }
    co_return diagnostics;
}

QCoro::Task<NotificationTestResult>
NotificationDeliveryService::requestTestPushForUser(QString targetUserId) const
{
    m_scope.requireOfficeProfile();
    Json params{{"p_target_user_id", targetUserId}};
    co_return co_await requestTest(QStringLiteral("request_test_push_for_user"),
                                   RepositoryCall::inWorkplace(m_scope, std::move(params)));
}

QCoro::Task<NotificationTestResult>
NotificationDeliveryService::requestTestInAppNotification() const
{
    m_scope.requireOfficeProfile();
    co_return co_await requestTest(QStringLiteral("request_test_in_app_notification"),
                                   RepositoryCall::inWorkplace(m_scope, Json::object()));
}

QCoro::Task<NotificationTestResult> NotificationDeliveryService::requestTestEvaluateShiftReminders(
    std::optional<QString> targetUserId) const
{
    m_scope.requireOfficeProfile();
    Json params = Json::object();
    // Without a target the key is left out altogether, not sent as null.
    if (targetUserId)
        params["p_target_user_id"] = *targetUserId;
    co_return co_await requestTest(QStringLiteral("request_test_evaluate_shift_reminders"),
                                   RepositoryCall::inWorkplace(m_scope, std::move(params)));
}
