/*
 * Talks to the backend about accounts, memberships and invites, through table queries and remote
 * functions. Loading a session reads profile and memberships side by side, tries once to create a
 * missing profile, and hands both to the row mappers. Invite listing and revoking take the company
 * from the stored scope, whereas creating invites and setting office access use the company id
 * passed in. Replies are checked for their JSON shape before they are read.
 */
#include "workplace/supabase_membership_service.h"

#include <exception>

#include "backend/supabase_client_provider.h"
#include "backend/supabase_row_mappers.h"
#include "platform/errors/errors.h"
#include "platform/json/text_form.h"
#include "platform/supabase/supabase_auth_client.h"
#include "platform/time/clock.h"
#include "workplace/company_rows.h"
#include "workplace/membership_rows.h"

namespace {

// The id is taken by value because the task is started first and awaited later: the copy lives in
// the coroutine's frame for as long as the request runs.
QCoro::Task<std::optional<Json>> readProfileRow(QString userId)
{
    const auto client = SupabaseClientProvider::client();
    std::optional<Json> row = co_await client.from(QStringLiteral("profiles"))
                                  .select()
                                  .eq(QStringLiteral("id"), userId)
                                  .maybeSingle();
    co_return row;
}

// Null gives no value; anything else is converted to text, so a field need not be a JSON string.
std::optional<QString> membershipOptionalText(const Json &object, const char *key)
{
    const Json &value = platform::json::valueAt(object, key);
    if (value.is_null())
        return std::nullopt;
    return platform::json::textForm(value);
}

} // namespace

SupabaseMembershipService::SupabaseMembershipService(CompanyScope scope)
    : m_scope(scope)
{ }

CompanyMembership SupabaseMembershipService::_membershipFromRow(const Json &row)
{
    return SupabaseRowMappers::membershipFromRow(row);
}

// Settles the account id, reads profile and memberships, repairs a missing profile once and then
// builds the bootstrap. An account with a profile but no active membership still gets a bootstrap,
// with an empty list.
QCoro::Task<std::optional<MembershipSessionBootstrap>>
SupabaseMembershipService::loadSessionBootstrap(std::optional<QString> userId)
{
    QString id;
    // A given id is used without asking the auth client. The empty check below covers ids from
    // both sources.
    if (userId) {
        id = *userId;
    } else {
        const auto client = SupabaseClientProvider::client();
        const std::optional<platform::supabase::User> current = client.auth().currentUser();
        if (!current)
            co_return std::nullopt;
        id = current->id;
    }
    if (id.isEmpty())
        co_return std::nullopt;

    // The profile and the memberships do not depend on each other: both are asked for at once,
    // and both answers are awaited before either failure goes on, so that nothing is left
    // running after this returns.
    QCoro::Task<std::optional<Json>> profileRead = readProfileRow(id);
    // Both tasks exist before the first co_await. Awaiting the first read before making the second
    // would put the two requests one after the other.
    QCoro::Task<QList<CompanyMembership>> membershipsRead = loadActiveMemberships(id);
    std::optional<Json> profile;
    std::exception_ptr profileFailure;
    try {
        profile = co_await std::move(profileRead);
    } catch (...) {
        // Kept rather than thrown, since leaving here would skip the wait for the memberships.
        profileFailure = std::current_exception();
    }
    // A failure here goes straight to the caller. The profile read has already ended by then, and
    // if both failed, it is the memberships' error that is reported.
    QList<CompanyMembership> memberships = co_await std::move(membershipsRead);
    if (profileFailure)
        std::rethrow_exception(profileFailure);
    // No row is a different case from a failed read, which has been rethrown above: only a profile
    // that is really absent is repaired.
    if (!profile) {
        // Only this repair may fail quietly: an account whose profile cannot be made has no
        // bootstrap, and the caller says so in its own words.
        try {
            // The remote function is not told the id, so only the second read by id shows whether
            // this account now has a profile.
            co_await ensureProfileFromAuth();
            profile = co_await readProfileRow(id);
        } catch (...) {
            // An error from the repair or from the second read ends as "no profile", and so as a
            // null result. The membership read further down lies outside this try, so its errors
            // do reach the caller.
            profile.reset();
        }
        if (!profile)
            co_return std::nullopt;
        // What made the profile may have made memberships with it: those read beside the
        // missing profile are read again.
        memberships = co_await loadActiveMemberships(id);
    }
    co_return SupabaseRowMappers::sessionBootstrapFromProfileRow(id, *profile,
                                                                 std::move(memberships));
}

