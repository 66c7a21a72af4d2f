#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "workplace/app_user.h"

class BackendAuthService;
class JoinWorkplacePanel;
class OfficeSignupStep;
class ProgressSpinner;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;
namespace platform {
class Router;
}

// The sign-in page: a username or e-mail and a password, the office logins saved on this
// device, and the sentence of a failed sign-in or of a refused session handed over in the
// location. On a personal device it remembers the last identifier and, when asked, the office
// login; a driver login is kept for the silent re-login after a sign-out nobody asked for.
class LoginScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginScreen)

public:
    static inline const QString blockedFallback
        = QStringLiteral("Unable to continue. Check the details and try again.");

    enum class AuthStep { signIn, officeSignup, joinWorkplace };

    // The message is the location's "message" query value, if any.
    LoginScreen(platform::Router &router, std::optional<QString> message,
                QWidget *parent = nullptr);
    ~LoginScreen() override;

    // The entries into registration and the invite join show on the phone build only.
    static bool offersSignupEntries();

    AuthStep step() const { return m_step; }
    // The error notice's text, empty while it is hidden.
    QString errorText() const;
    // The check-email notice's text, empty while it is hidden.
    QString confirmationText() const;
    bool isBusy() const { return m_busy; }
    QStringList savedOfficeEmails() const { return m_savedEmails; }

private:
    bool isPersonalDevice() const;
    void render();
    void rebuildSavedAccounts();
    void setBusy(bool busy);
    // Starts a submit unless one runs: the page turns busy and its sentences go.
    bool beginSubmit();
    void useAnotherAccount();

    QCoro::Task<> _loadRememberedEmail();
    QCoro::Task<> _loadSavedOfficeLogins();
    QCoro::Task<> _prefillOfficeSignIn();
    QCoro::Task<> _quickSignInOffice(QString email);
    QCoro::Task<> _submitSignIn();
    QCoro::Task<> _submitOfficeSignup();
    // After a sign-in or a registration: keeps the last e-mail, applies the user to the session
    // unless the sign-in's own bootstrap has settled the account there already, and goes to the
    // user's home or the workplace selector. Runs on when the page has gone
    // (only the page's own state waits for it); answers the sentence of a refused session.
    static QCoro::Task<std::optional<QString>> _routeForUser(AppUser user, QString identifier,
                                                             bool personal,
                                                             QPointer<LoginScreen> alive,
                                                             platform::Router *router);
    QCoro::Task<> _goBack();
    void _goToStep(AuthStep step);
    QCoro::Task<> _onInviteJoinCompleted(AppUser user);
    void _onInviteNeedsEmailConfirmation(const QString &message);
    // The other steps' copies of the identifier and password fields follow the sign-in step's.
    void linkField(QLineEdit *own, QLineEdit *other);

    platform::Router &m_router;
    std::shared_ptr<BackendAuthService> m_auth;
    std::optional<QString> m_queryMessage;

    AuthStep m_step = AuthStep::signIn;
    QStackedLayout *m_steps = nullptr;
    QWidget *m_signInPage = nullptr;
    OfficeSignupStep *m_signup = nullptr;
    QPointer<JoinWorkplacePanel> m_join;
    bool m_busy = false;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_confirmationMessage;
    std::optional<QString> m_rememberedEmail;
    bool m_useAnotherAccount = false;
    bool m_rememberOfficeLogin = true;
    QStringList m_savedEmails;

    QPushButton *m_back;
    QWidget *m_confirmationNotice;
    QLabel *m_confirmationLabel;
    QWidget *m_savedPanel;
    QVBoxLayout *m_savedRows;
    QLineEdit *m_identifier;
    QPushButton *m_useAnother;
    QLineEdit *m_password;
    QWidget *m_rememberPanel;
    QCheckBox *m_remember;
    QWidget *m_errorNotice;
    QLabel *m_errorLabel;
    QPushButton *m_signIn;
    ProgressSpinner *m_signInSpinner;
};
