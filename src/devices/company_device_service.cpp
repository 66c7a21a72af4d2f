/*
 * Joins two local stores, one for this installation's identifier and one for its mode and
 * registration, with the backend's device records. Calls made as this installation first fetch the
 * identifier, which is created and stored if there is none yet, and pass it to a repository
 * obtained for that one call. The office calls skip the identifier and name a device by its record
 * id where they need one. A failed await leaves the coroutine at once, so the steps after it do
 * not run.
 */
#include "devices/company_device_service.h"

#include "backend/repository_factory.h"
#include "devices/company_device_repository.h"

// Each coroutine keeps its repository alive across its own await.

QCoro::Task<QString> CompanyDeviceService::deviceIdentifier()
{
    const QString identifier = co_await m_identity.getOrCreateIdentifier();
    co_return identifier;
}

QCoro::Task<std::optional<DeviceUsageMode>> CompanyDeviceService::getLocalMode()
{
    const std::optional<DeviceUsageMode> mode = co_await m_modes.getMode();
    co_return mode;
}

QCoro::Task<> CompanyDeviceService::setLocalMode(DeviceUsageMode mode)
{
    co_await m_modes.setMode(mode);
}

QCoro::Task<> CompanyDeviceService::clearLocalMode()
{
    co_await m_modes.clearMode();
}

QCoro::Task<bool> CompanyDeviceService::isSharedMode()
{
    const bool shared = co_await m_modes.isSharedMode();
    co_return shared;
}

QCoro::Task<bool> CompanyDeviceService::isSharedRegistrationComplete()
{
    const bool shared = co_await m_modes.isSharedMode();
    // Not shared includes no mode at all, so an installation that has not been set up counts as
    // complete here too.
    if (!shared)
        co_return true;
    const std::optional<QString> companyId = co_await m_modes.getRegisteredCompanyId();
    // An empty stored id is treated like a missing one. Returning here also skips the identifier
    // lookup, which could otherwise create and store a new identifier.
    if (!companyId || companyId->isEmpty())
        co_return false;
    const std::optional<CompanyDevice> device = co_await getLocalRegisteredDevice();
    // The backend's record decides from here on. The stored company id is tested for presence only
    // and is not compared with the record's companyId.
    co_return device && device->active;
}

// The record's active flag is not looked at here; a caller that cares must test it, as
// isSharedRegistrationComplete does.
QCoro::Task<std::optional<CompanyDevice>> CompanyDeviceService::getLocalRegisteredDevice()
{
    const QString identifier = co_await deviceIdentifier();
    const auto repository = RepositoryFactory::companyDevice();
    const std::optional<CompanyDevice> device
        = co_await repository->getDeviceByIdentifier(identifier);
    co_return device;
}

QCoro::Task<CompanyDevice> CompanyDeviceService::registerSharedDevice(QString friendlyName,
                                                                      QString setupCode)
{
    const QString identifier = co_await deviceIdentifier();
    const auto repository = RepositoryFactory::companyDevice();
    const CompanyDevice device
        = co_await repository->registerSharedDevice(identifier, friendlyName, setupCode);
    // Reached only when the repository has returned a device, so a refused setup code leaves the
    // stored mode and ids as they were. Both ids come from the backend's answer, and the same call
    // stores the mode as shared.
    co_await m_modes.saveRegistration(device.companyId, device.id);
    co_return device;
}

QCoro::Task<> CompanyDeviceService::recordActivity(QString driverId)
{
    const QString identifier = co_await deviceIdentifier();
    const auto repository = RepositoryFactory::companyDevice();
    // The returned device record is dropped: the caller learns only that the call succeeded, or
    // gets its exception.
    co_await repository->recordActivity(identifier, driverId);
}

QCoro::Task<QString> CompanyDeviceService::resolveDriverLoginEmail(QString driverId)
{
    const QString identifier = co_await deviceIdentifier();
    const auto repository = RepositoryFactory::companyDevice();
    const QString email = co_await repository->resolveSharedDriverLoginEmail(identifier, driverId);
    co_return email;
}

QCoro::Task<QList<SharedDeviceDriverOption>> CompanyDeviceService::listSharedDrivers()
{
    const QString identifier = co_await deviceIdentifier();
    const auto repository = RepositoryFactory::companyDevice();
    const QList<SharedDeviceDriverOption> drivers
        = co_await repository->listSharedDeviceDrivers(identifier);
    co_return drivers;
}

QCoro::Task<QList<CompanyDevice>> CompanyDeviceService::listOfficeDevices()
{
    const auto repository = RepositoryFactory::companyDevice();
    const QList<CompanyDevice> devices = co_await repository->listOfficeDevices();
    co_return devices;
}

QCoro::Task<DeviceSetupCode> CompanyDeviceService::generateSetupCode()
{
    const auto repository = RepositoryFactory::companyDevice();
    const DeviceSetupCode code = co_await repository->generateSetupCode();
    co_return code;
}

// Leaves the local stores alone. If the device is this installation, its mode and company id stay
// stored, and it is the backend lookup in isSharedRegistrationComplete that notices the missing
// record.
QCoro::Task<> CompanyDeviceService::deleteDevice(QString deviceId)
{
    const auto repository = RepositoryFactory::companyDevice();
    co_await repository->deleteDevice(deviceId);
}

QCoro::Task<CompanyDevice> CompanyDeviceService::setDeviceActive(QString deviceId, bool active)
{
    const auto repository = RepositoryFactory::companyDevice();
    const CompanyDevice device = co_await repository->setDeviceActive(deviceId, active);
    co_return device;
}

QCoro::Task<CompanyDevice> CompanyDeviceService::renameDevice(QString deviceId,
                                                              QString friendlyName)
{
    const auto repository = RepositoryFactory::companyDevice();
    const CompanyDevice device = co_await repository->renameDevice(deviceId, friendlyName);
    co_return device;
}
