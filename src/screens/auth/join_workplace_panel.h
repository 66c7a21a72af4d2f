#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "workplace/app_user.h"
#include "workplace/driver_invite.h"

class AuthBusyButton;
class BackendAuthService;
class QLabel;
class QLineEdit;
class QPushButton;

// Joining the office's workplace with an invite code: the code is previewed, then the person
// creates an account or signs in with the one they have, and the invite is redeemed for it. A
// person already signed in has the code redeemed at once.
class JoinWorkplacePanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JoinWorkplacePanel)

public:
    enum class JoinWorkplaceStep { enterCode, createAccount, signInExisting };

    struct Actions
    {
        std::function<void(const AppUser &user)> joined;
        std::function<void()> back;
        std::function<void(const QString &notice)> needsEmailConfirmation;
    };

    explicit JoinWorkplacePanel(Actions actions, QWidget *parent = nullptr);
    ~JoinWorkplacePanel() override;

    JoinWorkplaceStep step() const { return m_step; }
    bool isBusy() const { return m_busy; }
    QString errorText() const;

private:
    void render();
    void runPrimary();
    QCoro::Task<> _validateCode();
    QCoro::Task<> _createAccount();
    QCoro::Task<> _signInExisting();
    // Runs one of the operations: busy around it, a failure's sentence as the error.
    QCoro::Task<> _run(std::function<QCoro::Task<>()> operation);
    QString companyOrFallback() const;

    Actions m_actions;
    std::shared_ptr<BackendAuthService> m_auth;
    JoinWorkplaceStep m_step = JoinWorkplaceStep::enterCode;
    bool m_busy = false;
    std::optional<QString> m_errorMessage;
    std::optional<DriverInvitePreview> m_preview;

    QLabel *m_line;
    QLineEdit *m_code;
    QWidget *m_companyRow;
    QLabel *m_companyName;
    QWidget *m_nameRow;
    QLineEdit *m_name;
    QWidget *m_accountRows;
    QLineEdit *m_email;
    QLineEdit *m_password;
    QLabel *m_error;
    AuthBusyButton *m_primary;
};
