#include "widgets/push_permission_banner.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <exception>

#include "app/push_notification_coordinator.h"
#include "platform/async/detached.h"
#include "platform/registry/platform_services.h"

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
    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("pushPermissionCard"));
    auto *layout = new QVBoxLayout(m_card);
    auto *title = new QLabel(QStringLiteral("Device notifications"), m_card);
    title->setObjectName(QStringLiteral("pushPermissionTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    m_body = new QLabel(m_card);
    m_body->setWordWrap(true);
    m_enable = new QPushButton(QStringLiteral("Enable notifications"), m_card);
    m_enable->setObjectName(QStringLiteral("enablePushButton"));
    m_settings = new QPushButton(QStringLiteral("Open Settings"), m_card);
    m_settings->setObjectName(QStringLiteral("openSettingsButton"));
    m_settings->setFlat(true);
    layout->addWidget(title);
    layout->addWidget(m_body);
    layout->addWidget(m_enable, 0, Qt::AlignLeft);
    layout->addWidget(m_settings, 0, Qt::AlignLeft);
    outer->addWidget(m_card);
    connect(m_enable, &QPushButton::clicked, this, [this] {
        platform::runDetached(request(), QStringLiteral("push permission request"));
    });
    connect(m_settings, &QPushButton::clicked, this, [this] {
        platform::runDetached(openSettings(), QStringLiteral("push permission settings"));
    });
    render();
    platform::runDetached(refresh(), QStringLiteral("push permission status"));
}

QCoro::Task<> PushPermissionBanner::refresh()
{
    QPointer<PushPermissionBanner> self(this);
    PushNotificationCoordinator &coordinator = m_coordinator;
    const PushPermissionStatus status = co_await coordinator.permissionStatus();
    if (!self)
        co_return;
    m_status = status;
    render();
}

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
        failure = std::current_exception();
    }
    if (self) {
        m_requesting = false;
        render();
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> PushPermissionBanner::openSettings()
{
    const std::shared_ptr<platform::UrlLauncher> launcher
        = platform::PlatformServices::urlLauncher();
    const QUrl link(QStringLiteral("app-settings:"));
    if (co_await launcher->canLaunch(link))
        co_await launcher->launch(link);
}

void PushPermissionBanner::render()
{
    const bool denied = m_status == PushPermissionStatus::denied;
    const bool invite = m_status == PushPermissionStatus::notDetermined
        || m_status == PushPermissionStatus::provisional;
    m_card->setVisible(denied || invite);
    m_body->setText(denied ? deniedText : inviteText);
    m_settings->setVisible(denied);
    m_enable->setVisible(invite);
    m_enable->setEnabled(!m_requesting);
    m_enable->setText(m_requesting ? QStringLiteral("\u2026")
                                   : QStringLiteral("Enable notifications"));
}
