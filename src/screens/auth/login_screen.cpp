/*
 * Runs the sign-in page together with office sign-up and joining by invite code, stacked in one
 * layout and switched by _goToStep. Sign-in and sign-up pass through beginSubmit, which refuses a
 * second run, then await the auth service and give the account to _routeForUser, which returns a
 * sentence to show or moves the router on. State is held in members that render copies into the
 * widgets. On a personal device the page also loads the last e-mail and the saved logins at the
 * start. The page can be replaced during a wait, so its coroutines work from locals and check a
 * QPointer before they touch it.
 */
#include "screens/auth/login_screen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "account/backend_auth_service.h"
#include "account/driver_session_keep_alive.h"
#include "account/email_confirmation_required_exception.h"
#include "account/login_preferences_store.h"
#include "account/office_saved_login_store.h"
#include "app/app_routes.h"
#include "app/app_session.h"
#include "app/driver_geofence_controller.h"
#include "app/plimsorra_legal_links.h"
#include "app/target_platform.h"
#include "app/ui/app_theme.h"
#include "backend/supabase_auth_error_mapper.h"
#include "backend/user_facing_error.h"
#include "devices/device_profile.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/routing/router.h"
#include "platform/ui/plain_tool_tip.h"
#include "platform/ui/transient_message.h"
#include "screens/auth/auth_form_parts.h"
#include "screens/auth/auth_page.h"
#include "screens/auth/join_workplace_panel.h"
#include "screens/auth/office_signup_step.h"
#include "screens/auth/sign_in_hooks.h"
#include "widgets/async_state_card.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"

namespace P = AppPalette;

namespace {

// One saved office account: its icon and its address on one line, cut with an ellipsis.
class SavedAccountRow final : public QPushButton
{
public:
    explicit SavedAccountRow(const QString &email)
        : QPushButton(MaterialIcons::icon(QStringLiteral("account_circle"), 22, P::brandBlue),
                      email)
        , m_email(email)
    {
        setObjectName(QStringLiteral("saved_office_login_") + email);
        setAccessibleName(email);
        setToolTip(platform::ui::plainToolTip(email));
        setProperty("variant", QStringLiteral("outlined"));
        setStyleSheet(QStringLiteral("QPushButton { text-align: left; color: %1; "
                                     "font-weight: 400; padding: 0 14px; }")
                          .arg(P::css(P::ink)));
        setCursor(Qt::PointingHandCursor);
        setMinimumWidth(0);
    }

    QString email() const { return m_email; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QPushButton::resizeEvent(event);
        // Elides from m_email and not from the current text, so a wider row gets its letters back.
        // With a 20 wide icon, a row of 300 leaves 300 - 20 - 44 = 236 for the address; a row of
        // 60 would give -4, and the floor of 24 takes over.
        const int room = event->size().width() - iconSize().width() - 44;
        setText(fontMetrics().elidedText(m_email, Qt::ElideRight, qMax(room, 24)));
    }

private:
    // The full address. The button's text may be a shortened form of it.
    QString m_email;
};

// An icon beside a wrapped sentence, in the notice's colour.
QWidget *notice(const QString &objectName, const QString &icon, const QColor &color, QLabel *label)
{
    // The caller keeps the label to change its text and the returned box to show or hide the whole
    // notice.
    auto *box = new QWidget;
    box->setObjectName(objectName);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(AppSpacing::md, 10, AppSpacing::md, 10);
    row->setSpacing(10);
    box->setAttribute(Qt::WA_StyledBackground);
    // The selector names the box so that the tint and the round corners stay off the icon and the
    // label inside it.
    box->setStyleSheet(QStringLiteral("QWidget#%1 { background: %2; border-radius: 12px; }")
                           .arg(objectName, P::css(P::statusBackground(color, 0.08))));
    row->addWidget(AppTheme::iconLabel(icon, 20, color), 0, Qt::AlignTop);
    label->setWordWrap(true);
    // Lets a person select and copy the sentence.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(P::css(color)));
    row->addWidget(label, 1);
    return box;
}

QWidget *legalLinks()
{
    auto *links = new QWidget;
    links->setObjectName(QStringLiteral("loginLegalLinks"));
    auto *row = OfficeLayouts::row(links, 4);
    const auto link = [](const QString &text, const QString &name) {
        auto *button = new QPushButton(text);
        button->setObjectName(name);
        button->setProperty("variant", QStringLiteral("text"));
        button->setStyleSheet(QStringLiteral("QPushButton { min-height: 32px; font-weight: 400; "
                                             "padding: 0 6px; }"));
        button->setCursor(Qt::PointingHandCursor);
        return button;
    };
    QPushButton *privacy = link(QStringLiteral("Privacy Policy"), QStringLiteral("privacyButton"));
    QPushButton *support = link(QStringLiteral("Support"), QStringLiteral("supportButton"));
    auto *dot = new QLabel(QStringLiteral("·"));
    OfficeFonts::apply(dot, AppType::body, AppWeight::regular, P::slate);
    row->addStretch();
    row->addWidget(privacy);
    row->addWidget(dot);
    row->addWidget(support);
    row->addStretch();
    // Whether the page opened is not reported here.
    QObject::connect(privacy, &QPushButton::clicked, links, [] {
        // The coroutine lambda captures nothing on purpose. Captures belong to the lambda object,
        // a temporary that is gone once this statement ends, while the coroutine may still be
        // waiting.
        platform::runDetached(
            []() -> QCoro::Task<> { co_await PlimSorraLegalLinks::openPrivacyPolicy(); }(),
            QStringLiteral("privacy policy"));
    });
    QObject::connect(support, &QPushButton::clicked, links, [] {
        platform::runDetached(
            []() -> QCoro::Task<> { co_await PlimSorraLegalLinks::openSupport(); }(),
            QStringLiteral("support page"));
    });
    return links;
}

// The session's change may already have moved the router to where a sign-in leads; going there
// again would build the page a second time and repeat its first load.
void loginScreenGoTo(platform::Router *router, const QString &location)
{
    if (router->currentLocation() != location)
        router->go(location);
}

} // namespace

