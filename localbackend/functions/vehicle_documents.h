#pragma once

#include <QDate>
#include <QList>

#include "localbackend/local_backend.h"

namespace localbackend::functions {

// The office's vehicle documents: each workplace's built-in types (laid on first use) and its
// own, the documents with their file versions and audit history, the expiry calendar and the
// dashboard counts. A document's status is worked out on every read from its expiry date and
// its reminder days (else its type's), so it never goes stale between writes; archived and
// superseded ones keep theirs. Every function is for office staff of the caller's workplace.
void registerVehicleDocumentFunctions(LocalBackend &backend);

namespace vehicle_documents {
// The status a stored document reads as on the day.
QString derivedStatus(const Json &document, const Json &type, const QDate &today);
// The workplace's types, its built-ins laid first when missing, in display order.
QList<Json> typesOf(LocalBackend &backend, const QString &companyId);
} // namespace vehicle_documents

} // namespace localbackend::functions
