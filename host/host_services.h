#pragma once

namespace host {
// Registers the desktop's platform services, in their fixed order, before the app runs.
void registerPlatformServices();
} // namespace host
