#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays the notification pages' demo over the demo workplace for `today`, once per day: three
// deliveries of the notification queue (one sent, one failed with its error, one still
// pending), and, the first time only, the missed-attendance settings with office contacts.
void seedDemoNotifications(LocalBackend &backend, const QDate &today);

} // namespace localbackend
