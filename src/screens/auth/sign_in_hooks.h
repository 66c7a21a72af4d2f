#pragma once

#include <qcoro/qcorotask.h>

// What the sign-in pages run once a person is signed in, beyond the session itself.
namespace SignInHooks {

// Refreshes the published checklist templates into the device cache, so a check can run on
// the workplace's own checklist when the network goes later; awaited on a shared device, in the
// background elsewhere. Never fails.
QCoro::Task<> refreshPublishedChecklistTemplates();

} // namespace SignInHooks