// The embedded companies(name) is what gives membershipFromRow the company's name; without it each
// membership would show its company id instead.
QCoro::Task<QList<CompanyMembership>>
SupabaseMembershipService::loadActiveMemberships(QString userId)
{
    const auto client = SupabaseClientProvider::client();
    const Json rows = co_await client.from(QStringLiteral("company_memberships"))
                          .select(QStringLiteral("*, companies(name)"))
                          .eq(QStringLiteral("user_id"), userId)
                          .eq(QStringLiteral("is_active"), true)
                          .order(QStringLiteral("created_at"), platform::supabase::Order::Ascending)
                          .execute();
    QList<CompanyMembership> memberships;
    // A reply that is not an array counts as no memberships.
    if (rows.is_array()) {
        for (const Json &row : rows)
            memberships.append(_membershipFromRow(row));
    }
    co_return memberships;
}

QCoro::Task<> SupabaseMembershipService::ensureProfileFromAuth()
{
    const auto client = SupabaseClientProvider::client();
    co_await client.rpc(QStringLiteral("ensure_plimsorra_profile"), Json::object());
}

// Passes no id, so the auth client's current user is loaded. With two memberships nothing here
// says which company is meant, so the result is null rather than a guess.
QCoro::Task<std::optional<AppUser>> SupabaseMembershipService::loadCurrentAppUser()
{
    const std::optional<MembershipSessionBootstrap> bootstrap = co_await loadSessionBootstrap();
    if (!bootstrap || bootstrap->memberships.size() != 1)
        co_return std::nullopt;
    co_return bootstrap->toAppUser(bootstrap->memberships.first());
}

QCoro::Task<QList<DriverInvite>> SupabaseMembershipService::listDriverInvites()
{
    // Row-level security alone would show an office user of two workplaces the invites of
    // both; the list belongs to the active one.
    const QString companyId = m_scope.requiredCompanyId();
    const auto client = SupabaseClientProvider::client();
    const Json rows
        = co_await client.from(QStringLiteral("driver_invites"))
              .select()
              .eq(QStringLiteral("company_id"), companyId)
              .order(QStringLiteral("created_at"), platform::supabase::Order::Descending)
              .execute();
    QList<DriverInvite> invites;
    // As with memberships, a reply that is not an array gives an empty list.
    if (rows.is_array()) {
        for (const Json &row : rows)
            invites.append(SupabaseRowMappers::driverInviteFromRow(row));
    }
    co_return invites;
}

// Differs from createOfficeInvite only in the remote function it names; checks, parameters and
// reading of the reply are shared in createInvite.
QCoro::Task<DriverInvite> SupabaseMembershipService::createDriverInvite(QString code,
                                                                        QString companyId,
                                                                        QString displayName,
                                                                        QString email)
{
    DriverInvite invite = co_await createInvite(QStringLiteral("create_driver_invite"), code,
                                                companyId, displayName, email);
    co_return invite;
}

QCoro::Task<DriverInvite> SupabaseMembershipService::createOfficeInvite(QString code,
                                                                        QString companyId,
                                                                        QString displayName,
                                                                        QString email)
{
    DriverInvite invite = co_await createInvite(QStringLiteral("create_office_invite"), code,
                                                companyId, displayName, email);
    co_return invite;
}

