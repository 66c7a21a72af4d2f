/*
 * Lets the user change between the office and the driver app from a tool button. The button
 * redraws itself whenever AppSession reports a change, and a press starts run() as a detached
 * coroutine. That coroutine gives the switch a context whose go callback finds the router only at
 * the moment it is called.
 */
#include "widgets/session_app_switch.h"

#include <exception>

#include "app/app_session.h"
#include "backend/user_facing_error.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "platform/ui/router_view.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"

namespace {

// The router showing the control, if it sits inside one.
platform::Router *sessionAppSwitchRouter(const QWidget *control)
{
    // Starts at the control and climbs its parents, so with nested views the innermost router
    // wins. A null control skips the loop and gives null.
    for (const QWidget *widget = control; widget != nullptr; widget = widget->parentWidget()) {
        if (const auto *view = qobject_cast<const platform::ui::RouterView *>(widget))
            return &view->router();
    }
    return nullptr;
}

} // namespace

SessionAppSwitch::ViewContext SessionAppSwitchContext::of(QWidget *control)
{
    SessionAppSwitch::ViewContext context;
    context.control = control;
    // Holds the control weakly: if it has been deleted by the time go runs, the search gets null
    // and navigation falls to the office shell.
    context.go = [view = QPointer<QWidget>(control)](const QString &location) {
        if (platform::Router *router = sessionAppSwitchRouter(view))
            router->go(location);
        else
            OfficeNavigation::go(location);
    };
    return context;
}

SessionAppSwitchButton::SessionAppSwitchButton(QColor iconColor, QWidget *parent)
    : QToolButton(parent)
    , m_iconColor(iconColor)
{
    setObjectName(QStringLiteral("sessionAppSwitchButton"));
    setIconSize(QSize(22, 22));
    setAutoRaise(true);
    setFixedSize(36, 36);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this,
            [this] { platform::runDetached(run(), QStringLiteral("session app switch")); });
    connect(&AppSession::instance(), &AppSession::changed, this, &SessionAppSwitchButton::refresh);
    refresh();
}

SessionAppSwitchButton::~SessionAppSwitchButton() = default;

void SessionAppSwitchButton::refresh()
{
    const AppSession &session = AppSession::instance();
    // The tooltip and icon below are updated even while the button is hidden, so they are right
    // when it appears.
    setVisible(session.canSwitchSessionApp());
    const bool toOffice = SessionAppSwitch::targetRole(session) == UserRole::office;
    const QString tooltip = toOffice ? QStringLiteral("Office app") : QStringLiteral("Driver app");
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setIcon(MaterialIcons::icon(
        toOffice ? QStringLiteral("desktop_windows") : QStringLiteral("badge"), 22, m_iconColor));
}

QCoro::Task<> SessionAppSwitchButton::run()
{
    // One switch at a time: a second press while the workplace reactivates would switch back.
    if (m_running)
        co_return;
    m_running = true;
    QPointer<SessionAppSwitchButton> self(this);
    std::exception_ptr failure;
    try {
        co_await SessionAppSwitch::switchAndGo(SessionAppSwitchContext::of(this));
    } catch (...) {
        failure = std::current_exception();
    }
    // With the button gone there is no flag to reset and no sender for failed, so a failure ends
    // here.
    if (!self)
        co_return;
    // Cleared before failed is emitted, so a slot reacting to the signal can already start another
    // switch.
    m_running = false;
    if (failure)
        Q_EMIT failed(UserFacingError::from(failure, QStringLiteral("Unable to switch app.")));
}
