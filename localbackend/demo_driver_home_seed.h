#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays what the driver home and vehicle tab read beside the rota over the demo workplace, once
// per day: unread notifications for the first driver (one of them about today's shift), two
// vehicle notices and, the first time only, a driver-visible MOT certificate for that driver's
// vehicle expiring in six weeks.
void seedDemoDriverHome(LocalBackend &backend, const QDate &today);

} // namespace localbackend
