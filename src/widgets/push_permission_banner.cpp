/*
 * Turns two pieces of state, the last known permission status and whether a request is running,
 * into what the card shows. The constructor builds the widgets, renders once with no status and
 * then starts a detached status read. Button presses start their own detached coroutines, and the
 * two that change the state, refresh() and request(), finish by calling render(). Both can outlast
 * the widget, so they check a guarded pointer after the await before touching members.
 */
#include "widgets/push_permission_banner.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <exception>

#include "app/push_notification_coordinator.h"
#include "platform/async/detached.h"
#include "platform/registry/platform_services.h"
#include "widgets/async_state_card.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

PushPermissionBanner::PushPermissionBanner(QWidget *parent)
    : PushPermissionBanner(PushNotificationCoordinator::instance(), parent)
{ }

PushPermissionBanner::PushPermissionBanner(PushNotificationCoordinator &coordinator,
                                           QWidget *parent)
    : QWidget(parent)
    , m_coordinator(coordinator)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::sm);
    auto *title = new QLabel(QStringLiteral("Device notifications"));
    title->setObjectName(QStringLiteral("pushPermissionTitle"));
    OfficeFonts::apply(title, 15, AppWeight::semiBold, AppPalette::ink);
    m_body = new QLabel;
    m_body->setWordWrap(true);
    OfficeFonts::apply(m_body, AppType::body, AppWeight::regular, AppPalette::slate);
    m_enable = new QPushButton(QStringLiteral("Enable notifications"));
    m_enable->setObjectName(QStringLiteral("enablePushButton"));
    // While the request runs the button keeps its size and shows a spinner instead of its label.
    m_spinner = new ProgressSpinner(18, 2, AppPalette::brandBlue, m_enable);
    m_spinner->setObjectName(QStringLiteral("enablePushSpinner"));
    m_spinner->hide();
    // The spinner is a child of the button but in no layout, so the filter has to re-centre it on
    // each resize. It is installed after m_spinner is set because placeSpinner() dereferences it.
    m_enable->installEventFilter(this);
    m_settings = new QPushButton(QStringLiteral("Open Settings"));
    m_settings->setObjectName(QStringLiteral("openSettingsButton"));
    m_settings->setProperty("variant", QStringLiteral("text"));
    m_settings->setFlat(true);
    layout->addWidget(title);
    layout->addWidget(m_body);
    layout->addWidget(m_enable, 0, Qt::AlignLeft);
    layout->addWidget(m_settings, 0, Qt::AlignLeft);
    m_card = new OfficeDashboardSurfaceCard(content);
    m_card->setObjectName(QStringLiteral("pushPermissionCard"));
    outer->addWidget(m_card);
    connect(m_enable, &QPushButton::clicked, this, [this] {
        platform::runDetached(request(), QStringLiteral("push permission request"));
    });
    connect(m_settings, &QPushButton::clicked, this, [this] {
        platform::runDetached(openSettings(), QStringLiteral("push permission settings"));
    });
    // With m_status still empty this hides the card, so nothing shows until the read started on
    // the next line comes back.
    render();
    platform::runDetached(refresh(), QStringLiteral("push permission status"));
}

QCoro::Task<> PushPermissionBanner::refresh()
{
    // Reads as null if the widget is deleted during the await; the result is then dropped.
    QPointer<PushPermissionBanner> self(this);
    PushNotificationCoordinator &coordinator = m_coordinator;
    const PushPermissionStatus status = co_await coordinator.permissionStatus();
    if (!self)
        co_return;
    m_status = status;
    render();
}

// Marks the request as running, asks through the coordinator, and clears the mark on success and
// failure alike. A failure leaves m_status as it was, so the same invitation comes back.
QCoro::Task<> PushPermissionBanner::request()
{
    QPointer<PushPermissionBanner> self(this);
    PushNotificationCoordinator &coordinator = m_coordinator;
    m_requesting = true;
    render();
    std::exception_ptr failure;
    try {
        const PushPermissionStatus status = co_await coordinator.requestPermission();
        if (self)
            m_status = status;
    } catch (...) {
        // Held rather than rethrown here, so that the button is restored before the exception
        // leaves the coroutine.
        failure = std::current_exception();
    }
    if (self) {
        m_requesting = false;
        render();
    }
    // Passed on even when the widget is gone, so the detached runner still receives it.
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> PushPermissionBanner::openSettings()
{
    // The shared pointer lives in the coroutine frame and keeps the launcher alive across both
    // awaits.
    const std::shared_ptr<platform::UrlLauncher> launcher
        = platform::PlatformServices::urlLauncher();
    const QUrl link(QStringLiteral("app-settings:"));
    if (co_await launcher->canLaunch(link))
        co_await launcher->launch(link);
}

void PushPermissionBanner::render()
{
    // An empty optional equals no status, so while the status is unknown both flags are false and
    // the card is hidden.
    const bool denied = m_status == PushPermissionStatus::denied;
    const bool invite = m_status == PushPermissionStatus::notDetermined
        || m_status == PushPermissionStatus::provisional;
    m_card->setVisible(denied || invite);
    m_body->setText(denied ? deniedText : inviteText);
    m_settings->setVisible(denied);
    m_enable->setVisible(invite);
    // The size hint must be taken while the label is still there. A further render during the
    // request finds the text empty and keeps the size already set.
    if (m_requesting && !m_enable->text().isEmpty())
        m_enable->setMinimumSize(m_enable->sizeHint());
    m_enable->setEnabled(!m_requesting);
    m_enable->setText(m_requesting ? QString() : QStringLiteral("Enable notifications"));
    // Keeps a name for screen readers while the visible text is blank.
    m_enable->setAccessibleName(QStringLiteral("Enable notifications"));
    m_spinner->setVisible(m_requesting);
    placeSpinner();
}

void PushPermissionBanner::placeSpinner()
{
    // Centres by halving the leftover space: a 160 px wide button and an 18 px wide spinner give x
    // = (160 - 18) / 2 = 71.
    m_spinner->move((m_enable->width() - m_spinner->width()) / 2,
                    (m_enable->height() - m_spinner->height()) / 2);
}

bool PushPermissionBanner::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_enable && event->type() == QEvent::Resize)
        placeSpinner();
    // The resize is only observed; passing it to the base class lets the button still handle it.
    return QWidget::eventFilter(watched, event);
}
