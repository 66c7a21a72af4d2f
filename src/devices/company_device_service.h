#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "devices/company_device.h"
#include "devices/device_identity_store.h"
#include "devices/device_mode_store.h"

// This installation's side of the company device arrangement: its identifier and stored mode,
// combined with the backend's device records. Every backend step uses a new repository; nothing
// is mapped (screens turn failures into sentences).
class CompanyDeviceService
{
public:
    QCoro::Task<QString> deviceIdentifier();

    QCoro::Task<std::optional<DeviceUsageMode>> getLocalMode();
    QCoro::Task<> setLocalMode(DeviceUsageMode mode);
    QCoro::Task<> clearLocalMode();
    QCoro::Task<bool> isSharedMode();

    // True outside shared mode and false for an installation that never registered, both
    // without backend traffic; otherwise whether the backend's record of this installation
    // exists and is active.
    QCoro::Task<bool> isSharedRegistrationComplete();
    QCoro::Task<std::optional<CompanyDevice>> getLocalRegisteredDevice();
    // Stores the registration only once the backend has accepted it.
    QCoro::Task<CompanyDevice> registerSharedDevice(QString friendlyName, QString setupCode);

    QCoro::Task<> recordActivity(QString driverId);
    QCoro::Task<QString> resolveDriverLoginEmail(QString driverId);
    QCoro::Task<QList<SharedDeviceDriverOption>> listSharedDrivers();

    QCoro::Task<QList<CompanyDevice>> listOfficeDevices();
    QCoro::Task<DeviceSetupCode> generateSetupCode();
    QCoro::Task<> deleteDevice(QString deviceId);
    QCoro::Task<CompanyDevice> setDeviceActive(QString deviceId, bool active);
    QCoro::Task<CompanyDevice> renameDevice(QString deviceId, QString friendlyName);

private:
    DeviceIdentityStore m_identity;
    DeviceModeStore m_modes;
};
