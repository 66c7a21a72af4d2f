#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "localbackend/local_backend.h"

// What the fleet, incident and maintenance functions share: the caller's workplace and the
// row edits the table store lacks.
namespace localbackend::functions::workplace {

// The company of the caller's membership, of the role when one is named; a permission error
// (42501) otherwise.
QString callerCompanyId(const RpcCall &call, const char *role = nullptr);
QString nowText(const LocalBackend &backend);
// The rows of the table that belong to the company, in stored order.
QList<Json> companyRows(const LocalBackend &backend, const QString &table,
                        const QString &companyId);
// The company's row with the id, changed and stored; none when it has no such row.
std::optional<Json> updateCompanyRow(LocalBackend &backend, const QString &table,
                                     const QString &companyId, const QString &id,
                                     const std::function<void(Json &)> &change);
// The text parameter, or empty when it is null or missing.
QString textParam(const RpcCall &call, const char *name);

} // namespace localbackend::functions::workplace
