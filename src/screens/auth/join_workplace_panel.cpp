/*
 * Takes a person through redeeming an invite code in up to three steps on one form. A click or
 * Return reaches runPrimary, which picks the operation for the current step and starts it detached
 * inside _run. _run marks the panel busy, awaits the operation and turns an exception into the
 * error line; the operations change the step, the preview or the message, or report through the
 * caller's actions. They do not render, since _run renders when they end. The panel can be deleted
 * during a wait, so the coroutines hold a QPointer and check it before they touch members again.
 */
#include "screens/auth/join_workplace_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "account/backend_auth_service.h"
#include "account/email_confirmation_required_exception.h"
#include "account/existing_account_invite_exception.h"
#include "account/supabase_auth_service.h"
#include "backend/supabase_auth_error_mapper.h"
#include "platform/async/detached.h"
#include "screens/auth/auth_form_parts.h"
#include "screens/auth/auth_page.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"

namespace P = AppPalette;

namespace {

// A caption and its field as one block, so a step can hide both at once.
QWidget *joinFieldBlock(const QString &caption, QLineEdit *field)
{
    auto *block = new QWidget;
    auto *layout = OfficeLayouts::column(block, 6);
    AuthFormParts::addField(layout, caption, field);
    return block;
}

// Treats absent and empty text alike, so callers have one case to test. Text of spaces only still
// counts as text, because nothing is trimmed here.
std::optional<QString> nonEmpty(const std::optional<QString> &text)
{
    if (text && !text->isEmpty())
        return text;
    return std::nullopt;
}

} // namespace

// The widgets for all the steps are created once, and render decides which of them show. m_nameRow
// starts as null because its block is made in the body, around m_name.
JoinWorkplacePanel::JoinWorkplacePanel(Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_auth(AuthServiceFactory::create())
    , m_line(new QLabel)
    , m_code(AuthFormParts::iconField(QStringLiteral("inviteCodeField"),
                                      QStringLiteral("Invite code"), QStringLiteral("vpn_key")))
    , m_companyRow(new QWidget)
    , m_companyName(new QLabel)
    , m_nameRow(nullptr)
    , m_name(AuthFormParts::iconField(QStringLiteral("joinNameField"), QStringLiteral("Name"),
                                      QStringLiteral("person")))
    , m_accountRows(new QWidget)
    , m_email(AuthFormParts::iconField(QStringLiteral("joinEmailField"), QStringLiteral("Email"),
                                       QStringLiteral("mail_outline")))
    , m_password(AuthFormParts::passwordField(QStringLiteral("joinPasswordField")))
    , m_error(AuthFormParts::errorLabel(QStringLiteral("joinErrorLabel")))
    , m_primary(new AuthBusyButton(QStringLiteral("Continue")))
{
    setObjectName(QStringLiteral("login_join_workplace_panel"));
    auto *card = new AuthFormSurface;
    QVBoxLayout *form = card->body();

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Join a workplace"));
    title->setObjectName(QStringLiteral("joinTitleLabel"));
    OfficeFonts::apply(title, 24, AppWeight::bold, P::ink);
    auto *back = new QPushButton(QStringLiteral("Back"));
    back->setObjectName(QStringLiteral("joinBackButton"));
    back->setProperty("variant", QStringLiteral("text"));
    header->addWidget(title, 1);
    header->addWidget(back);
    form->addLayout(header);

    m_line->setObjectName(QStringLiteral("joinStepLabel"));
    m_line->setWordWrap(true);
    OfficeFonts::apply(m_line, AppType::body, AppWeight::regular, P::slate);
    form->addWidget(m_line);

    // These are hints to an on-screen keyboard and do not convert the text, so a code can still
    // arrive in lower case.
    m_code->setInputMethodHints(Qt::ImhUppercaseOnly | Qt::ImhNoPredictiveText);
    form->addWidget(joinFieldBlock(QStringLiteral("Invite code"), m_code));
    // The block has no member of its own. Here and in render it is reached as the field's parent,
    // so the field must stay a direct child of its block.
    m_code->parentWidget()->setObjectName(QStringLiteral("inviteCodeBlock"));

    m_companyRow->setObjectName(QStringLiteral("invitedWorkplaceRow"));
    auto *companyLayout = new QHBoxLayout(m_companyRow);
    companyLayout->setContentsMargins(0, AppSpacing::xs, 0, AppSpacing::xs);
    companyLayout->setSpacing(10);
    companyLayout->addWidget(MaterialIcons::label(QStringLiteral("business"), 22, P::brandBlue));
    auto *companyTexts = new QVBoxLayout;
    companyTexts->setSpacing(0);
    m_companyName->setObjectName(QStringLiteral("invitedWorkplaceLabel"));
    OfficeFonts::apply(m_companyName, 15, AppWeight::semiBold, P::ink);
    auto *caption = new QLabel(QStringLiteral("Invited workplace"));
    OfficeFonts::apply(caption, AppType::caption, AppWeight::regular, P::slate);
    companyTexts->addWidget(m_companyName);
    companyTexts->addWidget(caption);
    companyLayout->addLayout(companyTexts, 1);
    form->addWidget(m_companyRow);

    // The name block is nested in the account rows: hiding the rows hides the three fields, while
    // the name can also be hidden alone for the sign-in step.
    auto *accountLayout = OfficeLayouts::column(m_accountRows, 12);
    m_nameRow = joinFieldBlock(QStringLiteral("Name"), m_name);
    accountLayout->addWidget(m_nameRow);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase
                                 | Qt::ImhNoPredictiveText);
    accountLayout->addWidget(joinFieldBlock(QStringLiteral("Email"), m_email));
    accountLayout->addWidget(joinFieldBlock(QStringLiteral("Password"), m_password));
    form->addWidget(m_accountRows);

    form->addWidget(m_error);
    m_primary->setObjectName(QStringLiteral("joinPrimaryButton"));
    m_primary->setMinimumWidth(160);
    form->addWidget(m_primary, 0, Qt::AlignRight);

    auto *outer = OfficeLayouts::column(this);
    // The page gets no back control because Back already sits in the card's header.
    outer->addWidget(new AuthPage(nullptr, card, nullptr));

    // Back leaves the panel, also while busy.
    connect(back, &QPushButton::clicked, this, [this] {
        if (m_actions.back)
            m_actions.back();
    });
    connect(m_primary, &QPushButton::clicked, this, &JoinWorkplacePanel::runPrimary);
    // Code and password are the last fields of their steps, so Return submits there. In the name
    // and e-mail fields it starts nothing.
    for (QLineEdit *field : {m_code, m_password})
        connect(field, &QLineEdit::returnPressed, this, &JoinWorkplacePanel::runPrimary);
    // The first render hides what the code step does not use, so it has to follow the creation of
    // the rows.
    render();
}

