#include "app/ui/plimsorra_app.h"

#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "app/app_session.h"
#include "app/ui/app_router.h"
#include "platform/ui/router_view.h"

PlimSorraApp::PlimSorraApp(QWidget *parent)
    : QWidget(parent)
    , m_router(createAppRouter())
    , m_view(new platform::ui::RouterView(*m_router))
    , m_busy(new QWidget(this))
{
    setWindowTitle(QStringLiteral("PlimSorra"));
    resize(1200, 800);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // "Home" of the not-found page: the redirect rules take the user on from sign-in.
    m_view->setHomeLocation(AppRoutes::login);

    m_busy->setObjectName(QStringLiteral("busyLayer"));
    m_busy->setAttribute(Qt::WA_StyledBackground);
    m_busy->setStyleSheet(QStringLiteral("QWidget#busyLayer { background: rgba(0, 0, 0, 0.53); }"));
    auto *busyLayout = new QVBoxLayout(m_busy);
    auto *spinner = new QProgressBar;
    spinner->setRange(0, 0);
    spinner->setMaximumWidth(120);
    spinner->setTextVisible(false);
    busyLayout->addWidget(spinner, 0, Qt::AlignCenter);

    connect(&AppSession::instance(), &AppSession::changed, this, &PlimSorraApp::updateBusy);
    updateBusy();
}

PlimSorraApp::~PlimSorraApp() = default;

bool PlimSorraApp::isBusy() const
{
    const AppSession &session = AppSession::instance();
    return session.authState() == SessionAuthState::initializing && !session.currentUser();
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
