#pragma once

#include "localbackend/local_backend.h"

namespace localbackend::functions {

// The incident server functions over the local backend's incident tables, scoped to the
// caller's workplace: drivers save drafts and submit their own reports, office members list,
// move, annotate and archive them. The reads of parties, witnesses and attachments answer
// empty lists: the local backend keeps none.
void registerIncidentFunctions(LocalBackend &backend);

} // namespace localbackend::functions
