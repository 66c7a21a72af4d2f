#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "devices/company_device.h"

// The workplace's registered company devices and the registration of shared ones. Nothing is
// mapped: the client guard, the office guard, backend refusals and row-reading failures reach
// the caller as raised, and the caller's screen turns them into sentences. Device identifiers
// are sent without surrounding white space.
class CompanyDeviceRepository
{
public:
    virtual ~CompanyDeviceRepository() = default;

    // This installation's own record, found by its identifier alone (no workplace filter, no
    // role check); several records fail.
    virtual QCoro::Task<std::optional<CompanyDevice>> getDeviceByIdentifier(QString identifier) = 0;

    // Office only, checked before any traffic; the server function decides the workplace.
    virtual QCoro::Task<> deleteDevice(QString deviceId) = 0;
    virtual QCoro::Task<CompanyDevice> setDeviceActive(QString deviceId, bool active) = 0;
    // The name is sent trimmed.
    virtual QCoro::Task<CompanyDevice> renameDevice(QString deviceId, QString friendlyName) = 0;
    // Office only, then the active workplace: its devices, most recently registered first.
    virtual QCoro::Task<QList<CompanyDevice>> listOfficeDevices() = 0;
    virtual QCoro::Task<DeviceSetupCode> generateSetupCode() = 0;

    // These run on a shared device before anyone has signed in (the activity record right after
    // a driver's sign-in): the backend knows the device by its identifier, the registration by
    // its setup code, and the active workplace plays no part.
    // The setup code is sent trimmed, the friendly name as given.
    virtual QCoro::Task<CompanyDevice> registerSharedDevice(QString identifier,
                                                            QString friendlyName, QString setupCode)
        = 0;
    virtual QCoro::Task<QList<SharedDeviceDriverOption>> listSharedDeviceDrivers(QString identifier)
        = 0;
    virtual QCoro::Task<QString> resolveSharedDriverLoginEmail(QString identifier, QString driverId)
        = 0;
    virtual QCoro::Task<CompanyDevice> recordActivity(QString identifier, QString driverId) = 0;
};