// Checks the company, sends the tidied values to the named remote function and reads the invite
// from its reply. The p_ keys are the function's parameter names and must match them exactly.
QCoro::Task<DriverInvite> SupabaseMembershipService::createInvite(QString function, QString code,
                                                                  QString companyId,
                                                                  QString displayName,
                                                                  QString email)
{
    // The company comes from the caller and not from m_scope, so the scope's own check does not
    // apply here.
    if (companyId.isEmpty())
        throw platform::StateError(QStringLiteral("No active workplace selected."));
    const auto client = SupabaseClientProvider::client();
    Json params = Json::object();
    params["p_email"] = email.trimmed().toLower();
    params["p_display_name"] = displayName.trimmed();
    params["p_code"] = code;
    params["p_company_id"] = companyId;
    const Json result = co_await client.rpc(function, std::move(params));
    // The row may come as a bare object or as the first element of an array. Null, an empty array
    // or an array that starts with something else ends in the error below, which names the
    // function called.
    if (result.is_object())
        co_return SupabaseRowMappers::driverInviteFromRow(result);
    if (result.is_array() && !result.empty() && result.front().is_object())
        co_return SupabaseRowMappers::driverInviteFromRow(result.front());
    throw platform::StateError(function + QStringLiteral(" returned no invite row."));
}

// Updates the row instead of deleting it. The filter on company as well as id keeps an invite of
// another workplace from matching, even if the user may see both.
QCoro::Task<> SupabaseMembershipService::revokeDriverInvite(QString inviteId)
{
    const QString companyId = m_scope.requiredCompanyId();
    const auto client = SupabaseClientProvider::client();
    Json values = Json::object();
    values["is_active"] = false;
    values["updated_at"] = platform::Clock::nowUtc().toIso8601String();
    co_await client.from(QStringLiteral("driver_invites"))
        .update(std::move(values))
        .eq(QStringLiteral("id"), inviteId)
        .eq(QStringLiteral("company_id"), companyId)
        .execute();
}

// Works on the company passed in, not on the active one from m_scope. The reply is not read; a
// failed call reaches the caller as an exception.
QCoro::Task<> SupabaseMembershipService::setMemberOfficeAccess(QString companyId, bool enabled,
                                                               QString userId)
{
    const auto client = SupabaseClientProvider::client();
    Json params = Json::object();
    params["p_user_id"] = userId;
    params["p_enabled"] = enabled;
    params["p_company_id"] = companyId;
    co_await client.rpc(QStringLiteral("set_member_office_access"), std::move(params));
}

// Trims the typed code, asks the backend about it and fills only the fields that belong to the
// outcome, so a refused code carries no company name or email.
QCoro::Task<DriverInvitePreview> SupabaseMembershipService::previewDriverInvite(QString code)
{
    const auto client = SupabaseClientProvider::client();
    Json params = Json::object();
    params["p_code"] = code.trimmed();
    const Json result
        = co_await client.rpc(QStringLiteral("preview_driver_invite"), std::move(params));
    if (!result.is_object())
        throw platform::TypeError(
            QStringLiteral("preview_driver_invite did not return an object."));
    DriverInvitePreview preview;
    const Json &valid = platform::json::valueAt(result, "valid");
    // Only a boolean true counts as valid. {"valid": "true", "reason": null} is refused with the
    // reason "invalid_code", while {"valid": false, "reason": "expired"} keeps "expired".
    if (valid.is_boolean() && valid.get<bool>()) {
        preview.valid = true;
        preview.companyName = membershipOptionalText(result, "company_name");
        preview.inviteEmail = membershipOptionalText(result, "invite_email");
        preview.displayName = membershipOptionalText(result, "display_name");
    } else {
        preview.valid = false;
        preview.reason
            = membershipOptionalText(result, "reason").value_or(QStringLiteral("invalid_code"));
    }
    co_return preview;
}
