/*
 * Registers the calls that manage a workplace's people: founding a company, inviting, joining, and
 * office edits to members. A person is spread over three tables, the membership, the company's
 * view of them and the account's own profile, and the helpers here keep the shared columns in
 * step. Office calls check the caller's membership of the named company before they write
 * anything. Founding a company and accepting an invite both ensure a profile, insert the
 * membership, and then copy the profile into the company's view.
 */
#include "localbackend/functions/workplace.h"

#include "localbackend/functions/caller_workplace.h"

#include <QDate>

#include "localbackend/schema.h"
#include "localbackend/table_store.h"

#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/time/clock.h"
#include "platform/time/date_time.h"

namespace localbackend::functions {
namespace {

// An invite whose expiry lies in the past; one without an expiry never expires.
bool inviteHasExpired(const Json &invite, const QDateTime &now)
{
    // An expiry that does not parse counts as none. The comparison is strict, so an invite
    // expiring at exactly this moment is still good.
    const std::optional<platform::DateTime> expiresAt
        = platform::DateTime::parseIso8601(platform::json::stringAt(invite, "expires_at"));
    return expiresAt && *expiresAt < platform::DateTime::fromQDateTime(now);
}

// The caller must be an active office member of the company the call names; the hosted
// functions refuse anyone else with a permission error.
QString workplaceOfficeCompanyOfCall(const RpcCall &call)
{
    // The company id is only the caller's claim until the membership check confirms it. Callers
    // scope their later reads and writes by the returned id, so this has to run first.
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
    // Tested after trimming, so a code made only of spaces is refused as well.
    if (code.isEmpty())
        workplace::refuse(QStringLiteral("An invite code is required."), "22023");
    if (email.isEmpty())
        workplace::refuse(QStringLiteral("An email address is required."), "22023");
    // The search spans the invites of all companies, because accepting and previewing find an
    // invite by its code alone. Spent and inactive invites keep their codes reserved too. The
    // error imitates the database's unique violation, code 23505.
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
    // Accepts either shape of insert result, an array of rows or a single row, and hands back the
    // one invite.
    return inserted.is_array() ? inserted.front() : inserted;
}

// Rewrites the rows of the table that the test picks; how many it changed.
int workplaceRewriteRows(LocalBackend &backend, const QString &table,
                         const std::function<bool(const Json &)> &picks,
                         const std::function<void(Json &)> &change)
{
    // The count lets workplaceJoinView tell an update that matched nothing from one that did its
    // work.
    return int(backend.updateRows(table, picks, change).size());
}

// The member of the call's company named by p_user_id; refused when they are not one.
QString workplaceMemberOfCall(const RpcCall &call, const QString &companyId)
{
    // An empty or unknown id ends in the refusal below. The membership's active flag is not looked
    // at, so a deactivated member can still be edited.
    const QString userId = workplace::textParam(call, "p_user_id");
    for (const Json &row : call.backend->rows(QStringLiteral("company_memberships"))) {
        if (platform::json::stringAt(row, "company_id") == companyId
            && platform::json::stringAt(row, "user_id") == userId)
            return userId;
    }
    workplace::refuse(QStringLiteral("That person is not a member of this company."), "42501");
}

// Writes the member's fields into the workplace's view of them and, for the columns the
// account's own profile also keeps, into that profile.
void workplaceWriteMember(LocalBackend &backend, const QString &companyId, const QString &userId,
                          const Json &fields)
{
    // Copies only fields for which the table has a column, so one set of fields can serve two
    // tables of different shape. A table missing from the schema gets nothing. A field holding
    // null is still written, which is how a detail is cleared.
    const auto change = [&fields](const TableSchema *table, Json &row) {
        for (auto field = fields.begin(); field != fields.end(); ++field) {
            if (table && table->column(QString::fromStdString(field.key())))
                row[field.key()] = field.value();
        }
    };
    const TableSchema *members
        = backend.tables().schema().table(QStringLiteral("company_user_profiles"));
    // No company: the change is the account's own and reaches every workplace's view of it.
    workplaceRewriteRows(
        backend, QStringLiteral("company_user_profiles"),
        [&](const Json &row) {
            return (companyId.isEmpty() || platform::json::stringAt(row, "company_id") == companyId)
                && platform::json::stringAt(row, "user_id") == userId;
        },
        [&](Json &row) { change(members, row); });
    const TableSchema *profiles = backend.tables().schema().table(QStringLiteral("profiles"));
    // The profile is found by account id alone. For a member of companies A and B, an office edit
    // in A changes A's view row and the shared profile, while B's view row keeps its old values.
    workplaceRewriteRows(
        backend, QStringLiteral("profiles"),
        [&](const Json &row) { return platform::json::stringAt(row, "id") == userId; },
        [&](Json &row) {
            change(profiles, row);
            // Stamped on every matching profile, even when none of the fields had a column there.
            row["updated_at"] = workplace::nowText(backend);
        });
}

// The account's own profile row; one made from what it signed up with (its e-mail and the
// display name of its sign-up data) when it has none yet.
Json workplaceEnsureProfile(LocalBackend &backend, const AuthIdentity &caller)
{
    // An existing profile is returned untouched, so calling this repeatedly neither overwrites a
    // name nor adds a second row.
    for (const Json &row : backend.rows(QStringLiteral("profiles"))) {
        if (platform::json::stringAt(row, "id") == caller.userId)
            return row;
    }
    // The profile shares its id with the account, and the lookups by user id depend on that.
    Json profile{{"id", caller.userId}, {"email", caller.email}};
    if (const std::optional<Json> account = backend.user(caller.userId)) {
        const Json &metadata = platform::json::valueAt(*account, "user_metadata");
        const QString name = platform::json::stringAt(metadata, "display_name").trimmed();
        // A blank sign-up name is left out altogether, which lets accept_driver_invite fill in the
        // name from the invite later.
        if (!name.isEmpty())
            profile["display_name"] = name;
    }
    const Json stored = backend.insertRows(QStringLiteral("profiles"), profile);
    return stored.is_array() ? stored.front() : stored;
}

// The member's row in the company's view of its people, from their profile: what the office's
// lists of drivers and staff read.
void workplaceJoinView(LocalBackend &backend, const QString &companyId, const Json &profile,
                       const QString &role, bool owner)
{
    const TableSchema *members
        = backend.tables().schema().table(QStringLiteral("company_user_profiles"));
    Json row = Json::object();
    row["user_id"] = profile.value("id", Json());
    row["company_id"] = companyId;
    row["role"] = role;
    // Copies a column only when the view has it and the profile carries it. Skipped columns are
    // absent from the row rather than null, so merging into an existing view row leaves their
    // stored values alone.
    for (const char *column :
         {"display_name", "email", "phone", "employee_id", "licence_number", "licence_expiry",
          "emergency_contact_name", "emergency_contact_phone", "photo_url", "profile_notes",
          "home_depot_id", "login_username", "employment_type", "contracted_hours_per_week",
          "annual_holiday_entitlement_hours"}) {
        if (members && members->column(QString::fromLatin1(column)) && profile.contains(column))
            row[column] = profile[column];
    }
    row["account_owner"] = owner;
    // Access and the active flag are set afresh on each join, so an older view row of the same
    // person is switched back on and takes the new role.
    row["office_access"] = role == QLatin1String("office");
    row["active"] = true;
    row["profile_created_at"] = profile.value("created_at", Json());
    const QString userId = platform::json::stringAt(profile, "id");
    const auto same = [&](const Json &stored) {
        return platform::json::stringAt(stored, "company_id") == companyId
            && platform::json::stringAt(stored, "user_id") == userId;
    };
    // Updates first and inserts only when no row matched, which avoids a second view row for the
    // same person and company. The merge keeps stored columns that the new row does not mention.
    if (workplaceRewriteRows(backend, QStringLiteral("company_user_profiles"), same,
                             [&](Json &stored) { stored.update(row); })
        == 0)
        backend.insertRows(QStringLiteral("company_user_profiles"), row);
}

// An optional text parameter: null stays null, text is kept as sent.
Json workplaceOptionalText(const RpcCall &call, const char *name)
{
    const Json &value = call.params.value(name, Json());
    // An omitted parameter is treated like an explicit null, so in the update calls leaving a
    // detail out clears it.
    if (value.is_null())
        return Json();
    if (!value.is_string())
        workplace::refuse(QStringLiteral("invalid input syntax for type text"), "22P02");
    return value;
}

// A number of hours, null when not given; never below 0.
Json workplaceHours(const RpcCall &call, const char *name)
{
    const Json &value = call.params.value(name, Json());
    if (value.is_null())
        return Json();
    // The type check must precede the numeric read, which fails on other types. Hours sent as
    // text, such as "37.5", are refused, while 0 is allowed.
    if (!value.is_number())
        workplace::refuse(QStringLiteral("invalid input syntax for type numeric"), "22P02");
    if (value.get<double>() < 0)
        workplace::refuse(QStringLiteral("Hours cannot be negative."), "22023");
    return value;
}

// Every check, including those made while the fields are put together, finishes before the single
// write, so a refused call changes nothing. Optional details are replaced as a whole: a caller
// must send the ones it wants kept.
Json workplaceUpdateDriverDetails(const RpcCall &call)
{
    const QString companyId = workplaceOfficeCompanyOfCall(call);
    const QString userId = workplaceMemberOfCall(call, companyId);
    const QString name = workplace::textParam(call, "p_display_name").trimmed();
    if (name.isEmpty())
        workplace::refuse(QStringLiteral("A name is required."), "22023");
    const Json expiry = workplaceOptionalText(call, "p_licence_expiry");
    // Null skips the check and clears the date. Text must be a real ISO calendar date, so
    // 2025-02-30 is refused, and so is an empty string.
    if (!expiry.is_null()
        && !QDate::fromString(platform::json::string(expiry), Qt::ISODate).isValid())
        workplace::refuse(QStringLiteral("invalid input syntax for type date"), "22007");
    const Json depot = workplaceOptionalText(call, "p_home_depot_id");
    if (!depot.is_null()) {
        bool known = false;
        // Only this company's depots are searched, so another company's depot id is refused like
        // an unknown one. The ids are compared as JSON values, without conversion.
        for (const Json &row :
             workplace::companyRows(*call.backend, QStringLiteral("depots"), companyId))
            known = known || row.value("id", Json()) == depot;
        if (!known)
            workplace::refuse(QStringLiteral("That depot is not in this company."), "23503");
    }
    workplaceWriteMember(
        *call.backend, companyId, userId,
        Json{{"display_name", name},
             {"phone", workplaceOptionalText(call, "p_phone")},
             {"licence_number", workplaceOptionalText(call, "p_licence_number")},
             {"licence_expiry", expiry},
             {"emergency_contact_name", workplaceOptionalText(call, "p_emergency_contact_name")},
             {"emergency_contact_phone", workplaceOptionalText(call, "p_emergency_contact_phone")},
             {"home_depot_id", depot}});
    return Json();
}

// The type must be one of two exact values, so an empty one is refused as well. Both hours are
// validated while the fields are built, before anything is written, and hours left out are stored
// as null.
Json workplaceUpdateEmployment(const RpcCall &call)
{
    const QString companyId = workplaceOfficeCompanyOfCall(call);
    const QString userId = workplaceMemberOfCall(call, companyId);
    const QString type = workplace::textParam(call, "p_employment_type");
    if (type != QLatin1String("full_time") && type != QLatin1String("zero_hours"))
        workplace::refuse(QStringLiteral("invalid input value for enum: \"%1\"").arg(type),
                          "22P02");
    workplaceWriteMember(
        *call.backend, companyId, userId,
        Json{{"employment_type", type},
             {"contracted_hours_per_week", workplaceHours(call, "p_contracted_hours_per_week")},
             {"annual_holiday_entitlement_hours",
              workplaceHours(call, "p_annual_holiday_entitlement_hours")}});
    return Json();
}

Json workplaceUpdateLateNotificationException(const RpcCall &call)
{
    const QString companyId = workplaceOfficeCompanyOfCall(call);
    const QString userId = workplaceMemberOfCall(call, companyId);
    // The optional separates a missing flag from false: false is a proper value that ends the
    // exception, and only a missing one is refused.
    const std::optional<bool> skip = workplace::flagParam(call, "p_skip_late_notifications");
    if (!skip)
        workplace::refuse(QStringLiteral("The exception needs a value."), "22023");
    workplaceWriteMember(*call.backend, companyId, userId,
                         Json{{"skip_late_notifications", *skip}});
    return Json();
}

// The account owner never loses office access, whoever asks.
Json workplaceSetOfficeAccess(const RpcCall &call)
{
    const QString companyId = workplaceOfficeCompanyOfCall(call);
    const QString userId = workplaceMemberOfCall(call, companyId);
    const std::optional<bool> enabled = workplace::flagParam(call, "p_enabled");
    if (!enabled)
        workplace::refuse(QStringLiteral("Office access needs a value."), "22023");
    const auto sameMember = [&](const Json &row) {
        return platform::json::stringAt(row, "company_id") == companyId
            && platform::json::stringAt(row, "user_id") == userId;
    };
    // Ownership matters only when access is taken away, and it is checked before either table is
    // written.
    if (!*enabled) {
        for (const Json &row : call.backend->rows(QStringLiteral("company_memberships"))) {
            if (sameMember(row) && row.value("is_account_owner", false))
                workplace::refuse(QStringLiteral("The main company account keeps office access."),
                                  "P0001");
        }
    }
    // Access is stored in both the membership and the company's view, so both are changed
    // together; otherwise the office's lists would disagree with the membership. The role is left
    // alone, so a driver granted access is still a driver.
    workplaceRewriteRows(*call.backend, QStringLiteral("company_memberships"), sameMember,
                         [&](Json &row) { row["office_access"] = *enabled; });
    workplaceRewriteRows(*call.backend, QStringLiteral("company_user_profiles"), sameMember,
                         [&](Json &row) { row["office_access"] = *enabled; });
    return Json();
}

} // namespace

void registerWorkplaceFunctions(LocalBackend &backend)
{
    backend.registerRpc(QStringLiteral("update_driver_details"), workplaceUpdateDriverDetails);
    backend.registerRpc(QStringLiteral("update_driver_employment_profile"),
                        workplaceUpdateEmployment);
    backend.registerRpc(QStringLiteral("update_driver_late_notification_exception"),
                        workplaceUpdateLateNotificationException);
    backend.registerRpc(QStringLiteral("set_member_office_access"), workplaceSetOfficeAccess);
    // The role is fixed by which call was made and is never read from the parameters; both invite
    // calls share the same checks.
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
        // Without this check an unknown user id would match no rows and the call would appear to
        // succeed.
        for (const Json &row : call.backend->rows(QStringLiteral("company_memberships")))
            member = member || sameMember(row);
        if (!member)
            workplace::refuse(QStringLiteral("That person is not a member of this company."),
                              "42501");
        const std::optional<bool> active = workplace::flagParam(call, "p_is_active");
        const Json &name = call.params.value("p_display_name", Json());
        // Changes only this company's view, not the account's own profile, unlike the calls that
        // go through workplaceWriteMember. A name that is not text leaves the stored one as it is,
        // and so does a missing active flag.
        workplaceRewriteRows(*call.backend, QStringLiteral("company_user_profiles"), sameMember,
                             [&](Json &row) {
                                 if (name.is_string())
                                     row["display_name"] = name;
                                 if (active)
                                     row["active"] = *active;
                             });
        // The same flag is named active in the view and is_active in the membership. When it is
        // not given, the membership is not touched.
        if (active)
            workplaceRewriteRows(*call.backend, QStringLiteral("company_memberships"), sameMember,
                                 [&](Json &row) { row["is_active"] = *active; });
        return Json();
    });
    backend.registerRpc(QStringLiteral("ensure_plimsorra_profile"), [](const RpcCall &call) {
        // Without an account there is no profile to make: refused as the founding call is.
        if (!call.caller.isAuthenticated())
            workplace::refuse(QStringLiteral("permission denied: sign in first"), "42501");
        // The profile itself is not handed back; the answer is null whether it was just made or
        // already there.
        workplaceEnsureProfile(*call.backend, call.caller);
        return Json();
    });
    // The founder's company, their owning office membership and their place in its members'
    // view, all at once: the session bootstrap that follows finds them as a member.
    backend.registerRpc(QStringLiteral("bootstrap_office_company"), [](const RpcCall &call) {
        if (!call.caller.isAuthenticated())
            workplace::refuse(QStringLiteral("permission denied: sign in first"), "42501");
        const QString name = workplace::textParam(call, "p_company_name").trimmed();
        if (name.isEmpty())
            workplace::refuse(QStringLiteral("A company name is required."), "22023");
        const QString zone = workplace::textParam(call, "p_timezone").trimmed();
        // Comes after the refusals because it may insert a row, so a call without a company name
        // leaves no profile behind.
        Json profile = workplaceEnsureProfile(*call.backend, call.caller);
        const QString displayName = workplace::textParam(call, "p_display_name").trimmed();
        if (!displayName.isEmpty()) {
            // The empty company id makes the new name reach the founder's view row in every
            // workplace they already belong to.
            workplaceWriteMember(*call.backend, QString(), call.caller.userId,
                                 Json{{"display_name", displayName}});
            // The write changed the stored row, not this copy, and workplaceJoinView reads the
            // copy. Without this line the new company's view would show the old name.
            profile["display_name"] = displayName;
        }
        Json fields{{"name", name}, {"owner_id", call.caller.userId}};
        // A blank zone is left out of the insert instead of being stored as empty text.
        if (!zone.isEmpty())
            fields["timezone"] = zone;
        const Json company = call.backend->insertRows(QStringLiteral("companies"), fields);
        const Json companyRow = company.is_array() ? company.front() : company;
        // The id comes from the inserted row, so the company has to be stored before the
        // membership and the view row that refer to it.
        const QString companyId = platform::json::stringAt(companyRow, "id");
        call.backend->insertRows(QStringLiteral("company_memberships"),
                                 Json{{"company_id", companyId},
                                      {"user_id", call.caller.userId},
                                      {"role", "office"},
                                      {"is_account_owner", true},
                                      {"office_access", true}});
        workplaceJoinView(*call.backend, companyId, profile, QStringLiteral("office"), true);
        return companyRow;
    });
    // Redeems an invite once: the account becomes a member of the inviting company in the
    // invite's role, appears among its members, and the invite is spent.
    backend.registerRpc(QStringLiteral("accept_driver_invite"), [](const RpcCall &call) {
        if (!call.caller.isAuthenticated())
            workplace::refuse(QStringLiteral("permission denied: sign in first"), "42501");
        // Trimmed as in workplaceCreateInvite, so spaces around a pasted code do no harm.
        const QString code = platform::json::stringAt(call.params, "p_code").trimmed();
        std::optional<Json> invite;
        for (const Json &row : call.backend->rows(QStringLiteral("driver_invites"))) {
            // A blank code never matches, not even a stored row whose code is blank, and falls
            // through to the refusal.
            if (!code.isEmpty() && platform::json::stringAt(row, "code") == code)
                invite = row;
        }
        if (!invite)
            workplace::refuse(QStringLiteral("Invalid or inactive invite code."), "P0001");
        const QString companyId = platform::json::stringAt(*invite, "company_id");
        // Looked at first: a redemption repeated after its answer was lost finds the invite
        // spent, and the device tells it apart from a refusal by this sentence.
        bool member = false;
        // Any membership counts, whatever its role or active flag, so a deactivated member cannot
        // rejoin through a fresh invite.
        for (const Json &row : call.backend->rows(QStringLiteral("company_memberships")))
            member = member
                || (platform::json::stringAt(row, "company_id") == companyId
                    && platform::json::stringAt(row, "user_id") == call.caller.userId);
        if (member)
            workplace::refuse(QStringLiteral("You are already a member of this company."), "P0001");
        // Must come before the active check: redeeming sets accepted_by and also clears is_active,
        // so in the other order a used code would be reported as inactive.
        if (!invite->value("accepted_by", Json()).is_null())
            workplace::refuse(QStringLiteral("This invite code cannot be reused."), "P0001");
        if (!invite->value("is_active", false))
            workplace::refuse(QStringLiteral("Invalid or inactive invite code."), "P0001");
        if (inviteHasExpired(*invite, call.backend->now()))
            workplace::refuse(QStringLiteral("This invite has expired."), "P0001");
        // An invite made for an address is for the account of that address only.
        const QString invitedEmail = platform::json::stringAt(*invite, "email").trimmed().toLower();
        QString accountEmail = call.caller.email;
        // The stored account's address takes precedence over the one in the caller's identity,
        // which serves only when no account is found.
        if (const std::optional<Json> account = call.backend->user(call.caller.userId))
            accountEmail = platform::json::stringAt(*account, "email");
        // Case and surrounding spaces are ignored on both sides. An invite without an address can
        // be redeemed by any signed-in account.
        if (!invitedEmail.isEmpty() && accountEmail.trimmed().toLower() != invitedEmail)
            workplace::refuse(QStringLiteral("This invite is for a different email address."),
                              "P0001");
        // Anything other than exactly "office" becomes a driver, so a missing or unexpected role
        // never grants office access.
        const QString role
            = platform::json::stringAt(*invite, "membership_role") == QLatin1String("office")
            ? QStringLiteral("office")
            : QStringLiteral("driver");
        // All refusals lie above this line; from here on the call writes.
        Json profile = workplaceEnsureProfile(*call.backend, call.caller);
        const QString invitedName = platform::json::stringAt(*invite, "display_name").trimmed();
        // The account's own name wins; the invite's name only fills a blank one. It is then
        // written to the stored rows and to the local copy, because the view row is built from
        // that copy.
        if (platform::json::stringAt(profile, "display_name").trimmed().isEmpty()
            && !invitedName.isEmpty()) {
            workplaceWriteMember(*call.backend, QString(), call.caller.userId,
                                 Json{{"display_name", invitedName}});
            profile["display_name"] = invitedName;
        }
        // Office access follows the role here, and no ownership is set; only founding a company
        // marks an owner.
        call.backend->insertRows(QStringLiteral("company_memberships"),
                                 Json{{"company_id", companyId},
                                      {"user_id", call.caller.userId},
                                      {"role", role},
                                      {"office_access", role == QLatin1String("office")}});
        workplaceJoinView(*call.backend, companyId, profile, role, false);
        // Read once so that accepted_at and updated_at carry the same time.
        const QString now = workplace::nowText(*call.backend);
        const QString inviteId = platform::json::stringAt(*invite, "id");
        // The invite is spent last, so a failure while the membership or view row is being written
        // does not use it up.
        workplaceRewriteRows(
            *call.backend, QStringLiteral("driver_invites"),
            [&](const Json &row) { return platform::json::stringAt(row, "id") == inviteId; },
            [&](Json &row) {
                row["is_active"] = false;
                row["accepted_by"] = call.caller.userId;
                row["accepted_at"] = now;
                row["updated_at"] = now;
            });
        return Json{{"ok", true}};
    });
    // Writes nothing and reports a bad code as an answer with a reason instead of refusing. The
    // first invite with the code decides the result.
    backend.registerRpc(QStringLiteral("preview_driver_invite"), [](const RpcCall &call) {
        const QString code = platform::json::stringAt(call.params, "p_code");
        for (const Json &invite : call.backend->rows(QStringLiteral("driver_invites"))) {
            if (platform::json::stringAt(invite, "code") != code)
                continue;
            // Checked before the expiry, so an invite that is both spent and expired reads as
            // inactive; redeeming it cleared this flag.
            if (!invite.value("is_active", false))
                return Json{{"valid", false}, {"reason", "inactive"}};
            if (inviteHasExpired(invite, call.backend->now()))
                return Json{{"valid", false}, {"reason", "expired"}};
            // Stays null when no company row matches the invite, and the preview still counts as
            // valid.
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
        // Reached only when no invite has this code.
        return Json{{"valid", false}, {"reason", "invalid_code"}};
    });
}

} // namespace localbackend::functions
