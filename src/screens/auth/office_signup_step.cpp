/*
 * Builds the company registration form and mirrors the owner's state onto it. The constructor
 * creates the widgets, lays them out on a card, wires the signals and ends with an idle render.
 * After that, input leaves through submitRequested and backRequested, which carry no data, so the
 * receiver reads the text through the field getters. Results come back through render, which keeps
 * no copy of the state beyond the widgets themselves.
 */
#include "screens/auth/office_signup_step.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "screens/auth/auth_form_parts.h"
#include "screens/auth/auth_page.h"
#include "widgets/office_style.h"

namespace P = AppPalette;

OfficeSignupStep::OfficeSignupStep(QWidget *parent)
    : QWidget(parent)
    , m_back(new AuthBackButton(QStringLiteral("Back")))
    , m_confirmation(new QLabel)
    , m_name(AuthFormParts::iconField(QStringLiteral("signupNameField"), QStringLiteral("Name"),
                                      QStringLiteral("person")))
    , m_company(AuthFormParts::iconField(QStringLiteral("signupCompanyField"),
                                         QStringLiteral("Company name"),
                                         QStringLiteral("business")))
    , m_email(AuthFormParts::iconField(QStringLiteral("signupEmailField"), QStringLiteral("Email"),
                                       QStringLiteral("mail_outline")))
    , m_password(AuthFormParts::passwordField(QStringLiteral("signupPasswordField")))
    , m_error(AuthFormParts::errorLabel(QStringLiteral("signupErrorLabel")))
    , m_register(new AuthBusyButton(QStringLiteral("Register company")))
{
    setObjectName(QStringLiteral("officeSignupStep"));
    m_back->setObjectName(QStringLiteral("signupBackButton"));

    auto *card = new AuthFormSurface;
    QVBoxLayout *form = card->body();
    auto *title = new QLabel(QStringLiteral("Register a company"));
    title->setObjectName(QStringLiteral("signupTitleLabel"));
    AuthFormParts::addHeading(
        form, title, QStringLiteral("Set up a new PlimSorra workplace for your operation."));
    m_confirmation->setObjectName(QStringLiteral("signupCheckEmailLabel"));
    m_confirmation->setWordWrap(true);
    OfficeFonts::apply(m_confirmation, AppType::body, AppWeight::regular, P::brandBlue);
    form->addWidget(m_confirmation);
    // These are only hints to an on-screen keyboard; they do not validate the address.
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase
                                 | Qt::ImhNoPredictiveText);
    // Row order is the order on the card and should match the Return key chain wired below.
    const struct
    {
        const char *label;
        QLineEdit *field;
    } rows[] = {{"Name", m_name},
                {"Company name", m_company},
                {"Email", m_email},
                {"Password", m_password}};
    for (const auto &row : rows) {
        AuthFormParts::addField(form, QString::fromUtf8(row.label), row.field);
    }
    m_register->setObjectName(QStringLiteral("registerCompanyButton"));
    m_register->setIcon(MaterialIcons::icon(QStringLiteral("business"), 20, P::white));
    AuthFormParts::addFoot(form, m_error, m_register);
    AuthFormParts::fillPage(this, m_back, card);

    connect(m_back, &QPushButton::clicked, this, &OfficeSignupStep::backRequested);
    // Return walks name, company, email, password, and in the last field submits. The tab focus
    // reason makes a line edit select its existing text, so typing replaces it.
    connect(m_name, &QLineEdit::returnPressed, this,
            [this] { m_company->setFocus(Qt::TabFocusReason); });
    connect(m_company, &QLineEdit::returnPressed, this,
            [this] { m_email->setFocus(Qt::TabFocusReason); });
    connect(m_email, &QLineEdit::returnPressed, this,
            [this] { m_password->setFocus(Qt::TabFocusReason); });
    // Return does not pass through the button, so disabling the button does not stop this signal;
    // the receiver must cope with a submit while one is running.
    connect(m_password, &QLineEdit::returnPressed, this, &OfficeSignupStep::submitRequested);
    connect(m_register, &QPushButton::clicked, this, &OfficeSignupStep::submitRequested);
    // Starts idle with the confirmation label hidden.
    render(false, std::nullopt, std::nullopt);
}

OfficeSignupStep::~OfficeSignupStep() = default;

// Every call replaces the whole state: passing nullopt for the confirmation clears and hides an
// earlier one, while an empty string still shows the label. The input fields are left alone, so
// typed text survives a failed submit.
void OfficeSignupStep::render(bool busy, const std::optional<QString> &error,
                              const std::optional<QString> &confirmation)
{
    m_back->setEnabled(!busy);
    m_register->setBusy(busy);
    m_register->setIcon(busy ? QIcon()
                             : MaterialIcons::icon(QStringLiteral("business"), 20, P::white));
    m_confirmation->setText(confirmation.value_or(QString()));
    m_confirmation->setVisible(confirmation.has_value());
    AuthFormParts::showError(m_error, error);
}

QString OfficeSignupStep::errorText() const
{
    // isHidden reports the label's own flag, so the text is still returned while the step itself
    // is not on screen; isVisible would be false then.
    return m_error->isHidden() ? QString() : m_error->text();
}
