#pragma once

#include <QObject>
#include <optional>
#include <qcoro/qcorotask.h>

#include "devices/company_device.h"
#include "devices/company_device_service.h"

// How this installation is used, as the router reads it: not ready until the start-up load has
// finished, then a mode (none: not set up) and whether a shared device's registration is
// complete. Notifies after the first load and after every change.
class DeviceProfile final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeviceProfile)

public:
    // The process's profile, made on first use and kept for the life of the process.
    static DeviceProfile &instance();

    // A profile of its own (tests); the application uses instance().
    explicit DeviceProfile(QObject *parent = nullptr);

    bool isInitialized() const { return m_initialized; }
    std::optional<DeviceUsageMode> mode() const { return m_mode; }
    bool isSharedRegistrationComplete() const { return m_sharedRegistrationComplete; }
    CompanyDeviceService &deviceService() { return m_service; }

    // Reads the stored mode and the registration state; a failure of either leaves the profile
    // not ready and reaches the caller.
    QCoro::Task<> initialize();
    // Personal is complete at once; shared asks whether this installation is registered and
    // active. When that check fails, the new mode is already stored and held, the registration
    // flag keeps its value and nobody is notified.
    QCoro::Task<> setMode(DeviceUsageMode mode);
    // Back to not set up; the stored registration stays.
    QCoro::Task<> clearMode();
    // After the registration screen's successful registration.
    void onSharedRegistrationComplete();

Q_SIGNALS:
    void changed();

private:
    CompanyDeviceService m_service;
    bool m_initialized = false;
    std::optional<DeviceUsageMode> m_mode;
    bool m_sharedRegistrationComplete = false;
};
