#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "platform/async/made_on_use.h"

class AuthBusyButton;
class CompanyDeviceService;
class QLabel;
class QLineEdit;
class QPushButton;
namespace platform {
class Router;
}

// "/shared-device-register": a shared device is registered with the one-time setup code the
// office made for it. Only the code's length is checked here; the backend judges the rest.
class SharedDeviceRegistrationScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SharedDeviceRegistrationScreen)

public:
    static inline const QString registrationFailed
        = QStringLiteral("Unable to register this device.");
    static inline const QString defaultDeviceName = QStringLiteral("Shared device");

    explicit SharedDeviceRegistrationScreen(platform::Router &router, QWidget *parent = nullptr);
    ~SharedDeviceRegistrationScreen() override;

    bool isBusy() const { return m_busy; }
    // The error line's text, empty while it is hidden.
    QString errorText() const;

private:
    void render();
    QCoro::Task<> _submit();

    platform::Router &m_router;
    platform::MadeOnUse<CompanyDeviceService> m_devices;
    bool m_busy = false;
    std::optional<QString> m_errorMessage;

    QPushButton *m_back;
    QLineEdit *m_name;
    QLineEdit *m_code;
    QLabel *m_error;
    AuthBusyButton *m_register;
};