// Only the sign-in step is built here; _goToStep makes the other two when they are first needed.
// The message that comes with the location is kept in m_queryMessage and appears in the error
// notice. The spinner is a child of the button and in no layout, so render places it by hand.
LoginScreen::LoginScreen(platform::Router &router, std::optional<QString> message, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_auth(AuthServiceFactory::create())
    , m_queryMessage(std::move(message))
    , m_back(new AuthBackButton(QStringLiteral("Back")))
    , m_confirmationLabel(new QLabel)
    , m_savedPanel(new QWidget)
    , m_savedRows(new QVBoxLayout)
    , m_identifier(new QLineEdit)
    , m_useAnother(new QPushButton(QStringLiteral("Use another account")))
    , m_password(new QLineEdit)
    , m_rememberPanel(new QWidget)
    , m_remember(new QCheckBox(QStringLiteral("Remember me on this device")))
    , m_errorLabel(new QLabel)
    , m_signIn(new QPushButton(MaterialIcons::icon(QStringLiteral("login"), 20, P::white),
                               QStringLiteral("Sign in")))
    , m_signInSpinner(new ProgressSpinner(20, 2, P::brandBlue, m_signIn))
{
    setObjectName(QStringLiteral("loginScreen"));
    m_back->setObjectName(QStringLiteral("login_back_button"));

    auto *card = new AuthFormSurface;
    QVBoxLayout *form = card->body();

    auto *title = new QLabel(QStringLiteral("Sign in"));
    title->setObjectName(QStringLiteral("loginTitleLabel"));
    OfficeFonts::apply(title, 26, AppWeight::bold, P::ink);
    auto *subtitle = new QLabel(QStringLiteral("Enter your office email and password to open "
                                               "PlimSorra."));
    subtitle->setWordWrap(true);
    OfficeFonts::apply(subtitle, AppType::body, AppWeight::regular, P::slate);
    form->addWidget(title);
    form->addWidget(subtitle);
    form->addSpacing(AppSpacing::xs);

    m_confirmationLabel->setObjectName(QStringLiteral("loginCheckEmailLabel"));
    // Plain text shows markup in a message as ordinary characters; by default a label guesses
    // whether its text is rich.
    m_confirmationLabel->setTextFormat(Qt::PlainText);
    m_confirmationNotice
        = notice(QStringLiteral("login_check_email_banner"), QStringLiteral("mail_outline"),
                 P::brandBlue, m_confirmationLabel);
    form->addWidget(m_confirmationNotice);

    m_savedPanel->setObjectName(QStringLiteral("savedAccountsPanel"));
    auto *savedLayout = new QVBoxLayout(m_savedPanel);
    savedLayout->setContentsMargins(0, 0, 0, AppSpacing::xs);
    savedLayout->setSpacing(AppSpacing::sm);
    auto *savedTitle = new QLabel(QStringLiteral("Saved accounts"));
    OfficeFonts::apply(savedTitle, AppType::label, AppWeight::semiBold, P::slate);
    savedLayout->addWidget(savedTitle);
    m_savedRows->setSpacing(6);
    savedLayout->addLayout(m_savedRows);
    form->addWidget(m_savedPanel);

    m_identifier->setObjectName(QStringLiteral("login_identifier_field"));
    m_identifier->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase
                                      | Qt::ImhNoPredictiveText);
    m_identifier->setAccessibleName(QStringLiteral("Username or email"));
    AuthFormParts::addField(form, QStringLiteral("Username or email"), m_identifier);

    m_useAnother->setObjectName(QStringLiteral("useAnotherAccountButton"));
    m_useAnother->setProperty("variant", QStringLiteral("text"));
    m_useAnother->setStyleSheet(QStringLiteral("QPushButton { min-height: 32px; }"));
    form->addWidget(m_useAnother, 0, Qt::AlignLeft);

    m_password->setObjectName(QStringLiteral("loginPasswordField"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText
                                    | Qt::ImhNoAutoUppercase);
    m_password->setAccessibleName(QStringLiteral("Password"));
    AuthFormParts::addField(form, QStringLiteral("Password"), m_password);

    m_rememberPanel->setObjectName(QStringLiteral("rememberPanel"));
    auto *rememberLayout = new QVBoxLayout(m_rememberPanel);
    rememberLayout->setContentsMargins(0, AppSpacing::xs, 0, 0);
    rememberLayout->setSpacing(AppSpacing::xxs);
    m_remember->setObjectName(QStringLiteral("rememberOfficeLoginCheck"));
    // Only a starting value: the render at the end of the constructor sets the box from
    // m_rememberOfficeLogin, and the loaded preference follows later.
    m_remember->setChecked(true);
    auto *rememberLine = new QLabel(QStringLiteral("Save this login for quicker sign-in next "
                                                   "time."));
    rememberLine->setWordWrap(true);
    rememberLine->setContentsMargins(26, 0, 0, 0);
    OfficeFonts::apply(rememberLine, AppType::caption, AppWeight::regular, P::slate);
    rememberLayout->addWidget(m_remember);
    rememberLayout->addWidget(rememberLine);
    form->addWidget(m_rememberPanel);

    m_errorLabel->setObjectName(QStringLiteral("loginErrorLabel"));
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorNotice = notice(QStringLiteral("loginErrorNotice"), QStringLiteral("error_outline"),
                           P::red, m_errorLabel);
    form->addWidget(m_errorNotice);

    m_signIn->setObjectName(QStringLiteral("login_primary_button"));
    m_signIn->setIconSize(QSize(20, 20));
    m_signInSpinner->hide();
    form->addSpacing(AppSpacing::xs);
    form->addWidget(m_signIn);

    auto *trailing = new QWidget;
    auto *trailingLayout = OfficeLayouts::column(trailing, 4);
    // Without the entries the column holds just the legal links, and nothing else on the page
    // leads to the other two steps.
    if (offersSignupEntries()) {
        auto *entries = new QWidget;
        entries->setObjectName(QStringLiteral("loginSignupEntries"));
        // Stacked: side by side, the invite label does not fit a phone's width under the theme.
        auto *entryRow = OfficeLayouts::column(entries, 8);
        auto *registerEntry = new QPushButton(QStringLiteral("Register a company"));
        registerEntry->setObjectName(QStringLiteral("registerCompanyEntryButton"));
        auto *joinEntry = new QPushButton(QStringLiteral("Have an invite code?"));
        joinEntry->setObjectName(QStringLiteral("inviteCodeEntryButton"));
        for (QPushButton *entry : {registerEntry, joinEntry}) {
            entry->setProperty("variant", QStringLiteral("outlined"));
            entryRow->addWidget(entry);
        }
        trailingLayout->addWidget(entries);
        // render does not disable the two entry buttons, so their handlers check m_busy
        // themselves. Otherwise the step could change under a running sign-in.
        connect(registerEntry, &QPushButton::clicked, this, [this] {
            if (!m_busy)
                _goToStep(AuthStep::officeSignup);
        });
        connect(joinEntry, &QPushButton::clicked, this, [this] {
            if (!m_busy)
                _goToStep(AuthStep::joinWorkplace);
        });
    }
    trailingLayout->addWidget(legalLinks());

    m_signInPage = new AuthPage(m_back, card, trailing);
    auto *outer = OfficeLayouts::column(this);
    m_steps = new QStackedLayout;
    m_steps->addWidget(m_signInPage);
    outer->addLayout(m_steps);

    connect(m_back, &QPushButton::clicked, this,
            [this] { platform::runDetached(_goBack(), QStringLiteral("sign-in back")); });
    // Return moves on to the password and submits only from there. The Tab reason makes the line
    // edit select its text, so typing replaces a prefilled password.
    connect(m_identifier, &QLineEdit::returnPressed, this,
            [this] { m_password->setFocus(Qt::TabFocusReason); });
    connect(m_password, &QLineEdit::returnPressed, this, [this] {
        if (!m_busy)
            platform::runDetached(_submitSignIn(), QStringLiteral("sign in"));
    });
    connect(m_signIn, &QPushButton::clicked, this, [this] {
        if (!m_busy)
            platform::runDetached(_submitSignIn(), QStringLiteral("sign in"));
    });
    connect(m_useAnother, &QPushButton::clicked, this, &LoginScreen::useAnotherAccount);
    // Records the choice for the next sign-in. The store hears of it only in _submitSignIn.
    connect(m_remember, &QCheckBox::toggled, this,
            [this](bool checked) { m_rememberOfficeLogin = checked; });

    // render reads nearly every widget made above, so it must follow them. It also gives the page
    // a proper state before the loads have anything to add.
    render();
    // Both loads start together; neither waits for the other.
    platform::runDetached(_loadRememberedEmail(), QStringLiteral("last sign-in e-mail"));
    platform::runDetached(_loadSavedOfficeLogins(), QStringLiteral("saved office logins"));
}

LoginScreen::~LoginScreen() = default;

// Answers what the notice displays, which may be the location's message and not only a failure of
// this page.
QString LoginScreen::errorText() const
{
    return m_errorNotice->isHidden() ? QString() : m_errorLabel->text();
}

QString LoginScreen::confirmationText() const
{
    return m_confirmationNotice->isHidden() ? QString() : m_confirmationLabel->text();
}

// Decided by the build and not by the window's width, so narrowing a desktop window does not bring
// the entries up.
bool LoginScreen::offersSignupEntries()
{
    return buildTargetPlatform() == TargetPlatform::phone;
}

bool LoginScreen::isPersonalDevice() const
{
    return DeviceProfile::instance().mode() == DeviceUsageMode::personal;
}

// Brings the widgets in line with the members and changes no member, so it can run after any
// change. The remembered and saved accounts are shown only on a personal device, whatever the
// lists hold.
void LoginScreen::render()
{
    const bool personal = isPersonalDevice();
    m_back->setEnabled(!m_busy);

    m_confirmationLabel->setText(m_confirmationMessage.value_or(QString()));
    m_confirmationNotice->setVisible(m_confirmationMessage.has_value());

    m_savedPanel->setVisible(personal && !m_savedEmails.isEmpty());
    // The rows are not kept in a member, so they are found as the push buttons inside the panel.
    // Another push button added there would be switched with them.
    for (QPushButton *row : m_savedPanel->findChildren<QPushButton *>())
        row->setEnabled(!m_busy);

    // Offered only while a remembered address is in use; pressing it sets m_useAnotherAccount,
    // which hides it again.
    m_useAnother->setVisible(personal && m_rememberedEmail.has_value() && !m_useAnotherAccount);
    m_rememberPanel->setVisible(personal);
    m_remember->setEnabled(!m_busy);
    {
        // Without the blocker, setting the box from the member would raise toggled as if the
        // person had clicked it.
        const QSignalBlocker quiet(m_remember);
        m_remember->setChecked(m_rememberOfficeLogin);
    }

    // A failure's sentence wins over the message the location carries.
    const std::optional<QString> error = m_errorMessage
        ? m_errorMessage
        : (m_queryMessage && !m_queryMessage->isEmpty() ? m_queryMessage : std::nullopt);
    // Nothing on this page clears m_queryMessage, so it shows again whenever m_errorMessage is
    // reset, for example while a new attempt runs.
    m_errorLabel->setText(error.value_or(QString()));
    m_errorNotice->setVisible(error.has_value());

    m_signIn->setEnabled(!m_busy);
    // The icon makes way for the spinner, which is drawn to the left of the text.
    m_signIn->setIcon(m_busy ? QIcon()
                             : MaterialIcons::icon(QStringLiteral("login"), 20, P::white));
    m_signInSpinner->setVisible(m_busy);
    // The sign-up step shares this page's busy flag and messages, so it is updated from here. It
    // is null until someone has opened it.
    if (m_signup != nullptr)
        m_signup->render(m_busy, error, m_confirmationMessage);
    if (m_busy) {
        const QFontMetrics metrics(m_signIn->font());
        const int textWidth = metrics.horizontalAdvance(m_signIn->text());
        // The button centres its text, so half of the width left over is where the text begins.
        // With a button of 300 by 42, a text of 60 and a spinner of 20, the text starts at 120 and
        // the spinner goes to x = 120 - 20 - 8 = 92 and y = (42 - 20) / 2 = 11.
        m_signInSpinner->move((m_signIn->width() - textWidth) / 2 - m_signInSpinner->width() - 8,
                              (m_signIn->height() - m_signInSpinner->height()) / 2);
    }
}

void LoginScreen::rebuildSavedAccounts()
{
    // takeAt hands over the layout item, and deleting the item does not delete its widget, so both
    // are deleted.
    while (QLayoutItem *item = m_savedRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString &email : std::as_const(m_savedEmails)) {
        auto *row = new SavedAccountRow(email);
        m_savedRows->addWidget(row);
        // The address is captured by value: the loop's reference points into m_savedEmails, which
        // is replaced while rows exist.
        connect(row, &QPushButton::clicked, this, [this, email] {
            platform::runDetached(_quickSignInOffice(email), QStringLiteral("saved office login"));
        });
    }
    // New rows start enabled, and the panel may have just become empty or filled, so both are
    // settled by a render.
    render();
}

// Renders as well, so callers set their messages first and everything appears in one pass.
void LoginScreen::setBusy(bool busy)
{
    m_busy = busy;
    render();
}

// Answers false and changes nothing while another submission runs. After true, the caller holds
// the busy state and has to end it with setBusy(false) if the page is still there.
bool LoginScreen::beginSubmit()
{
    if (m_busy)
        return false;
    m_errorMessage.reset();
    m_confirmationMessage.reset();
    setBusy(true);
    return true;
}

void LoginScreen::useAnotherAccount()
{
    // The flag also holds back a remembered e-mail that is still loading; without it,
    // _loadRememberedEmail could fill the field just cleared.
    m_useAnotherAccount = true;
    m_identifier->clear();
    m_password->clear();
    render();
}

QCoro::Task<> LoginScreen::_loadRememberedEmail()
{
    // On a device that is not personal the stored address is not even read.
    if (!isPersonalDevice())
        co_return;
    QPointer<LoginScreen> alive(this);
    LoginPreferencesStore store;
    const std::optional<QString> last = co_await store.getLastEmail();
    if (!last || alive == nullptr)
        co_return;
    // Remembered even when the field is left alone.
    m_rememberedEmail = *last;
    if (!m_useAnotherAccount)
        m_identifier->setText(*last);
    render();
}

QCoro::Task<> LoginScreen::_loadSavedOfficeLogins()
{
    if (!isPersonalDevice())
        co_return;
    QPointer<LoginScreen> alive(this);
    OfficeSavedLoginStore store;
    // Both answers go to locals first, so one check of the page after the second wait is enough
    // before the members change.
    const QStringList emails = co_await store.listOfferableEmails();
    const bool remember = co_await store.isRememberOfficeLoginEnabled();
    if (alive == nullptr)
        co_return;
    m_savedEmails = emails;
    m_rememberOfficeLogin = remember;
    rebuildSavedAccounts();
    // A field that already has text by now, typed or from the remembered e-mail, is left as it is.
    if (m_identifier->text().trimmed().isEmpty() && !m_savedEmails.isEmpty())
        co_await _prefillOfficeSignIn();
}

// Fills the form with the first saved account but does not submit it. The password is read before
// either field changes, so a refusal leaves both untouched.
QCoro::Task<> LoginScreen::_prefillOfficeSignIn()
{
    if (m_savedEmails.isEmpty())
        co_return;
    const QString email = m_savedEmails.first();
    QPointer<LoginScreen> alive(this);
    OfficeSavedLoginStore store;
    std::optional<QString> password;
    try {
        password = co_await store.getPassword(email);
    } catch (const platform::SecureStoreError &) {
        // Read a moment ago, refused now: the form stays empty rather than half filled.
        co_return;
    }
    if (alive == nullptr)
        co_return;
    m_identifier->setText(email);
    // The prefilled account counts as the remembered one, which makes render offer the way to
    // another account.
    m_rememberedEmail = email;
    m_useAnotherAccount = false;
    if (password && !password->isEmpty())
        m_password->setText(*password);
    render();
}

// The address is taken by value because the row that was clicked, and its captured copy, can be
// deleted by a rebuild during the wait.
QCoro::Task<> LoginScreen::_quickSignInOffice(QString email)
{
    if (m_busy)
        co_return;
    QPointer<LoginScreen> alive(this);
    OfficeSavedLoginStore store;
    std::optional<QString> password;
    std::optional<QString> refused;
    try {
        password = co_await store.getPassword(email);
    } catch (const platform::SecureStoreError &error) {
        // The refusal becomes a sentence here and is applied further down, once the page is known
        // to exist.
        refused = UserFacingError::from(error);
    }
    if (alive == nullptr)
        co_return;
    if (refused) {
        // A login that cannot sign in is no longer offered.
        m_savedEmails.removeAll(email);
        // Only the list on the page was shortened; this code does not ask the store to delete the
        // login.
        m_errorMessage = refused;
        rebuildSavedAccounts();
        co_return;
    }
    m_identifier->setText(email);
    // Without a stored password the field is cleared, so a password typed for another account does
    // not stay beside this address.
    if (password)
        m_password->setText(*password);
    else
        m_password->clear();
    m_useAnotherAccount = false;
    m_rememberedEmail = email;
    render();
    // The page is not marked busy while the keychain is read, so another submission may have
    // started since the check at the top. An account with no stored password ends here, with its
    // address filled in.
    if (password && !password->isEmpty() && !m_busy)
        co_await _submitSignIn();
}

QCoro::Task<> LoginScreen::_submitSignIn()
{
    if (!beginSubmit())
        co_return;

    // Everything the sign-in needs is taken now: the session's change moves the router on as
    // soon as the account is applied, and that replaces this page while the rest still runs.
    // What the user asked to be kept on the device is kept whether or not the page survives;
    // only the page's own state waits for it.
    QPointer<LoginScreen> alive(this);
    // Taken while the page is still in its window and guarded, since the window could close during
    // the waits.
    const QPointer<QWidget> shownIn = window();
    const std::shared_ptr<BackendAuthService> auth = m_auth;
    // A pointer held in the coroutine, because m_router is out of reach once the page is gone. The
    // router itself has to outlive the sign-in.
    platform::Router *router = &m_router;
    const QString identifier = m_identifier->text().trimmed();
    const QString password = m_password->text();
    const bool personal = isPersonalDevice();
    const bool remember = m_rememberOfficeLogin;

    // The outcomes are locals so that they can be filled in after the page has gone. At the end at
    // most one of error and confirmation has a value.
    std::optional<QString> error;
    std::optional<QString> confirmation;
    std::optional<QString> notKept;
    try {
        const AppUser user = co_await auth->signInWithEmailAndPassword(identifier, password);

        if (personal && user.role == UserRole::office) {
            OfficeSavedLoginStore saved;
            // The choice is stored first and on its own, so it holds even when the keychain then
            // refuses the login.
            co_await saved.setRememberOfficeLoginEnabled(remember);
            // The account is signed in whether or not the keychain keeps its login.
            try {
                if (remember)
                    co_await saved.saveLogin(identifier, password);
                else
                    co_await saved.removeLogin(identifier);
            } catch (const platform::SecureStoreError &refusal) {
                // Noted and not passed on: leaving the outer block here would skip _routeForUser,
                // and an account that is signed in would be reported as a failure.
                notKept = UserFacingError::from(refusal);
            }
            // Read back from the store and not edited in place, so the rows show what it offers
            // after the save or removal.
            const QStringList emails = co_await saved.listOfferableEmails();
            if (alive != nullptr) {
                m_savedEmails = emails;
                rebuildSavedAccounts();
            }
        }
        // This depends on the role alone: a driver's login is handed over on a device that is not
        // personal too.
        if (user.role == UserRole::driver) {
            DriverSessionKeepAlive keepAlive;
            co_await keepAlive.rememberDriverLogin(identifier, password);
        }

        error = co_await _routeForUser(user, identifier, personal, alive, router);
    } catch (const EmailConfirmationRequiredException &e) {
        // Shown in the confirmation notice and not as an error, which is why it has a handler of
        // its own before the general one.
        confirmation = e.userMessage();
    } catch (const std::exception &e) {
        error = SupabaseAuthErrorMapper::map(e);
    }
    // Shown over whichever page the sign-in led to: this page may be gone, its window is not.
    if (notKept && !error && !confirmation)
        platform::ui::showTransientMessage(shownIn.data(), *notKept);
    if (alive == nullptr)
        co_return;
    if (confirmation) {
        // The two notices do not appear together: a confirmation drops the failure's sentence.
        m_confirmationMessage = confirmation;
        m_errorMessage.reset();
    } else if (error) {
        m_errorMessage = error;
    }
    // Reached on success as well, so a page that is still there becomes usable again.
    setBusy(false);
}

// Returns the sentence to show, or nothing when the router has been moved or the page is gone. The
// arguments are values because references could end during the waits. The page may be deleted
// while this runs, so its members are reached through alive after a check, and the router comes in
// as a pointer. Exceptions are left to the caller, whose handlers word them.
QCoro::Task<std::optional<QString>> LoginScreen::_routeForUser(AppUser user, QString identifier,
                                                               bool personal,
                                                               QPointer<LoginScreen> alive,
                                                               platform::Router *router)
{
    if (personal) {
        LoginPreferencesStore preferences;
        // Stored before the route is chosen, so the address is remembered even if the account
        // turns out to be blocked.
        co_await preferences.saveLastEmail(identifier);
        if (alive != nullptr) {
            alive->m_rememberedEmail = identifier;
            alive->m_useAnotherAccount = false;
        }
    }
    AppSession &session = AppSession::instance();
    // A sign-in has already handed the account to the session, which activated the workplace to
    // use or asks for one to be chosen. Applying the one user the sign-in answered on top would
    // leave only that workplace, and refuse the account when that one is a driver membership.
    // An account with no workplace this build admits is still applied, and refused by it.
    if (!session.hasSettledAccount(user.id))
        co_await session.applyAuthenticatedProfile(user);
    // Started without waiting and before the checks below, so it neither delays the route nor
    // depends on its outcome.
    platform::runDetached(SignInHooks::refreshPublishedChecklistTemplates(),
                          QStringLiteral("checklist templates"));
    // A page that is already gone has been replaced by another route, so nothing is left to
    // navigate or report.
    if (alive == nullptr)
        co_return std::nullopt;
    // A block is tested before the workplace choice, so a refused account gets its sentence and is
    // not sent on. An empty sentence is replaced by the fallback, since the notice would otherwise
    // open blank.
    if (session.authState() == SessionAuthState::blocked) {
        const QString blocked = session.blockedMessage().value_or(QString());
        co_return blocked.isEmpty() ? blockedFallback : blocked;
    }
    if (session.needsWorkplaceSelection()) {
        loginScreenGoTo(router, AppRoutes::workplace);
        co_return std::nullopt;
    }
    // The session's user comes first because the workplace it activated may give another role than
    // the sign-in's answer, which serves only when the session has no user.
    const UserRole role = session.currentUser() ? session.currentUser()->role : user.role;
    if (role == UserRole::driver) {
        const QString reason = QStringLiteral("driver_sign_in");
        // The driver page opens only after this wait, and the page is checked again because it can
        // go away in the meantime.
        co_await session.driverSessionReady(reason);
        if (alive != nullptr)
            router->go(AppRoutes::driver);
    } else {
        loginScreenGoTo(router, AppRoutes::office);
    }
    co_return std::nullopt;
}

// E-mail and password are read from the sign-in step's own fields, which linkField keeps equal to
// those of the sign-up step. m_signup exists here because the call comes from its signal. The last
// e-mail is stored through _routeForUser, but no saved login is written.
QCoro::Task<> LoginScreen::_submitOfficeSignup()
{
    if (!beginSubmit())
        co_return;

    QPointer<LoginScreen> alive(this);
    const std::shared_ptr<BackendAuthService> auth = m_auth;
    platform::Router *router = &m_router;
    const QString company = m_signup->companyField()->text().trimmed();
    const QString name = m_signup->nameField()->text().trimmed();
    const QString email = m_identifier->text().trimmed();
    const QString password = m_password->text();
    const bool personal = isPersonalDevice();

    std::optional<QString> error;
    std::optional<QString> confirmation;
    try {
        const AppUser user = co_await auth->createOfficeAccount(company, name, email, password);
        error = co_await _routeForUser(user, email, personal, alive, router);
    } catch (const EmailConfirmationRequiredException &e) {
        confirmation = e.userMessage();
    } catch (const std::exception &e) {
        error = SupabaseAuthErrorMapper::map(e);
    }
    if (alive == nullptr)
        co_return;
    if (confirmation) {
        // Back on the sign-in step, with the e-mail and password still filled in.
        _goToStep(AuthStep::signIn);
        // _goToStep has already rendered without this message; setBusy(false) below brings it up.
        m_confirmationMessage = confirmation;
    } else if (error) {
        m_errorMessage = error;
    }
    setBusy(false);
}

// Ties two fields together in both directions, starting with the text of own. The comparison ends
// the echo: typing "a" in own sets other, whose signal finds "a" already in own and stops, so the
// cursor in the field being edited does not jump. The receiving field is the context, so a
// connection ends when either field is deleted.
void LoginScreen::linkField(QLineEdit *own, QLineEdit *other)
{
    other->setText(own->text());
    connect(own, &QLineEdit::textChanged, other, [other](const QString &text) {
        if (other->text() != text)
            other->setText(text);
    });
    connect(other, &QLineEdit::textChanged, own, [own](const QString &text) {
        if (own->text() != text)
            own->setText(text);
    });
}

// Clears the failure's sentence but leaves the confirmation, so a caller with an error to show has
// to set it after this call.
void LoginScreen::_goToStep(AuthStep step)
{
    m_step = step;
    m_errorMessage.reset();
    if (m_join && step != AuthStep::joinWorkplace) {
        // Leaving the join step discards the panel and what it held.
        m_steps->removeWidget(m_join);
        m_join->hide();
        // Back is called from inside the panel's own click handler, and deleting the panel at once
        // would pull it away under that handler. deleteLater waits for the event loop.
        m_join->deleteLater();
        // Emptied now and not when the deletion happens, so a quick return to the step builds a
        // new panel.
        m_join.clear();
    }
    switch (step) {
    case AuthStep::signIn:
        m_steps->setCurrentWidget(m_signInPage);
        break;
    case AuthStep::officeSignup:
        // Built once and then kept, so the company and name typed there survive a trip back to
        // sign-in. The join panel, by contrast, starts fresh.
        if (m_signup == nullptr) {
            m_signup = new OfficeSignupStep;
            linkField(m_identifier, m_signup->emailField());
            linkField(m_password, m_signup->passwordField());
            m_steps->addWidget(m_signup);
            connect(m_signup, &OfficeSignupStep::backRequested, this,
                    [this] { platform::runDetached(_goBack(), QStringLiteral("sign-in back")); });
            connect(m_signup, &OfficeSignupStep::submitRequested, this, [this] {
                if (!m_busy)
                    platform::runDetached(_submitOfficeSignup(), QStringLiteral("office sign-up"));
            });
        }
        m_steps->setCurrentWidget(m_signup);
        break;
    case AuthStep::joinWorkplace: {
        // A panel that is already open keeps its step and its text.
        if (m_join)
            break;
        JoinWorkplacePanel::Actions actions;
        // The panel holds these actions and may call them after a wait, so they check a guarded
        // pointer and do not capture the page directly.
        QPointer<LoginScreen> self(this);
        actions.joined = [self](const AppUser &user) {
            if (self != nullptr)
                platform::runDetached(self->_onInviteJoinCompleted(user),
                                      QStringLiteral("invite joined"));
        };
        actions.back = [self] {
            if (self != nullptr)
                self->_goToStep(AuthStep::signIn);
        };
        actions.needsEmailConfirmation = [self](const QString &message) {
            if (self != nullptr)
                self->_onInviteNeedsEmailConfirmation(message);
        };
        m_join = new JoinWorkplacePanel(std::move(actions));
        m_steps->addWidget(m_join);
        m_steps->setCurrentWidget(m_join);
        break;
    }
    }
    render();
}

// Chooses the route as _routeForUser does, but takes the session as it stands: it applies no
// account and stores no e-mail. The user is a value because this coroutine can outlast the panel's
// call.
QCoro::Task<> LoginScreen::_onInviteJoinCompleted(AppUser user)
{
    QPointer<LoginScreen> alive(this);
    platform::Router *router = &m_router;
    AppSession &session = AppSession::instance();
    if (session.authState() == SessionAuthState::blocked) {
        // The step changes first, because _goToStep would wipe a message set before it. It also
        // discards the panel, so the sentence appears on the sign-in step.
        _goToStep(AuthStep::signIn);
        const QString blocked = session.blockedMessage().value_or(QString());
        m_errorMessage = blocked.isEmpty() ? blockedFallback : blocked;
        render();
        co_return;
    }
    if (session.needsWorkplaceSelection()) {
        loginScreenGoTo(router, AppRoutes::workplace);
        co_return;
    }
    const UserRole role = session.currentUser() ? session.currentUser()->role : user.role;
    if (role == UserRole::office) {
        loginScreenGoTo(router, AppRoutes::office);
        co_return;
    }
    const QString reason = QStringLiteral("driver_invite_join");
    // Office accounts have left by now; a driver waits for the session before the page opens.
    co_await AppSession::instance().driverSessionReady(reason);
    if (alive != nullptr)
        router->go(AppRoutes::driver);
}

void LoginScreen::_onInviteNeedsEmailConfirmation(const QString &message)
{
    // Back to sign-in first, so the notice is rendered on the step that carries it and the panel
    // is discarded.
    _goToStep(AuthStep::signIn);
    m_confirmationMessage = message;
    m_errorMessage.reset();
    render();
}

// Back has two meanings. From sign-up or joining it only returns to the sign-in step; from sign-in
// it gives up the device's mode and leaves for device setup.
QCoro::Task<> LoginScreen::_goBack()
{
    if (m_step != AuthStep::signIn) {
        _goToStep(AuthStep::signIn);
        co_return;
    }
    QPointer<LoginScreen> alive(this);
    platform::Router *router = &m_router;
    // The mode is cleared and waited for before the router moves, so device setup does not open
    // while the old mode is still being removed. If the page is replaced in the meantime, the
    // router is left alone.
    co_await DeviceProfile::instance().clearMode();
    if (alive != nullptr)
        router->go(AppRoutes::deviceSetup);
}
