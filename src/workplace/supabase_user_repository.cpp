/*
 * Reads the members of the caller's company from company_user_profiles and sends member changes to
 * the backend's server functions. Each update pairs a function name with a builder that turns an
 * AppUser into that function's named arguments, and hands both to callMapped. callMapped adds the
 * company id, makes the call and turns a failure into a StateError. Reading takes another path:
 * getUsers queries directly and lets its failures through unmapped. The scope given at
 * construction supplies the company id on both paths, and it is asked for anew at each call.
 */
#include "workplace/supabase_user_repository.h"

#include <exception>
#include <functional>

#include "backend/strict_columns.h"
#include "backend/supabase_client_provider.h"
#include "backend/supabase_write_error_mapper.h"
#include "platform/errors/errors.h"
#include "workplace/company_rows.h"

namespace {

using SupabaseRowMappers::StrictColumns::orNull;

// The keys are the server function's argument names. The backend matches arguments by name, so
// renaming a key here breaks the call.
Json profileParams(const AppUser &user)
{
    Json params = Json::object();
    params["p_user_id"] = user.id;
    params["p_display_name"] = user.displayName;
    params["p_is_active"] = user.isActive;
    return params;
}

// Every key is set on each call, also for a detail the user lacks. The update therefore replaces
// the whole set, and the caller must pass a user with all of these fields filled in, not just the
// changed one.
Json detailsParams(const AppUser &user)
{
    Json params = Json::object();
    params["p_user_id"] = user.id;
    params["p_display_name"] = user.displayName;
    params["p_phone"] = orNull(user.phone);
    params["p_licence_number"] = orNull(user.licenceNumber);
    params["p_licence_expiry"] = SupabaseRowMappers::StrictColumns::dateOrNull(user.licenceExpiry);
    params["p_emergency_contact_name"] = orNull(user.emergencyContactName);
    params["p_emergency_contact_phone"] = orNull(user.emergencyContactPhone);
    params["p_home_depot_id"] = orNull(user.homeDepotId);
    return params;
}

Json employmentParams(const AppUser &user)
{
    Json params = Json::object();
    params["p_user_id"] = user.id;
    params["p_employment_type"] = employmentTypeWireValue(user.employmentType);
    params["p_contracted_hours_per_week"] = orNull(user.contractedHoursPerWeek);
    params["p_annual_holiday_entitlement_hours"] = orNull(user.annualHolidayEntitlementHours);
    return params;
}

Json lateNotificationParams(const AppUser &user)
{
    Json params = Json::object();
    params["p_user_id"] = user.id;
    params["p_skip_late_notifications"] = user.skipLateNotifications;
    return params;
}

} // namespace

SupabaseUserRepository::SupabaseUserRepository(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

QCoro::Task<QList<AppUser>> SupabaseUserRepository::getUsers()
{
    // Stands outside any try, so a missing company fails here with the scope's own error and no
    // query is sent.
    const QString companyId = m_scope.requiredCompanyId();
    const platform::supabase::PostgrestQuery query
        = SupabaseClientProvider::client()
              .from(QStringLiteral("company_user_profiles"))
              .select()
              .eq(QStringLiteral("company_id"), companyId)
              .order(QStringLiteral("display_name"), platform::supabase::Order::Ascending);
    const Json rows = co_await query.execute();
    // An answer of another shape is raised as an error, so it can't pass for a company without
    // members.
    if (!rows.is_array())
        throw platform::TypeError(QStringLiteral("company_user_profiles answered no list."));
    QList<AppUser> users;
    users.reserve(static_cast<qsizetype>(rows.size()));
    for (const Json &row : rows)
        users.append(SupabaseRowMappers::appUserFromCompanyUserProfile(row));
    co_return users;
}

// The arguments are taken by value so that the coroutine's own frame keeps them alive while the
// call is suspended.
QCoro::Task<> SupabaseUserRepository::callMapped(QString function,
                                                 std::function<Json(const AppUser &)> parameters,
                                                 AppUser user)
{
    // Carries the failure out of the handler, so the mapped StateError is thrown as a fresh error
    // and not from inside the catch.
    std::exception_ptr failure;
    try {
        Json params = parameters(user);
        params["p_company_id"] = m_scope.requiredCompanyId();
        co_await SupabaseClientProvider::client().rpc(function, std::move(params));
        // Success leaves here; the throw below is reached only with a failure captured.
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    throw platform::StateError(SupabaseWriteErrorMapper::map(failure));
}

QCoro::Task<> SupabaseUserRepository::updateUserProfile(AppUser user)
{
    co_await callMapped(QStringLiteral("update_member_profile"), &profileParams, std::move(user));
}

QCoro::Task<> SupabaseUserRepository::updateDriverDetails(AppUser user)
{
    co_await callMapped(QStringLiteral("update_driver_details"), &detailsParams, std::move(user));
}

QCoro::Task<> SupabaseUserRepository::updateDriverEmployment(AppUser user)
{
    co_await callMapped(QStringLiteral("update_driver_employment_profile"), &employmentParams,
                        std::move(user));
}

QCoro::Task<> SupabaseUserRepository::updateDriverLateNotificationException(AppUser user)
{
    co_await callMapped(QStringLiteral("update_driver_late_notification_exception"),
                        &lateNotificationParams, std::move(user));
}
