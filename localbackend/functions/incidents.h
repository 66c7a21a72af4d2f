#pragma once

#include "localbackend/local_backend.h"

namespace localbackend::functions {

// The incident server functions over the local backend's incident tables, scoped to the
// caller's workplace: drivers save drafts and submit their own reports, office members list,
// move, annotate and archive them.
void registerIncidentFunctions(LocalBackend &backend);

// The workplace's built-in incident types (Collision, Near miss, Injury, Vehicle damage, Other),
// made the first time a workplace without any type is asked for them.
void ensureBuiltinIncidentTypes(LocalBackend &backend, const QString &companyId);

} // namespace localbackend::functions
