/*
 * Asks a chosen driver for a password and signs them in on a shared device. The constructor builds
 * the form and, when no matching option came with the driver id, starts _loadDriverName() to find
 * a name for the title. The button and the return key both lead to _submit(), which resolves the
 * e-mail, signs in, prepares the session and then picks the next page. Both coroutines can outlive
 * the widget, so they work on local copies and test a QPointer before they touch members after an
 * await.
 */
#include "screens/auth/shared_driver_password_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "account/backend_auth_service.h"
#include "account/driver_session_keep_alive.h"
#include "account/email_confirmation_required_exception.h"
#include "app/app_routes.h"
#include "app/app_session.h"
#include "app/driver_geofence_controller.h"
#include "backend/supabase_auth_error_mapper.h"
#include "devices/company_device_service.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "screens/auth/auth_form_parts.h"
#include "screens/auth/auth_page.h"
#include "screens/auth/sign_in_hooks.h"
#include "widgets/office_style.h"

namespace P = AppPalette;

SharedDriverPasswordScreen::SharedDriverPasswordScreen(
    platform::Router &router, QString driverId, std::optional<SharedDeviceDriverOption> option,
    QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_driverId(std::move(driverId))
    , m_back(new AuthBackButton(QStringLiteral("Back")))
    , m_title(new QLabel)
    , m_password(AuthFormParts::passwordField(QStringLiteral("sharedDriverPasswordField")))
    , m_error(AuthFormParts::errorLabel(QStringLiteral("sharedDriverErrorLabel")))
    , m_signIn(new AuthBusyButton(QStringLiteral("Sign in")))
{
    setObjectName(QStringLiteral("sharedDriverPasswordScreen"));
    m_back->setObjectName(QStringLiteral("sharedDriverBackButton"));
    // An option for another driver is ignored, so the title cannot name someone other than the id
    // that will sign in. The name is then looked up at the end of the constructor.
    if (option && option->driverId == m_driverId)
        m_displayName = option->displayName;

    auto *card = new AuthFormSurface;
    QVBoxLayout *form = card->body();
    m_title->setObjectName(QStringLiteral("sharedDriverTitleLabel"));
    m_title->setWordWrap(true);
    AuthFormParts::addHeading(form, m_title, QStringLiteral("Enter your password to continue."));
    form->addSpacing(AppSpacing::xs);
    AuthFormParts::addField(form, QStringLiteral("Password"), m_password);
    m_signIn->setObjectName(QStringLiteral("sharedDriverSignInButton"));
    AuthFormParts::addFoot(form, m_error, m_signIn);
    AuthFormParts::fillPage(this, m_back, card);

    // Back works while a sign-in runs; the sign-in then finishes without this page.
    connect(m_back, &QPushButton::clicked, this,
            [this] { m_router.go(AppRoutes::sharedDriverSelect); });
    // Repeated presses start no new task while one runs; _submit() still checks for itself.
    const auto submit = [this] {
        if (!m_busy)
            platform::runDetached(_submit(), QStringLiteral("shared driver sign-in"));
    };
    connect(m_password, &QLineEdit::returnPressed, this, submit);
    connect(m_signIn, &QPushButton::clicked, this, submit);
    render();
    if (!m_displayName)
        platform::runDetached(_loadDriverName(), QStringLiteral("shared driver name"));
}

SharedDriverPasswordScreen::~SharedDriverPasswordScreen() = default;

QString SharedDriverPasswordScreen::titleText() const
{
    return m_title->text();
}

QString SharedDriverPasswordScreen::errorText() const
{
    // A hidden label counts as no error, whatever text it still holds.
    return m_error->isHidden() ? QString() : m_error->text();
}

// Draws the state held in m_displayName, m_busy and m_errorMessage; callers change those first and
// then call it.
void SharedDriverPasswordScreen::render()
{
    m_title->setText(m_displayName.value_or(unnamedTitle));
    m_signIn->setBusy(m_busy);
    AuthFormParts::showError(m_error, m_errorMessage);
}

void SharedDriverPasswordScreen::_setError(std::optional<QString> text)
{
    m_errorMessage = std::move(text);
    render();
}

QCoro::Task<> SharedDriverPasswordScreen::_loadDriverName()
{
    // The guard, the id and the service live in the coroutine frame, so the request can finish
    // after the page is destroyed.
    QPointer<SharedDriverPasswordScreen> alive(this);
    const QString driverId = m_driverId;
    CompanyDeviceService devices;
    QList<SharedDeviceDriverOption> drivers;
    try {
        drivers = co_await devices.listSharedDrivers();
    } catch (const std::exception &) {
        // The title stays "Driver"; nothing is shown.
        co_return;
    }
    if (alive == nullptr)
        co_return;
    // A driver missing from the list leaves the fallback title in place.
    for (const SharedDeviceDriverOption &driver : std::as_const(drivers)) {
        if (driver.driverId == driverId) {
            m_displayName = driver.displayName;
            render();
            co_return;
        }
    }
}

QCoro::Task<> SharedDriverPasswordScreen::_submit()
{
    if (m_busy)
        co_return;
    // Set before the first await, so a second call arriving while this one is suspended returns
    // above.
    m_busy = true;
    m_errorMessage.reset();
    render();

    if (!m_auth)
        m_auth = AuthServiceFactory::create();
    // Signing in moves the router on (the session notifies), which replaces this page while the
    // rest still runs: everything is taken now, and only what touches the page waits for it.
    const std::shared_ptr<CompanyDeviceService> devices = m_devices.get();
    const std::shared_ptr<BackendAuthService> auth = m_auth;
    const QString driverId = m_driverId;
    const QString password = m_password->text();
    QPointer<SharedDriverPasswordScreen> alive(this);
    platform::Router *router = &m_router;

    std::optional<QString> failure;
    try {
        // Held only in this frame: never shown, logged or put in a message.
        const QString email = co_await devices->resolveDriverLoginEmail(driverId);
        const AppUser user = co_await auth->signInWithEmailAndPassword(email, password);
        DriverSessionKeepAlive keepAlive;
        // Reached only when the sign-in did not throw, so a refused password is not passed on
        // here.
        co_await keepAlive.rememberDriverLogin(email, password);
        AppSession &session = AppSession::instance();
        co_await session.applyAuthenticatedProfile(user);
        co_await devices->recordActivity(driverId);
        co_await SignInHooks::refreshPublishedChecklistTemplates();
        const QString reason = QStringLiteral("shared_driver_sign_in");
        co_await session.driverSessionReady(reason);
        // If the page is gone, through the session's change or through Back, the router has
        // already moved, and another go() would override that.
        if (alive != nullptr) {
            // A blocked session becomes the same kind of failure text as an exception. An absent
            // or empty message falls back to signInFailed, so the page does not stop without an
            // explanation.
            if (session.authState() == SessionAuthState::blocked) {
                const QString blocked = session.blockedMessage().value_or(QString());
                failure = blocked.isEmpty() ? signInFailed : blocked;
            } else if (session.needsWorkplaceSelection()) {
                router->go(AppRoutes::workplace);
            } else {
                router->go(AppRoutes::driver);
            }
        }
    } catch (const EmailConfirmationRequiredException &e) {
        failure = e.userMessage();
    } catch (const std::exception &e) {
        failure = SupabaseAuthErrorMapper::map(e);
    }
    if (alive == nullptr)
        co_return;
    // Cleared before _setError(), whose render() also ends the button's busy look. On success
    // failure is empty and no error shows.
    m_busy = false;
    _setError(failure);
}
