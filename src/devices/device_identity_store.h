#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

// The identifier of this installation, made once and kept until the preferences are wiped. A
// shared device is known to the backend by it.
class DeviceIdentityStore
{
public:
    static inline const QString identifierKey = QStringLiteral("plimsorra_device_identifier");

    // The stored identifier without surrounding blanks (the stored text is left as it is); a
    // missing or blank one is replaced by a new identifier, which is stored.
    QCoro::Task<QString> getOrCreateIdentifier();
};
