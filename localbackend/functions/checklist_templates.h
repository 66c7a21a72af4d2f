#pragma once

#include "localbackend/local_backend.h"

namespace localbackend::functions {

// The checklist template server functions over company_checklist_templates.
// seed_company_checklist_templates lets the caller's office seed its own workplace (the client
// creates the missing built-in templates itself, so the function stores nothing);
// resolve_published_checklist_template answers the runtime document of the caller's
// workplace's published template for the vehicle type, with the items the features rule out
// left out, or null when there is none; resolve_published_checklist_templates answers those
// documents for several types at once, in the order the types are given, leaving out the types
// with none.
void registerChecklistTemplateFunctions(LocalBackend &backend);

} // namespace localbackend::functions
