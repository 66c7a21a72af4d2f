/*
 * Keeps the mode and registration state in memory, so that readers need not wait, and emits
 * changed once the members are updated.
 */
#include "devices/device_profile.h"

DeviceProfile &DeviceProfile::instance()
{
    static DeviceProfile profile;
    return profile;
}

DeviceProfile::DeviceProfile(QObject *parent)
    : QObject(parent)
{ }

QCoro::Task<> DeviceProfile::initialize()
{
    const std::optional<DeviceUsageMode> mode = co_await m_service.getLocalMode();
    const bool complete = co_await m_service.isSharedRegistrationComplete();
    // Assigned only after both awaits, so a failed load changes nothing.
    m_mode = mode;
    m_sharedRegistrationComplete = complete;
    m_initialized = true;
    Q_EMIT changed();
}

QCoro::Task<> DeviceProfile::setMode(DeviceUsageMode mode)
{
    co_await m_service.setLocalMode(mode);
    m_mode = mode;
    if (mode == DeviceUsageMode::personal)
        m_sharedRegistrationComplete = true;
    else
        m_sharedRegistrationComplete = co_await m_service.isSharedRegistrationComplete();
    Q_EMIT changed();
}

QCoro::Task<> DeviceProfile::clearMode()
{
    co_await m_service.clearLocalMode();
    m_mode.reset();
    // Set directly, not asked for: with no mode stored, the service's check would answer true.
    m_sharedRegistrationComplete = false;
    Q_EMIT changed();
}

void DeviceProfile::onSharedRegistrationComplete()
{
    m_sharedRegistrationComplete = true;
    Q_EMIT changed();
}
