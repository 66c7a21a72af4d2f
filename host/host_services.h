#pragma once

#include <QString>
#include <QStringList>

namespace host {

// The platform services the desktop registers, in their fixed order.
QStringList platformServiceOrder();

// Registers the desktop's platform services, each once and in their fixed order, before the
// application library runs.
void registerPlatformServices();

} // namespace host
