/*
 * Presents a failed start-up as one centred, scrollable column and lets the user run start-up
 * again. The constructor builds the widgets once; after that render() sets the texts, button and
 * spinner from m_failure, m_replacement and m_retrying. A click starts handleRetry(), which
 * changes those fields, renders the busy state, awaits the retry action and, if the page still
 * exists, renders the result.
 */
#include "app/ui/startup_failure_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/ui/app_theme.h"
#include "platform/async/detached.h"
#include "widgets/async_state_card.h"
#include "widgets/office_style.h"

namespace {
QString retryLabel()
{
    return QStringLiteral("Retry");
}
} // namespace

// The cases return directly, except unexpected, which breaks out to the general text at the end.
// That return also covers a value that matches no case, so the function always has a text to give.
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

// Members initialise in their declaration order, so m_retryButton already exists when m_spinner
// takes it as its parent. The spinner is drawn on top of the button and belongs to no layout.
StartupFailureScreen::StartupFailureScreen(StartupBootstrapException failure, RetryAction retry,
                                           QWidget *parent)
    : QWidget(parent)
    , m_failure(std::move(failure))
    , m_retry(std::move(retry))
    , m_headline(new QLabel)
    , m_explanation(new QLabel)
    , m_reference(new QLabel)
    , m_retryButton(new QPushButton(retryLabel()))
    , m_spinner(new ProgressSpinner(20, 2, OfficePalette::brandBlue, m_retryButton))
{
    setObjectName(QStringLiteral("startupFailureScreen"));
    // A QWidget subclass does not paint a style sheet background without this attribute. The rule
    // below selects by object name, so renaming this page or the canvas would lose their
    // background.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#startupFailureScreen, QWidget#startupFailureCanvas { "
                                 "background: %1; }")
                      .arg(OfficePalette::css(OfficePalette::lightBrandBlue)));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("startupFailureCanvas"));
    auto *canvasLayout = new QVBoxLayout(canvas);
    canvasLayout->setContentsMargins(0, 0, 0, 0);
    auto *column = new QWidget;
    // With the 24 pixel margins on both sides, the texts get at most 360 - 48 = 312 pixels before
    // they wrap.
    column->setMaximumWidth(360);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    auto *icon = AppTheme::iconLabel(QStringLiteral("error_outline"), 56, OfficePalette::ink);
    icon->setObjectName(QStringLiteral("errorIconLabel"));
    m_headline->setObjectName(QStringLiteral("headlineLabel"));
    m_headline->setTextFormat(Qt::PlainText);
    m_headline->setProperty("textStyle", QStringLiteral("headline"));
    m_explanation->setObjectName(QStringLiteral("explanationLabel"));
    m_explanation->setTextFormat(Qt::PlainText);
    m_explanation->setProperty("textStyle", QStringLiteral("bodyLarge"));
    m_reference->setObjectName(QStringLiteral("referenceLabel"));
    m_reference->setTextFormat(Qt::PlainText);
    m_reference->setProperty("textStyle", QStringLiteral("bodySmall"));
    // The theme's outline colour.
    m_reference->setStyleSheet(
        QStringLiteral("color: %1;").arg(OfficePalette::css(OfficePalette::borderBlue)));
    for (QLabel *label : {m_headline, m_explanation, m_reference}) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
    }
    m_retryButton->setObjectName(QStringLiteral("retryButton"));
    m_spinner->setObjectName(QStringLiteral("retrySpinner"));
    m_spinner->hide();
    // The labels and the button were created without a parent; adding them to the layout makes
    // them children of the column, which then deletes them.
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(m_headline);
    layout->addWidget(m_explanation);
    layout->addWidget(m_reference);
    layout->addSpacing(8);
    layout->addWidget(m_retryButton);

    // The stretches above and below centre the column vertically. When the content is taller than
    // the window they shrink to nothing and the scroll area takes over.
    canvasLayout->addStretch();
    // Centred by stretches rather than alignment, so the wrapped texts get their full height.
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(column, 1);
    row->addStretch();
    canvasLayout->addLayout(row);
    canvasLayout->addStretch();
    // QScrollArea needs the canvas to have its layout before this call, and takes ownership of it
    // here.
    scroll->setWidget(canvas);
    outer->addWidget(scroll);

    connect(m_retryButton, &QPushButton::clicked, this,
            [this] { platform::runDetached(handleRetry(), QStringLiteral("start-up retry")); });
    render();
}

StartupFailureScreen::~StartupFailureScreen() = default;

void StartupFailureScreen::render()
{
    // The failure of the latest retry wins over the one the page was opened with.
    const StartupBootstrapException &shown = m_replacement ? *m_replacement : m_failure;
    const Texts texts = textsFor(shown.category());
    m_headline->setText(texts.headline);
    m_explanation->setText(texts.explanation);
    m_reference->setText(QStringLiteral("Reference: ") + shown.referenceCode());
    m_retryButton->setEnabled(!m_retrying);
    m_retryButton->setText(m_retrying ? QString() : retryLabel());
    m_spinner->setVisible(m_retrying);
    // The spinner is placed by hand because no layout holds it. In a button 200 wide, a spinner 20
    // wide goes to x = 90.
    if (m_retrying)
        m_spinner->move((m_retryButton->width() - m_spinner->width()) / 2,
                        (m_retryButton->height() - m_spinner->height()) / 2);
}

QCoro::Task<> StartupFailureScreen::handleRetry()
{
    // A second call while a retry is under way ends here, so two start-ups never run at once from
    // this page.
    if (m_retrying)
        co_return;
    m_retrying = true;
    // While the retry runs, the page goes back to the texts of the first failure.
    m_replacement.reset();
    render();
    // A successful retry may replace and delete this page during the await, so its survival has to
    // be checked afterwards.
    QPointer<StartupFailureScreen> alive(this);
    // The copy lives in the coroutine frame, so the callable outlives the page if the page is
    // deleted while it runs.
    const RetryAction retry = m_retry;
    std::optional<StartupBootstrapException> failure;
    try {
        co_await retry();
    } catch (...) {
        failure = toStartupBootstrapException(std::current_exception());
    }
    // Past the await, no member may be touched before this check.
    if (alive == nullptr)
        co_return;
    // Stays empty when the retry did not throw; a page that still exists then shows the first
    // failure with Retry enabled.
    m_replacement = failure;
    m_retrying = false;
    render();
}