JoinWorkplacePanel::~JoinWorkplacePanel() = default;

// Reads the label and not m_errorMessage, so it answers what is displayed. isHidden looks at the
// label's own flag, which makes the answer independent of whether the window is shown yet.
QString JoinWorkplacePanel::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

// Fills the gap in a sentence: without a company name the line reads "Sign in to join this
// workplace."
QString JoinWorkplacePanel::companyOrFallback() const
{
    if (m_preview) {
        if (const std::optional<QString> name = nonEmpty(m_preview->companyName))
            return *name;
    }
    return QStringLiteral("this workplace");
}

// Sets the widgets from m_step, m_preview, m_busy and m_errorMessage and changes none of them, so
// it can be repeated. A change to those members shows only after the next call.
void JoinWorkplacePanel::render()
{
    const bool entering = m_step == JoinWorkplaceStep::enterCode;
    switch (m_step) {
    case JoinWorkplaceStep::enterCode:
        m_line->setText(QStringLiteral("Enter the invite code from your office."));
        m_primary->setLabel(QStringLiteral("Continue"));
        break;
    case JoinWorkplaceStep::createAccount:
        m_line->setText(QStringLiteral("Create your PlimSorra account for ") + companyOrFallback()
                        + QStringLiteral("."));
        m_primary->setLabel(QStringLiteral("Create account"));
        break;
    case JoinWorkplaceStep::signInExisting:
        m_line->setText(QStringLiteral("Sign in to join ") + companyOrFallback()
                        + QStringLiteral("."));
        m_primary->setLabel(QStringLiteral("Sign in"));
        break;
    }
    m_code->parentWidget()->setVisible(entering);
    const std::optional<QString> company
        = m_preview ? nonEmpty(m_preview->companyName) : std::nullopt;
    m_companyName->setText(company.value_or(QString()));
    // Unlike the sentence above the form, this row has no fallback: it stays hidden when the
    // preview names no company.
    m_companyRow->setVisible(!entering && company.has_value());
    m_accountRows->setVisible(!entering);
    m_nameRow->setVisible(m_step == JoinWorkplaceStep::createAccount);
    // The invited address is the one the invite is for: shown, not editable.
    const bool invited = m_preview && nonEmpty(m_preview->inviteEmail).has_value();
    m_email->setReadOnly(invited);
    // The empty sheet takes the muted colour away again when the address is open for typing.
    m_email->setStyleSheet(
        invited ? QStringLiteral("QLineEdit { color: %1; }").arg(P::css(P::slate)) : QString());
    m_primary->setBusy(m_busy);
    AuthFormParts::showError(m_error, m_errorMessage);
}

// The busy check is needed here because Return in a field gets to this method without going
// through the button.
void JoinWorkplacePanel::runPrimary()
{
    if (m_busy)
        return;
    switch (m_step) {
    case JoinWorkplaceStep::enterCode:
        platform::runDetached(_run([this] { return _validateCode(); }),
                              QStringLiteral("invite code"));
        break;
    case JoinWorkplaceStep::createAccount:
        platform::runDetached(_run([this] { return _createAccount(); }),
                              QStringLiteral("invite account"));
        break;
    case JoinWorkplaceStep::signInExisting:
        platform::runDetached(_run([this] { return _signInExisting(); }),
                              QStringLiteral("invite sign-in"));
        break;
    }
}

