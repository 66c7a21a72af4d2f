#include "app/ui/startup_failure_screen.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/ui/app_theme.h"

StartupFailureScreen::Texts StartupFailureScreen::textsFor(StartupFailureCategory category)
{
    const QString couldNotStart = QStringLiteral("PlimSorra couldn't start.");
    switch (category) {
    case StartupFailureCategory::networkUnavailable:
        return {couldNotStart, QStringLiteral("Please check your connection and try again.")};
    case StartupFailureCategory::configurationMissing:
        return {QStringLiteral("PlimSorra isn't configured for this build."),
                QStringLiteral("This build is missing required server configuration. Install an "
                               "official TestFlight build or contact support.")};
    case StartupFailureCategory::supabaseInitialization:
        return {couldNotStart,
                QStringLiteral("PlimSorra could not connect to the server. Check "
                               "your connection and try again.")};
    case StartupFailureCategory::unsupportedBackend:
        return {QStringLiteral("PlimSorra can't start with this backend."),
                QStringLiteral("This build was started with an unsupported backend setting.")};
    case StartupFailureCategory::unexpected:
        break;
    }
    return {couldNotStart,
            QStringLiteral("Something went wrong while starting PlimSorra. Please try again.")};
}

StartupFailureScreen::StartupFailureScreen(StartupBootstrapException failure, RetryAction retry,
                                           QWidget *parent)
    : QWidget(parent)
    , m_failure(std::move(failure))
    , m_retry(std::move(retry))
    , m_headline(new QLabel)
    , m_explanation(new QLabel)
    , m_reference(new QLabel)
    , m_retryButton(new QPushButton(tr("Retry")))
{
    setObjectName(QStringLiteral("pageSurface"));
    setAttribute(Qt::WA_StyledBackground);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("pageSurface"));
    auto *canvasLayout = new QVBoxLayout(canvas);
    auto *column = new QWidget;
    column->setMaximumWidth(360);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    auto *icon = new QLabel(QStringLiteral("error_outline"));
    icon->setProperty("role", QStringLiteral("icon"));
    QFont iconFont(AppTheme::iconFontFamily());
    iconFont.setPixelSize(56);
    icon->setFont(iconFont);
    icon->setAlignment(Qt::AlignCenter);
    m_headline->setProperty("role", QStringLiteral("headline"));
    m_headline->setObjectName(QStringLiteral("headline"));
    m_explanation->setObjectName(QStringLiteral("explanation"));
    m_reference->setObjectName(QStringLiteral("reference"));
    m_reference->setProperty("role", QStringLiteral("secondary"));
    for (QLabel *label : {m_headline, m_explanation, m_reference}) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
    }
    layout->addWidget(icon);
    layout->addWidget(m_headline);
    layout->addWidget(m_explanation);
    layout->addWidget(m_reference);
    layout->addWidget(m_retryButton);

    canvasLayout->addStretch();
    canvasLayout->addWidget(column, 0, Qt::AlignHCenter);
    canvasLayout->addStretch();
    scroll->setWidget(canvas);
    outer->addWidget(scroll);

    connect(m_retryButton, &QPushButton::clicked, this,
            [this] { [[maybe_unused]] auto running = handleRetry(); });
    render();
}

StartupFailureScreen::~StartupFailureScreen() = default;

void StartupFailureScreen::render()
{
    const StartupBootstrapException &shown = m_replacement ? *m_replacement : m_failure;
    const Texts texts = textsFor(shown.category());
    m_headline->setText(texts.headline);
    m_explanation->setText(texts.explanation);
    m_reference->setText(QStringLiteral("Reference: ") + shown.referenceCode());
    m_retryButton->setEnabled(!m_retrying);
    m_retryButton->setText(m_retrying ? QStringLiteral("…") : tr("Retry"));
}

QCoro::Task<> StartupFailureScreen::handleRetry()
{
    if (m_retrying)
        co_return;
    m_retrying = true;
    m_replacement.reset();
    render();
    QPointer<StartupFailureScreen> alive(this);
    const RetryAction retry = m_retry;
    std::optional<StartupBootstrapException> failure;
    try {
        co_await retry();
    } catch (...) {
        failure = toStartupBootstrapException(std::current_exception());
    }
    if (alive == nullptr)
        co_return;
    m_replacement = failure;
    m_retrying = false;
    render();
}
