#include "screens/auth/login_screen.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "account/backend_auth_service.h"
#include "account/office_saved_login_store.h"
#include "app/app_routes.h"
#include "backend/supabase_auth_error_mapper.h"
#include "devices/device_profile.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"

LoginScreen::LoginScreen(platform::Router &router, std::optional<QString> message, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_email(new QLineEdit)
    , m_password(new QLineEdit)
    , m_remember(new QCheckBox(tr("Remember this office login")))
    , m_signIn(new QPushButton(tr("Sign in")))
    , m_error(new QLabel)
    , m_savedList(new QVBoxLayout)
    , m_savedPanel(new QWidget)
{
    setObjectName(QStringLiteral("pageSurface"));
    setAttribute(Qt::WA_StyledBackground);
    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *canvas = new QWidget;
    auto *canvasLayout = new QVBoxLayout(canvas);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("card"));
    card->setMaximumWidth(440);
    card->setMinimumWidth(320);
    auto *form = new QVBoxLayout(card);
    form->setContentsMargins(32, 32, 32, 32);
    form->setSpacing(12);

    auto *back = new QPushButton(tr("Back"));
    back->setFlat(true);
    back->setObjectName(QStringLiteral("backButton"));
    auto *title = new QLabel(QStringLiteral("PlimSorra"));
    title->setProperty("role", QStringLiteral("headline"));
    auto *subtitle = new QLabel(tr("Sign in to continue"));
    subtitle->setProperty("role", QStringLiteral("secondary"));
    m_email->setPlaceholderText(tr("Email"));
    m_email->setObjectName(QStringLiteral("email"));
    m_password->setPlaceholderText(tr("Password"));
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_error->setProperty("role", QStringLiteral("error"));
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->setVisible(false);

    auto *savedTitle = new QLabel(tr("Saved office logins"));
    savedTitle->setProperty("role", QStringLiteral("secondary"));
    auto *savedLayout = new QVBoxLayout(m_savedPanel);
    savedLayout->setContentsMargins(0, 0, 0, 0);
    savedLayout->addWidget(savedTitle);
    savedLayout->addLayout(m_savedList);
    m_savedPanel->setVisible(false);

    form->addWidget(back, 0, Qt::AlignLeft);
    form->addWidget(title);
    form->addWidget(subtitle);
    form->addWidget(m_savedPanel);
    form->addWidget(m_email);
    form->addWidget(m_password);
    form->addWidget(m_remember);
    form->addWidget(m_error);
    form->addWidget(m_signIn);

    canvasLayout->addStretch();
    canvasLayout->addWidget(card, 0, Qt::AlignHCenter);
    canvasLayout->addStretch();
    scroll->setWidget(canvas);
    outer->addWidget(scroll);

    if (message && !message->isEmpty())
        showError(*message);

    connect(m_signIn, &QPushButton::clicked, this,
            [this] { platform::runDetached(signIn(), QStringLiteral("sign in")); });
    connect(m_password, &QLineEdit::returnPressed, m_signIn, &QPushButton::click);
    connect(back, &QPushButton::clicked, this,
            [this] { platform::runDetached(backToDeviceSetup(), QStringLiteral("sign-in back")); });
    platform::runDetached(loadSavedLogins(), QStringLiteral("saved office logins"));
}

LoginScreen::~LoginScreen() = default;

QString LoginScreen::errorText() const
{
    return m_error->isVisible() ? m_error->text() : QString();
}

void LoginScreen::showError(const QString &message)
{
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
}

QCoro::Task<> LoginScreen::loadSavedLogins()
{
    QPointer<LoginScreen> alive(this);
    OfficeSavedLoginStore store;
    const QStringList emails = co_await store.listSavedEmails();
    const bool remember = co_await store.isRememberOfficeLoginEnabled();
    if (alive == nullptr)
        co_return;
    m_remember->setChecked(remember);
    for (const QString &email : emails) {
        auto *entry = new QPushButton(email);
        entry->setProperty("outlined", true);
        entry->setObjectName(QStringLiteral("savedLogin"));
        m_savedList->addWidget(entry);
        connect(entry, &QPushButton::clicked, this, [this, email] {
            platform::runDetached(fillSavedLogin(email), QStringLiteral("saved office login"));
        });
    }
    m_savedPanel->setVisible(!emails.isEmpty());
}

QCoro::Task<> LoginScreen::fillSavedLogin(QString email)
{
    QPointer<LoginScreen> alive(this);
    OfficeSavedLoginStore store;
    const std::optional<QString> password = co_await store.getPassword(email);
    if (alive == nullptr)
        co_return;
    m_email->setText(email);
    m_password->setText(password.value_or(QString()));
}

QCoro::Task<> LoginScreen::signIn()
{
    if (m_busy)
        co_return;
    const QString email = m_email->text().trimmed();
    const QString password = m_password->text();
    if (email.isEmpty() || password.isEmpty()) {
        showError(tr("Enter your email and password."));
        co_return;
    }
    m_busy = true;
    m_signIn->setEnabled(false);
    showError(QString());
    QPointer<LoginScreen> alive(this);
    const bool remember = m_remember->isChecked();
    std::optional<QString> failure;
    try {
        const std::unique_ptr<BackendAuthService> auth = BackendAuthService::create();
        co_await auth->signInWithEmailAndPassword(email, password);
    } catch (...) {
        failure = SupabaseAuthErrorMapper::map(std::current_exception());
    }
    if (!failure) {
        OfficeSavedLoginStore store;
        if (remember)
            co_await store.saveLogin(email, password);
        co_await store.setRememberOfficeLoginEnabled(remember);
    }
    // On success the session's notification has already moved the router on.
    if (alive == nullptr)
        co_return;
    m_busy = false;
    m_signIn->setEnabled(true);
    if (failure)
        showError(*failure);
}

QCoro::Task<> LoginScreen::backToDeviceSetup()
{
    QPointer<LoginScreen> alive(this);
    co_await DeviceProfile::instance().clearMode();
    if (alive != nullptr)
        m_router.go(AppRoutes::deviceSetup);
}
