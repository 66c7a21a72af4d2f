#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "devices/company_device.h"

// The rules of the shared-device pages that need no backend: which setup codes are worth
// sending, and which drivers a search on the picker keeps.
namespace SharedDeviceSignIn {

inline const QString setupCodeRefusal = QStringLiteral("Enter the 6-digit setup code.");

// The sentence that stops a registration before anything is sent, or none when the trimmed code
// has exactly 6 characters (the backend alone judges what they are).
std::optional<QString> setupCodeProblem(const QString &code);

// The drivers whose display name contains the trimmed search, ignoring case, in the order given;
// a blank search keeps them all.
QList<SharedDeviceDriverOption> filterDrivers(const QList<SharedDeviceDriverOption> &drivers,
                                              const QString &search);

} // namespace SharedDeviceSignIn
