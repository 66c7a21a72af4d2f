#pragma once

#include "localbackend/local_backend.h"

namespace localbackend::functions {

// The server functions of the office's notification settings, broadcasts and announcements, as
// the hosted backend answers them, over the local backend's tables. The workplace is the one in
// which the caller holds the role the function needs (office or driver); broadcasts and the
// driver count take it as a parameter and check the caller's office role there. Test messages
// have no provider here: they are recorded as sent at once.
void registerCommsFunctions(LocalBackend &backend);

// The workplace's built-in announcement categories (General, Safety, Operations), made the first
// time a workplace without any category is asked for them.
void ensureBuiltinAnnouncementCategories(LocalBackend &backend, const QString &companyId);

} // namespace localbackend::functions
