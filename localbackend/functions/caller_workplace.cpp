/*
 * Works out who is calling a server function and for which workplace, then finds, checks and
 * changes table rows within that workplace. A handler usually starts with callerOf or
 * officeCallerOf, which turn the session user and the optional p_company_id into a Caller, and
 * passes that Caller to the row lookups so that ids from other workplaces are not found. Changes
 * go through the update helpers, which write to the backend's tables. Failed checks leave by
 * exception, carrying a message and a PostgreSQL-style error code, so code after a check may rely
 * on it having passed.
 */
#include "localbackend/functions/caller_workplace.h"

#include "localbackend/schema.h"
#include "localbackend/table_store.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/time/date_time.h"

namespace localbackend::functions::workplace {

namespace {

// The one test the membership lookups share. A row without is_active counts as active, an empty
// companyId accepts any workplace, and a null role accepts any role.
bool grants(const Json &membership, const QString &companyId, const char *role)
{
    return membership.value("is_active", true)
        && (companyId.isEmpty() || platform::json::stringAt(membership, "company_id") == companyId)
        && (!role || platform::json::stringAt(membership, "role") == QLatin1String(role));
}

} // namespace

// Returns the first match in table order. With an empty companyId that may be any of the user's
// workplaces, so pass one when the answer must concern a particular workplace.
std::optional<Json> activeMembership(const LocalBackend &backend, const QString &userId,
                                     const QString &companyId, const char *role)
{
    if (userId.isEmpty())
        return std::nullopt;
    for (const Json &membership : backend.rows(QStringLiteral("company_memberships"))) {
        if (platform::json::stringAt(membership, "user_id") == userId
            && grants(membership, companyId, role))
            return membership;
    }
    return std::nullopt;
}

QList<Json> activeMemberships(const LocalBackend &backend, const QString &companyId,
                              const char *role)
{
    QList<Json> memberships;
    for (const Json &membership : backend.rows(QStringLiteral("company_memberships"))) {
        if (grants(membership, companyId, role))
            memberships.append(membership);
    }
    return memberships;
}

// A p_company_id that is absent, empty or not text counts as not named, and the workplace is then
// inferred only if it is unambiguous. For a user who is office in A and driver in B, a null role
// gives nothing, while role "office" gives A, because the role filter runs before the matches are
// counted.
std::optional<Json> callerMembership(const RpcCall &call, const char *role)
{
    const QString named = textParam(call, "p_company_id");
    if (!named.isEmpty())
        return activeMembership(*call.backend, call.caller.userId, named, role);
    if (call.caller.userId.isEmpty())
        return std::nullopt;
    // A user holds one membership per workplace, so two memberships are two workplaces.
    std::optional<Json> only;
    for (const Json &membership : call.backend->rows(QStringLiteral("company_memberships"))) {
        if (platform::json::stringAt(membership, "user_id") != call.caller.userId
            || !grants(membership, {}, role))
            continue;
        // A second match means the workplace cannot be inferred, so the result is empty rather
        // than whichever row came first.
        if (only)
            return std::nullopt;
        only = membership;
    }
    return only;
}

// Throws instead of returning an empty id, which the membership filters would read as any
// workplace. A caller with several matching workplaces and none named is refused too.
QString callerCompanyId(const RpcCall &call, const char *role)
{
    if (const std::optional<Json> membership = callerMembership(call, role))
        return platform::json::stringAt(*membership, "company_id");
    throw platform::RestError(
        role ? QStringLiteral("permission denied: %1 access required").arg(QLatin1String(role))
             : QStringLiteral("permission denied"),
        QStringLiteral("42501"));
}

// Checks an optional reference to a row: a null parameter passes, while an id that is not in
// companyId is refused as missing, even if another workplace has it. With an ownerColumn, the row
// must belong to the caller unless the caller has an active office membership in that workplace.
void requireCallerRecord(const RpcCall &call, const QString &companyId, const QString &table,
                         const char *param, const char *ownerColumn, const QString &missing,
                         const QString &notYours)
{
    if (platform::json::valueAt(call.params, param).is_null())
        return;
    const QString id = textParam(call, param);
    for (const Json &row : call.backend->rows(table)) {
        if (platform::json::stringAt(row, "id") != id
            || platform::json::stringAt(row, "company_id") != companyId)
            continue;
        if (ownerColumn && platform::json::stringAt(row, ownerColumn) != call.caller.userId
            && !activeMembership(*call.backend, call.caller.userId, companyId, "office"))
            refuse(notYours, "42501");
        return;
    }
    refuse(missing, "P0002");
}

QString nowText(const LocalBackend &backend)
{
    return platform::DateTime::fromQDateTime(backend.now()).toUtcIsoString();
}

// Yields nothing for a column that does not hold text, where instantParam would refuse a non-null
// value of the wrong type.
std::optional<platform::DateTime> storedInstant(const Json &row, const char *column)
{
    const Json &value = platform::json::valueAt(row, column);
    if (!value.is_string())
        return std::nullopt;
    return platform::DateTime::parseIso8601(value.get<QString>());
}

QList<Json> companyRows(const LocalBackend &backend, const QString &table, const QString &companyId)
{
    QList<Json> rows = backend.rows(table);
    rows.removeIf(
        [&](const Json &row) { return platform::json::stringAt(row, "company_id") != companyId; });
    return rows;
}

// Checks sign-in first, so an anonymous call gets that message and not the membership one. The
// role comes from the same membership row as the workplace, so the two always belong together. The
// name stays empty when the user has no profile row.
Caller callerOf(const RpcCall &call)
{
    if (!call.caller.isAuthenticated())
        refuse(QStringLiteral("Not signed in."), "42501");
    const std::optional<Json> membership = callerMembership(call);
    if (!membership)
        refuse(QStringLiteral("Not a member of this workplace."), "42501");
    Caller caller{call.caller.userId,
                  platform::json::stringAt(*membership, "company_id"),
                  platform::json::stringAt(*membership, "role"),
                  {}};
    if (const std::optional<Json> profile
        = findRow(*call.backend, QStringLiteral("profiles"), rowWithId(caller.userId)))
        caller.name = platform::json::stringAt(*profile, "display_name");
    return caller;
}

// The role is tested after the workplace is chosen, not used to choose it. Someone who is office
// in A and driver in B must therefore send p_company_id, or callerOf refuses the call first.
Caller officeCallerOf(const RpcCall &call)
{
    Caller caller = callerOf(call);
    if (caller.role != QLatin1String("office") && caller.role != QLatin1String("admin"))
        refuse(QStringLiteral("Only office members can do this."), "42501");
    return caller;
}

// The null owner column turns off the ownership check in callerOwnRow, so the empty refusal text
// passed here is never used.
Json rowOfCompany(const RpcCall &call, const QString &table, const char *param,
                  const Caller &caller, const QString &missing)
{
    return callerOwnRow(call, table, platform::json::stringAt(call.params, param), caller, nullptr,
                        missing, {});
}

// A row of another workplace is reported as missing, exactly like an unknown id. Ownership binds
// only callers with the driver role; other roles may reach any row of their workplace.
Json callerOwnRow(const RpcCall &call, const QString &table, const QString &id,
                  const Caller &caller, const char *ownerColumn, const QString &missing,
                  const QString &notYours)
{
    const std::optional<Json> row = findRow(*call.backend, table, [&](const Json &candidate) {
        return platform::json::stringAt(candidate, "id") == id
            && platform::json::stringAt(candidate, "company_id") == caller.companyId;
    });
    if (!row)
        refuse(missing, "P0002");
    if (ownerColumn && platform::json::stringAt(*row, ownerColumn) != caller.userId
        && caller.role == QLatin1String("driver"))
        refuse(notYours, "42501");
    return *row;
}

std::optional<Json> findRow(const LocalBackend &backend, const QString &table,
                            const std::function<bool(const Json &)> &matches)
{
    for (const Json &row : backend.rows(table)) {
        if (matches(row))
            return row;
    }
    return std::nullopt;
}

std::function<bool(const Json &)> rowWithId(const QString &id)
{
    // The id is captured by value because the returned function outlives this call and may outlive
    // the caller's string.
    return [id](const Json &row) { return platform::json::stringAt(row, "id") == id; };
}

// Accepts either a single row or an array of rows; an array must not be empty, since front() needs
// an element.
Json firstRow(const Json &inserted)
{
    return inserted.is_array() ? inserted.front() : inserted;
}

// Merges the top-level keys of changes into every matching row and leaves other columns as they
// were. Returns the last row updated, or a null Json when none matched.
Json updateRowsWith(LocalBackend &backend, const QString &table,
                    const std::function<bool(const Json &)> &matches, const Json &changes)
{
    const QList<Json> updated
        = backend.updateRows(table, matches, [&](Json &row) { row.update(changes); });
    return updated.isEmpty() ? Json() : updated.last();
}

// Matches on the id alone, so the caller must already have established that the row belongs to the
// right workplace.
Json updateRowById(LocalBackend &backend, const QString &table, const QString &id,
                   const Json &changes)
{
    return updateRowsWith(backend, table, rowWithId(id), changes);
}

std::optional<Json> updateCompanyRow(LocalBackend &backend, const QString &table,
                                     const QString &companyId, const QString &id,
                                     const std::function<void(Json &)> &change)
{
    // Only a table that keeps the time of its last change is given it: a column the table lacks
    // would make the store refuse the whole write.
    const TableSchema *declared = backend.tables().schema().table(table);
    // A table with no declaration in the schema is stamped as well; only a declared table without
    // the column is skipped.
    const bool stamped = declared == nullptr || declared->column(QStringLiteral("updated_at"));
    bool picked = false;
    const QList<Json> updated = backend.updateRows(
        table,
        [&](const Json &row) {
            // The first row of the id is the one: ids are unique, and the loop never went on.
            if (picked || platform::json::stringAt(row, "id") != id
                || platform::json::stringAt(row, "company_id") != companyId)
                return false;
            picked = true;
            return true;
        },
        [&](Json &row) {
            // The stamp is set after the change, so it replaces any updated_at the change wrote.
            change(row);
            if (stamped)
                row["updated_at"] = nowText(backend);
        });
    if (updated.isEmpty())
        return std::nullopt;
    return updated.first();
}

// Absent, non-text and empty values all come back as an empty string, so a caller that must tell
// them apart has to look at call.params itself.
QString textParam(const RpcCall &call, const char *name)
{
    const auto found = call.params.find(name);
    if (found == call.params.end() || !found->is_string())
        return {};
    return platform::json::string(*found);
}

// Absent and null both mean not given. Any other value must be text that parses as ISO 8601, or
// the call is refused, so a bad time is never mistaken for an omitted one.
std::optional<platform::DateTime> instantParam(const RpcCall &call, const char *name)
{
    const Json &value = call.params.value(name, Json());
    if (value.is_null())
        return std::nullopt;
    const std::optional<platform::DateTime> parsed = value.is_string()
        ? platform::DateTime::parseIso8601(platform::json::string(value))
        : std::nullopt;
    if (!parsed)
        refuse(QStringLiteral("invalid input syntax for type timestamp with time zone"), "22007");
    return parsed;
}

// Only a JSON boolean is accepted: the text "true" or the number 1 is refused, while absent or
// null gives an empty result that differs from false.
std::optional<bool> flagParam(const RpcCall &call, const char *name)
{
    const Json &value = call.params.value(name, Json());
    if (value.is_null())
        return std::nullopt;
    if (!value.is_boolean())
        refuse(QStringLiteral("invalid input syntax for type boolean"), "22P02");
    return value.get<bool>();
}

// Never returns. Callers depend on this when they dereference an optional straight after refusing
// the empty case.
void refuse(const QString &message, const char *code)
{
    throw platform::RestError(message, QString::fromLatin1(code));
}

} // namespace localbackend::functions::workplace
