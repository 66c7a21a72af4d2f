#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "devices/company_device.h"
#include "platform/async/made_on_use.h"

class AuthBusyButton;
class BackendAuthService;
class CompanyDeviceService;
class QLabel;
class QLineEdit;
class QPushButton;
namespace platform {
class Router;
}

// "/auth/shared-driver/:driverId": the chosen driver types only a password. The backend resolves
// the driver's sign-in e-mail for this device; the page never shows, logs or reports it.
class SharedDriverPasswordScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SharedDriverPasswordScreen)

public:
    static inline const QString unnamedTitle = QStringLiteral("Driver");
    static inline const QString signInFailed = QStringLiteral("Unable to sign in.");

    // The option is the one the picker passed along, if the page was reached from it.
    SharedDriverPasswordScreen(platform::Router &router, QString driverId,
                               std::optional<SharedDeviceDriverOption> option = {},
                               QWidget *parent = nullptr);
    ~SharedDriverPasswordScreen() override;

    QString titleText() const;
    QString errorText() const;
    bool isBusy() const { return m_busy; }

private:
    void render();
    void _setError(std::optional<QString> text);
    QCoro::Task<> _loadDriverName();
    QCoro::Task<> _submit();

    platform::Router &m_router;
    QString m_driverId;
    std::optional<QString> m_displayName;
    bool m_busy = false;
    std::optional<QString> m_errorMessage;
    platform::MadeOnUse<CompanyDeviceService> m_devices;
    std::shared_ptr<BackendAuthService> m_auth;

    QPushButton *m_back;
    QLabel *m_title;
    QLineEdit *m_password;
    QLabel *m_error;
    AuthBusyButton *m_signIn;
};
