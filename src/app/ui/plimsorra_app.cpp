/*
 * Assembles the root window: a router view that fills it and a busy layer that covers the view
 * while the session is initializing without a current user. Session changes re-evaluate the layer,
 * and resizing keeps it at the window's size. The router is also handed to the push coordinator,
 * whose foreground messages appear as transient text.
 */
#include "app/ui/plimsorra_app.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "app/app_session.h"
#include "app/push_notification_coordinator.h"
#include "app/ui/app_router.h"
#include "app/ui/dismiss_keyboard.h"
#include "app/ui/scroll_wheel_guard.h"
#include "platform/ui/router_view.h"
#include "platform/ui/transient_message.h"
#include "widgets/async_state_card.h"
#include "widgets/office_style.h"

// m_router is declared before m_view in the class, so it is already constructed when the view's
// initializer dereferences it; keep that order.
PlimSorraApp::PlimSorraApp(QWidget *parent)
    : QWidget(parent)
    , m_router(createAppRouter())
    , m_view(new platform::ui::RouterView(*m_router))
    , m_busy(new QWidget(this))
    , m_dismissKeyboard(new DismissKeyboard(this))
    , m_scrollWheelGuard(new ScrollWheelGuard(this))
{
    setObjectName(QStringLiteral("plimsorraApp"));
    setWindowTitle(QStringLiteral("PlimSorra"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // "Home" of the not-found page: the redirect rules take the user on from sign-in.
    m_view->setHomeLocation(AppRoutes::login);

    // The layer stays out of the layout so that it can overlap the view, which is why its geometry
    // is set by hand.
    m_busy->setObjectName(QStringLiteral("busyLayer"));
    m_busy->setAttribute(Qt::WA_StyledBackground);
    // The alpha 0x88 is 136 of 255, so the black covers the pages at about 53 percent.
    m_busy->setStyleSheet(QStringLiteral("QWidget#busyLayer { background: %1; }")
                              .arg(OfficePalette::css(QColor::fromRgba(0x88000000))));
    auto *busyLayout = new QVBoxLayout(m_busy);
    busyLayout->addWidget(new ProgressSpinner(36, 4, OfficePalette::white), 0, Qt::AlignCenter);

    connect(&AppSession::instance(), &AppSession::changed, this, &PlimSorraApp::updateBusy);
    updateBusy();

    // The process's one router is also the one a push message that opened the app follows.
    PushNotificationCoordinator &push = PushNotificationCoordinator::instance();
    push.setRouter(m_router.get());
    connect(&push, &PushNotificationCoordinator::foregroundMessageArrived, this,
            [this](const QString &text) { platform::ui::showTransientMessage(window(), text); });
}

// Left to ~QWidget, the view would be deleted only after the members, and so after m_router.
PlimSorraApp::~PlimSorraApp()
{
    // The pages hold the router: they go first.
    delete m_view;
}

bool PlimSorraApp::isBusy() const
{
    const AppSession &session = AppSession::instance();
    return session.authState() == SessionAuthState::initializing && !session.currentUser();
}

// isHidden reports the layer's own state, so the answer holds even before the window is shown,
// when isVisible would be false.
bool PlimSorraApp::isBusyLayerShown() const
{
    return !m_busy->isHidden();
}

void PlimSorraApp::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_busy->setGeometry(rect());
}

void PlimSorraApp::updateBusy()
{
    m_busy->setGeometry(rect());
    m_busy->setVisible(isBusy());
    m_busy->raise();
}
