#include "localbackend/functions/workplace.h"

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

} // namespace

void registerWorkplaceFunctions(LocalBackend &backend)
{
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
