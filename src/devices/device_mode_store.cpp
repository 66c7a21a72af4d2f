#include "devices/device_mode_store.h"

#include "platform/registry/platform_services.h"

namespace {
// A reference, not the shared pointer: g++ 12 destroys a temporary of a coroutine twice.
platform::PreferencesStore &preferences()
{
    return *platform::PlatformServices::preferences();
}
} // namespace

QCoro::Task<std::optional<DeviceUsageMode>> DeviceModeStore::getMode()
{
    const std::optional<QString> stored = preferences().getString(modeKey);
    if (!stored)
        co_return std::nullopt;
    co_return DeviceUsageModeX::maybeParse(*stored);
}

QCoro::Task<bool> DeviceModeStore::isSharedMode()
{
    const std::optional<DeviceUsageMode> mode = co_await getMode();
    co_return mode == DeviceUsageMode::shared;
}

QCoro::Task<> DeviceModeStore::setMode(DeviceUsageMode mode)
{
    preferences().setString(modeKey, DeviceUsageModeX::name(mode));
    co_return;
}

QCoro::Task<> DeviceModeStore::clearMode()
{
    preferences().remove(modeKey);
    co_return;
}

QCoro::Task<std::optional<QString>> DeviceModeStore::getRegisteredCompanyId()
{
    co_return preferences().getString(registeredCompanyIdKey);
}

QCoro::Task<> DeviceModeStore::saveRegistration(QString companyId, QString deviceId)
{
    platform::PreferencesStore &store = preferences();
    store.setString(modeKey, DeviceUsageModeX::name(DeviceUsageMode::shared));
    store.setString(registeredDeviceIdKey, deviceId);
    store.setString(registeredCompanyIdKey, companyId);
    // The backend holds the registration already; losing it here would orphan that device row.
    store.flush();
    co_return;
}
