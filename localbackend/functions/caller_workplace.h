#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "localbackend/local_backend.h"
#include "platform/time/date_time.h"

// What the server functions share: the caller's workplace and role, the ids a call names, and
// the finding and changing of rows.
namespace localbackend::functions::workplace {

// The user's first active membership (a deactivated one grants nothing), narrowed to the company
// and the role when they are given.
std::optional<Json> activeMembership(const LocalBackend &backend, const QString &userId,
                                     const QString &companyId = {}, const char *role = nullptr);
// The company's active memberships of the role (every role when none is named), in stored order.
QList<Json> activeMemberships(const LocalBackend &backend, const QString &companyId,
                              const char *role = nullptr);
// The caller's active membership (of the role, when one is named) of the workplace the call is
// for: the one its p_company_id names. A call that names none is answered only while the caller
// has exactly one such membership, so one written before the functions took the workplace still
// works for a member of one workplace, and a member of several is never answered from the wrong
// one. None when the caller holds no such membership or has several to choose from.
std::optional<Json> callerMembership(const RpcCall &call, const char *role = nullptr);
// The company of callerMembership; a permission error (42501, naming the role) when there is
// none.
QString callerCompanyId(const RpcCall &call, const char *role = nullptr);
QString nowText(const LocalBackend &backend);
// The instant a row's column holds as ISO text; none when it holds no text or text that does not
// read as one.
std::optional<platform::DateTime> storedInstant(const Json &row, const char *column);
// The rows of the table that belong to the company, in stored order.
QList<Json> companyRows(const LocalBackend &backend, const QString &table,
                        const QString &companyId);
// Who calls, in the workplace the call is for.
struct Caller
{
    QString userId;
    QString companyId;
    QString role;
    // The caller's display name as their profile gives it.
    QString name;
};
// The signed-in caller's membership of the workplace the call is for (see callerMembership);
// refused (42501) when they are not signed in or not a member.
Caller callerOf(const RpcCall &call);
// As callerOf, for an office or admin member; refused (42501) for anyone else.
Caller officeCallerOf(const RpcCall &call);
// The caller's workplace's row of the id the parameter names; refused with `missing` (P0002)
// when the workplace has none.
Json rowOfCompany(const RpcCall &call, const QString &table, const char *param,
                  const Caller &caller, const QString &missing);
// The caller's workplace's row of the id whose owner column names the caller: a driver names
// only their own rows, the office any. Refused with `missing` (P0002) or `notYours` (42501).
Json callerOwnRow(const RpcCall &call, const QString &table, const QString &id,
                  const Caller &caller, const char *ownerColumn, const QString &missing,
                  const QString &notYours);

// The first stored row the match picks; none when it picks none.
std::optional<Json> findRow(const LocalBackend &backend, const QString &table,
                            const std::function<bool(const Json &)> &matches);
// Picks the row whose id is the one given.
std::function<bool(const Json &)> rowWithId(const QString &id);
// The one row an insert of one object answers (the store answers a list).
Json firstRow(const Json &inserted);
// Changes every row the match picks by merging the changes into it (see
// LocalBackend::updateRows); the last one changed as stored, or null when it picked none.
Json updateRowsWith(LocalBackend &backend, const QString &table,
                    const std::function<bool(const Json &)> &matches, const Json &changes);
// The row of the id with the changes merged into it, as stored; null when there is none.
Json updateRowById(LocalBackend &backend, const QString &table, const QString &id,
                   const Json &changes);
// The company's row with the id, changed and stored; none when it has no such row.
std::optional<Json> updateCompanyRow(LocalBackend &backend, const QString &table,
                                     const QString &companyId, const QString &id,
                                     const std::function<void(Json &)> &change);
// The text parameter, or empty when it is null or missing.
QString textParam(const RpcCall &call, const char *name);
// The instant parameter, none when it is null or missing; anything but ISO text is refused as
// PostgreSQL refuses it (22007).
std::optional<platform::DateTime> instantParam(const RpcCall &call, const char *name);
// The flag parameter, none when it is null or missing; anything but a boolean is refused (22P02).
std::optional<bool> flagParam(const RpcCall &call, const char *name);
// That the workplace holds the table's row of the id the parameter names and, for a caller
// without the office role there, that the row's owner column names them: a driver names only their
// own records, the office any of the workplace's. Refuses with `missing` (P0002) or `notYours`
// (42501); a null or missing parameter names nothing and passes, and no owner column asks only
// the workplace.
void requireCallerRecord(const RpcCall &call, const QString &companyId, const QString &table,
                         const char *param, const char *ownerColumn, const QString &missing,
                         const QString &notYours = {});
// Refuses the call as the hosted function would, with the message and SQLSTATE code.
[[noreturn]] void refuse(const QString &message, const char *code);

} // namespace localbackend::functions::workplace