// The operation is taken by value so that the callable lives in this coroutine's frame for the
// whole wait. m_busy is set before the first await, so a second press meets the check in
// runPrimary.
QCoro::Task<> JoinWorkplacePanel::_run(std::function<QCoro::Task<>()> operation)
{
    m_busy = true;
    m_errorMessage.reset();
    render();
    QPointer<JoinWorkplacePanel> alive(this);
    std::optional<QString> failure;
    try {
        co_await operation();
    } catch (const std::exception &e) {
        // The sentence is kept in a local because the panel may be gone by the time the exception
        // arrives.
        failure = SupabaseAuthErrorMapper::map(e);
    }
    if (alive == nullptr)
        co_return;
    // Assigned only on an exception. An operation can end normally and leave its own message, such
    // as the reason an invite is not valid, and an unconditional assignment would wipe it.
    if (failure)
        m_errorMessage = failure;
    m_busy = false;
    render();
}

QCoro::Task<> JoinWorkplacePanel::_validateCode()
{
    QPointer<JoinWorkplacePanel> alive(this);
    // The local copy shares ownership, so the service outlives the wait even if the panel and its
    // m_auth do not.
    const std::shared_ptr<BackendAuthService> auth = m_auth;
    // An empty code is the backend's to judge, like any other.
    const QString code = m_code->text().trimmed();
    const DriverInvitePreview preview = co_await auth->previewDriverInvite(code);
    if (alive == nullptr)
        co_return;
    // An invalid code arrives as an answer and not as an exception. The step stays at enterCode
    // and m_preview is left as it was, so the person can correct the code and try again.
    if (!preview.valid) {
        m_errorMessage = SupabaseAuthService::inviteReasonSentence(preview.reason);
        co_return;
    }
    m_preview = preview;
    // The invite's values fill the fields only where it has them; otherwise the field keeps its
    // text.
    if (const std::optional<QString> email = nonEmpty(preview.inviteEmail))
        m_email->setText(*email);
    if (const std::optional<QString> name = nonEmpty(preview.displayName))
        m_name->setText(*name);
    // Someone already signed in skips the account step. The name field is hidden at this point, so
    // it holds what the invite supplied just above, and an empty one is passed on as no name. If
    // redeeming throws, the step is still enterCode and Continue starts over with a new preview.
    if (auth->currentAuthUserId()) {
        const QString typedName = m_name->text().trimmed();
        const std::optional<QString> name
            = typedName.isEmpty() ? std::nullopt : std::optional<QString>(typedName);
        // Copied before the wait, so the function being called does not depend on the panel's
        // member while it runs.
        const std::function<void(const AppUser &)> joined = m_actions.joined;
        const AppUser user = co_await auth->acceptDriverInviteForCurrentUser(name, code);
        if (alive != nullptr && joined)
            joined(user);
        co_return;
    }
    // Steps move only forward: nothing in this class returns to enterCode, so starting over takes
    // a new panel.
    m_step = JoinWorkplaceStep::createAccount;
}

// The fields are read before the first wait, so the request uses the values from the moment of the
// press. The password is not trimmed, since spaces can be part of it. Exceptions other than the
// two caught here pass on to _run.
QCoro::Task<> JoinWorkplacePanel::_createAccount()
{
    QPointer<JoinWorkplacePanel> alive(this);
    const std::shared_ptr<BackendAuthService> auth = m_auth;
    const QString name = m_name->text().trimmed();
    const QString email = m_email->text().trimmed();
    const QString code = m_code->text().trimmed();
    const QString password = m_password->text();
    const Actions actions = m_actions;
    try {
        const AppUser user
            = co_await auth->createDriverAccountFromInvite(name, email, code, password);
        if (alive != nullptr && actions.joined)
            actions.joined(user);
    } catch (const ExistingAccountInviteException &e) {
        if (alive == nullptr)
            co_return;
        // The fields keep their text, so the person only has to press again, this time for
        // _signInExisting. As the exception ends here, _run sees no failure and leaves this
        // message in place.
        m_step = JoinWorkplaceStep::signInExisting;
        m_errorMessage = e.userMessage();
    } catch (const EmailConfirmationRequiredException &e) {
        // The step does not change here; what happens next is up to the caller's action.
        if (alive != nullptr && actions.needsEmailConfirmation)
            actions.needsEmailConfirmation(e.userMessage());
    }
}

// The name is sent as well although its row is hidden in this step: it is what was filled in
// before the account turned out to exist.
QCoro::Task<> JoinWorkplacePanel::_signInExisting()
{
    QPointer<JoinWorkplacePanel> alive(this);
    const std::shared_ptr<BackendAuthService> auth = m_auth;
    const QString name = m_name->text().trimmed();
    const QString email = m_email->text().trimmed();
    const QString code = m_code->text().trimmed();
    const QString password = m_password->text();
    const std::function<void(const AppUser &)> joined = m_actions.joined;
    const AppUser user = co_await auth->signInAndAcceptDriverInvite(name, email, code, password);
    if (alive != nullptr && joined)
        joined(user);
}
