#include "localbackend/functions/workplace.h"

#include "localbackend/functions/caller_workplace.h"

#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/time/clock.h"
#include "platform/time/date_time.h"

namespace localbackend::functions {
namespace {

// An invite whose expiry lies in the past; one without an expiry never expires.
bool inviteHasExpired(const Json &invite)
{
    const std::optional<platform::DateTime> expiresAt
        = platform::DateTime::parseIso8601(platform::json::stringAt(invite, "expires_at"));
    return expiresAt && *expiresAt < platform::Clock::nowUtc();
}

// The caller must be an active office member of the company the call names; the hosted
// functions refuse anyone else with a permission error.
QString workplaceOfficeCompanyOfCall(const RpcCall &call)
{
    const QString companyId = workplace::textParam(call, "p_company_id");
    if (companyId.isEmpty()
        || !workplace::activeMembership(*call.backend, call.caller.userId, companyId, "office"))
        workplace::refuse(QStringLiteral("permission denied: office access required"), "42501");
    return companyId;
}

// Makes an invitation of the role in the caller's company, as the hosted create_*_invite
// functions do: e-mail trimmed and lower-cased, the name trimmed, the code unique.
Json workplaceCreateInvite(const RpcCall &call, const char *role)
{
    const QString companyId = workplaceOfficeCompanyOfCall(call);
    const QString code = workplace::textParam(call, "p_code").trimmed();
    const QString email = workplace::textParam(call, "p_email").trimmed().toLower();
    if (code.isEmpty())
        workplace::refuse(QStringLiteral("An invite code is required."), "22023");
    if (email.isEmpty())
        workplace::refuse(QStringLiteral("An email address is required."), "22023");
    for (const Json &invite : call.backend->rows(QStringLiteral("driver_invites"))) {
        if (platform::json::stringAt(invite, "code") == code)
            workplace::refuse(QStringLiteral("duplicate key value violates unique constraint "
                                             "\"driver_invites_code_key\""),
                              "23505");
    }
    const Json inserted = call.backend->insertRows(
        QStringLiteral("driver_invites"),
        Json{{"company_id", companyId},
             {"email", email},
             {"display_name", workplace::textParam(call, "p_display_name").trimmed()},
             {"code", code},
             {"is_active", true},
             {"membership_role", role},
             {"created_at", workplace::nowText(*call.backend)},
             {"updated_at", workplace::nowText(*call.backend)}});
    return inserted.is_array() ? inserted.front() : inserted;
}

// Rewrites the rows of the table that the test picks; how many it changed.
int workplaceRewriteRows(LocalBackend &backend, const QString &table,
                         const std::function<bool(const Json &)> &picks,
                         const std::function<void(Json &)> &change)
{
    QList<Json> rows = backend.rows(table);
    int changed = 0;
    for (Json &row : rows) {
        if (!picks(row))
            continue;
        change(row);
        ++changed;
    }
    if (changed == 0)
        return 0;
    backend.clearTable(table);
    Json all = Json::array();
    for (const Json &row : rows)
        all.push_back(row);
    backend.insertRows(table, all);
    return changed;
}

} // namespace

void registerWorkplaceFunctions(LocalBackend &backend)
{
    backend.registerRpc(QStringLiteral("create_driver_invite"),
                        [](const RpcCall &call) { return workplaceCreateInvite(call, "driver"); });
    backend.registerRpc(QStringLiteral("create_office_invite"),
                        [](const RpcCall &call) { return workplaceCreateInvite(call, "office"); });
    // An office member renames a member of their own company or sets their access; the
    // membership's active flag goes with the profile's, so an inactive driver cannot sign in.
    backend.registerRpc(QStringLiteral("update_member_profile"), [](const RpcCall &call) {
        const QString companyId = workplaceOfficeCompanyOfCall(call);
        const QString userId = workplace::textParam(call, "p_user_id");
        const auto sameMember = [&](const Json &row) {
            return platform::json::stringAt(row, "company_id") == companyId
                && platform::json::stringAt(row, "user_id") == userId;
        };
        bool member = false;
        for (const Json &row : call.backend->rows(QStringLiteral("company_memberships")))
            member = member || sameMember(row);
        if (!member)
            workplace::refuse(QStringLiteral("That person is not a member of this company."),
                              "42501");
        const std::optional<bool> active = workplace::flagParam(call, "p_is_active");
        const Json &name = call.params.value("p_display_name", Json());
        workplaceRewriteRows(*call.backend, QStringLiteral("company_user_profiles"), sameMember,
                             [&](Json &row) {
                                 if (name.is_string())
                                     row["display_name"] = name;
                                 if (active)
                                     row["active"] = *active;
                             });
        if (active)
            workplaceRewriteRows(*call.backend, QStringLiteral("company_memberships"), sameMember,
                                 [&](Json &row) { row["is_active"] = *active; });
        return Json();
    });
    backend.registerRpc(QStringLiteral("ensure_plimsorra_profile"), [](const RpcCall &call) {
        const QString id = call.caller.userId;
        for (const Json &row : call.backend->rows(QStringLiteral("profiles"))) {
            if (platform::json::stringAt(row, "id") == id)
                return Json();
        }
        call.backend->insertRows(QStringLiteral("profiles"),
                                 Json{{"id", id}, {"email", call.caller.email}});
        return Json();
    });
    backend.registerRpc(QStringLiteral("bootstrap_office_company"), [](const RpcCall &call) {
        const Json company
            = call.backend->insertRows(QStringLiteral("companies"),
                                       Json{{"name", call.params.value("p_company_name", "")},
                                            {"owner_id", call.caller.userId},
                                            {"timezone", call.params.value("p_timezone", "")}});
        const Json companyRow = company.is_array() ? company.front() : company;
        call.backend->insertRows(QStringLiteral("company_memberships"),
                                 Json{{"company_id", companyRow["id"]},
                                      {"user_id", call.caller.userId},
                                      {"role", "office"},
                                      {"is_account_owner", true},
                                      {"office_access", true}});
        return companyRow;
    });
    backend.registerRpc(QStringLiteral("accept_driver_invite"), [](const RpcCall &call) {
        const QString code = platform::json::stringAt(call.params, "p_code");
        for (const Json &invite : call.backend->rows(QStringLiteral("driver_invites"))) {
            if (platform::json::stringAt(invite, "code") != code
                || !invite.value("is_active", false))
                continue;
            if (inviteHasExpired(invite))
                throw platform::RestError(QStringLiteral("This invite has expired."),
                                          QStringLiteral("P0001"));
            // Like the hosted function, the redeeming account gets its profile row if it has
            // none.
            bool hasProfile = false;
            for (const Json &row : call.backend->rows(QStringLiteral("profiles")))
                hasProfile
                    = hasProfile || platform::json::stringAt(row, "id") == call.caller.userId;
            if (!hasProfile)
                call.backend->insertRows(
                    QStringLiteral("profiles"),
                    Json{{"id", call.caller.userId}, {"email", call.caller.email}});
            call.backend->insertRows(QStringLiteral("company_memberships"),
                                     Json{{"company_id", invite["company_id"]},
                                          {"user_id", call.caller.userId},
                                          {"role", invite.value("membership_role", "driver")}});
            return Json{{"ok", true}};
        }
        throw platform::RestError(QStringLiteral("Invalid or inactive invite code."),
                                  QStringLiteral("P0001"));
    });
    backend.registerRpc(QStringLiteral("preview_driver_invite"), [](const RpcCall &call) {
        const QString code = platform::json::stringAt(call.params, "p_code");
        for (const Json &invite : call.backend->rows(QStringLiteral("driver_invites"))) {
            if (platform::json::stringAt(invite, "code") != code)
                continue;
            if (!invite.value("is_active", false))
                return Json{{"valid", false}, {"reason", "inactive"}};
            if (inviteHasExpired(invite))
                return Json{{"valid", false}, {"reason", "expired"}};
            Json companyName;
            for (const Json &company : call.backend->rows(QStringLiteral("companies"))) {
                if (company["id"] == invite["company_id"])
                    companyName = company["name"];
            }
            return Json{{"valid", true},
                        {"company_name", companyName},
                        {"invite_email", invite["email"]},
                        {"display_name", invite["display_name"]}};
        }
        return Json{{"valid", false}, {"reason", "invalid_code"}};
    });
}

} // namespace localbackend::functions
