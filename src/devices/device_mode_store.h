#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "devices/company_device.h"

// How this installation is used, and the workplace a shared installation is registered to.
class DeviceModeStore
{
public:
    static inline const QString modeKey = QStringLiteral("plimsorra_device_usage_mode");
    static inline const QString registeredDeviceIdKey
        = QStringLiteral("plimsorra_registered_device_id");
    static inline const QString registeredCompanyIdKey
        = QStringLiteral("plimsorra_registered_company_id");

    // Exactly "personal" or "shared"; anything else is no mode (not set up).
    QCoro::Task<std::optional<DeviceUsageMode>> getMode();
    QCoro::Task<bool> isSharedMode();
    QCoro::Task<> setMode(DeviceUsageMode mode);
    // Removes the mode only: the registration survives, so choosing shared again finds it.
    QCoro::Task<> clearMode();
    QCoro::Task<std::optional<QString>> getRegisteredCompanyId();
    // Stores a completed shared registration: the mode, then the device id, then the company id.
    QCoro::Task<> saveRegistration(QString companyId, QString deviceId);
};
