#pragma once

#include "backend/company_scope.h"
#include "devices/company_device_repository.h"

// The company_devices table and the device server functions of the backend, over the scope
// built for it. Holds nothing else.
class SupabaseCompanyDeviceRepository final : public CompanyDeviceRepository
{
public:
    explicit SupabaseCompanyDeviceRepository(CompanyScope scope);

    QCoro::Task<std::optional<CompanyDevice>> getDeviceByIdentifier(QString identifier) override;
    QCoro::Task<> deleteDevice(QString deviceId) override;
    QCoro::Task<CompanyDevice> setDeviceActive(QString deviceId, bool active) override;
    QCoro::Task<CompanyDevice> renameDevice(QString deviceId, QString friendlyName) override;
    QCoro::Task<QList<CompanyDevice>> listOfficeDevices() override;
    QCoro::Task<DeviceSetupCode> generateSetupCode() override;
    QCoro::Task<CompanyDevice> registerSharedDevice(QString identifier, QString friendlyName,
                                                    QString setupCode) override;
    QCoro::Task<QList<SharedDeviceDriverOption>>
    listSharedDeviceDrivers(QString identifier) override;
    QCoro::Task<QString> resolveSharedDriverLoginEmail(QString identifier,
                                                       QString driverId) override;
    QCoro::Task<CompanyDevice> recordActivity(QString identifier, QString driverId) override;

private:
    CompanyScope m_scope;
};
