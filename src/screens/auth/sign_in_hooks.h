#pragma once

#include <qcoro/qcorotask.h>

// What the sign-in pages run once a person is signed in, beyond the session itself.
namespace SignInHooks {

// Refreshes the published checklist templates into the device cache. The cache and its
// refresh are not part of this build yet, so this does nothing; the sign-in pages already call
// it where the refresh belongs (awaited on a shared device, in the background elsewhere).
QCoro::Task<> refreshPublishedChecklistTemplates();

} // namespace SignInHooks
