/*
 * Registers a shared device with the office's one-time setup code and then opens the driver
 * picker. The code is checked on the page first, and one service call runs at a time: m_busy holds
 * back the button, the Return key and the way back. What the user sees follows from m_busy and
 * m_errorMessage, which render() copies to the widgets, so a change to either needs a render()
 * after it. The call runs as a detached coroutine and may finish after the page is gone.
 */
#include "screens/device/shared_device_registration_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "devices/company_device_service.h"
#include "devices/device_profile.h"
#include "devices/shared_device_sign_in.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/routing/router.h"
#include "screens/auth/auth_form_parts.h"
#include "screens/auth/auth_page.h"
#include "widgets/office_style.h"

namespace P = AppPalette;

SharedDeviceRegistrationScreen::SharedDeviceRegistrationScreen(platform::Router &router,
                                                               QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_back(new AuthBackButton(QStringLiteral("Back")))
    , m_name(AuthFormParts::iconField(QStringLiteral("deviceNameField"),
                                      QStringLiteral("Device name (optional)"),
                                      QStringLiteral("tablet")))
    , m_code(AuthFormParts::iconField(QStringLiteral("setupCodeField"),
                                      QStringLiteral("One-time setup code"), QStringLiteral("pin")))
    , m_error(AuthFormParts::errorLabel(QStringLiteral("registerErrorLabel")))
    , m_register(new AuthBusyButton(QStringLiteral("Register device")))
{
    setObjectName(QStringLiteral("sharedDeviceRegistrationScreen"));
    m_back->setObjectName(QStringLiteral("shared_device_register_back"));

    auto *card = new AuthFormSurface;
    QVBoxLayout *form = card->body();
    auto *title = new QLabel(QStringLiteral("Register shared device"));
    title->setObjectName(QStringLiteral("registerTitleLabel"));
    AuthFormParts::addHeading(
        form, title,
        QStringLiteral("This device must be registered by your office. Enter the one-time setup "
                       "code they provide."));
    form->addSpacing(AppSpacing::xs);

    m_name->setText(defaultDeviceName);
    AuthFormParts::addField(form, QStringLiteral("Device name (optional)"), m_name);
    // Digits on a phone's keyboard, but no validator: a blank inside the code is the backend's
    // to refuse, not the field's to drop.
    m_code->setInputMethodHints(Qt::ImhDigitsOnly);
    m_code->setMaxLength(6);
    AuthFormParts::addField(form, QStringLiteral("One-time setup code"), m_code);
    m_register->setObjectName(QStringLiteral("registerDeviceButton"));
    AuthFormParts::addFoot(form, m_error, m_register);
    AuthFormParts::fillPage(this, m_back, card);

    connect(m_back, &QPushButton::clicked, this, [this] {
        if (!m_busy)
            m_router.go(AppRoutes::deviceSetup);
    });
    // The tab focus reason makes the line edit select what it holds, so typing replaces an earlier
    // code.
    connect(m_name, &QLineEdit::returnPressed, this,
            [this] { m_code->setFocus(Qt::TabFocusReason); });
    const auto submit = [this] {
        if (!m_busy)
            platform::runDetached(_submit(), QStringLiteral("shared device registration"));
    };
    connect(m_code, &QLineEdit::returnPressed, this, submit);
    // A sentence about the code goes once the code is edited into one that can be sent.
    connect(m_code, &QLineEdit::textEdited, this, [this] {
        // Without a message nothing is checked while typing, so the first complaint waits for a
        // submit. During a call the message is left to _submit(), which sets it at the end.
        if (!m_errorMessage || m_busy)
            return;
        // This also replaces a failure left by the last call: the text becomes the code's own
        // problem, or goes if there is none.
        m_errorMessage = SharedDeviceSignIn::setupCodeProblem(m_code->text().trimmed());
        render();
    });
    connect(m_register, &QPushButton::clicked, this, submit);
    setTabOrder(m_name, m_code);
    setTabOrder(m_code, m_register);
    render();
}

SharedDeviceRegistrationScreen::~SharedDeviceRegistrationScreen() = default;

QString SharedDeviceRegistrationScreen::errorText() const
{
    // isHidden() tells the label's own state. isVisible() would also be false whenever the page
    // itself is not on screen.
    return m_error->isHidden() ? QString() : m_error->text();
}

void SharedDeviceRegistrationScreen::render()
{
    m_back->setEnabled(!m_busy);
    m_register->setBusy(m_busy);
    AuthFormParts::showError(m_error, m_errorMessage);
}

QCoro::Task<> SharedDeviceRegistrationScreen::_submit()
{
    if (m_busy)
        co_return;
    const QString code = m_code->text().trimmed();
    // A code with a problem ends here, before m_busy is set, so no call is made and the form stays
    // usable.
    if (const std::optional<QString> problem = SharedDeviceSignIn::setupCodeProblem(code)) {
        m_errorMessage = problem;
        render();
        co_return;
    }
    // Set before the first suspension, so a second press or Return during the call finds the page
    // busy.
    m_busy = true;
    m_errorMessage.reset();
    render();

    // The service outlives the page while its call runs.
    const std::shared_ptr<CompanyDeviceService> devices = m_devices.get();
    const QString name = m_name->text().trimmed();
    // The page can be destroyed while the call is awaited. What is needed afterwards is therefore
    // kept in locals, and members are touched only once this pointer is seen to be still set.
    QPointer<SharedDeviceRegistrationScreen> alive(this);
    platform::Router *router = &m_router;
    std::optional<QString> failure;
    try {
        // The profile is told of the registration even if the page has gone meanwhile; only the
        // move to the picker depends on the page.
        co_await devices->registerSharedDevice(name, code);
        DeviceProfile::instance().onSharedRegistrationComplete();
        if (alive != nullptr)
            router->go(AppRoutes::sharedDriverSelect);
    } catch (const platform::StateError &error) {
        // A StateError brings its own sentence for the user, while other exceptions get the fixed
        // text. Both wait in a local, as the page may no longer be there to show them.
        failure = error.message();
    } catch (const std::exception &) {
        failure = registrationFailed;
    }
    if (alive == nullptr)
        co_return;
    m_errorMessage = failure;
    m_busy = false;
    render();
}
