/*
 * Hosts the office shell's routes in a window of their own for the announcement tests and gives
 * them helpers to navigate, click and create announcements. Navigation goes through the router,
 * and the view turns its location into a page that the helpers then look up. The helpers pump the
 * event loop until the page is there, so a test can use it as soon as they return without a
 * failure.
 */
#include "announcement_screens_fixture.h"

#include <QTest>

#include "app/app_session.h"
#include "app/ui/office_shell_route.h"
#include "comms/announcement_service.h"
#include "platform/routing/router.h"
#include "platform/ui/router_view.h"
#include "screens/office/announcements/office_announcement_page.h"
#include "support/await_task.h"
#include "widgets/async_state_card.h"

namespace testsupport {

AnnouncementScreensFixture::AnnouncementScreensFixture() = default;
AnnouncementScreensFixture::~AnnouncementScreensFixture() = default;

void AnnouncementScreensFixture::SetUp()
{
    SignedInBackendFixture::SetUp();
    // The shell's account controls make the app's session, which registers itself as the
    // process's; the test's session must stay the one that answers.
    AppSession::instance();
    SessionState::setInstance(&session);
    router
        = std::make_unique<platform::Router>(QList<platform::RouteNode>{OfficeShellRoute::node()});
    view = std::make_unique<platform::ui::RouterView>(*router);
    view->resize(1400, 900);
    view->show();
}

void AnnouncementScreensFixture::TearDown()
{
    // The view was built on a reference to the router, so it has to go first.
    view.reset();
    router.reset();
    m_service.reset();
    SignedInBackendFixture::TearDown();
}

void AnnouncementScreensFixture::go(const QString &where)
{
    router->go(where);
    ASSERT_TRUE(pumpUntil([this] { return page() != nullptr; }));
}

void AnnouncementScreensFixture::push(const QString &where)
{
    router->push(where);
    // A page is usually there already when something is pushed, so the location has to match as
    // well, or the wait could end on the old page.
    ASSERT_TRUE(pumpUntil([this, where] { return page() != nullptr && location() == where; }));
}

QString AnnouncementScreensFixture::location() const
{
    return router->currentLocation();
}

bool AnnouncementScreensFixture::canGoBack() const
{
    return router->canPop();
}

QWidget *AnnouncementScreensFixture::page() const
{
    return qobject_cast<OfficeAnnouncementPage *>(view->currentPage());
}

bool AnnouncementScreensFixture::settled()
{
    return pumpUntil([this] {
        QWidget *top = page();
        if (!top)
            return false;
        // Cards are collected anew on each pass, because loading can add or replace them. A page
        // without cards counts as settled.
        for (const AsyncStateCard *card : top->findChildren<AsyncStateCard *>()) {
            if (card->isLoading())
                return false;
        }
        return true;
    });
}

void AnnouncementScreensFixture::click(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    const std::string name = widget->objectName().toStdString();
    ASSERT_TRUE(testsupport::pumpUntilShown(widget)) << name;
    ASSERT_TRUE(widget->isEnabled()) << widget->objectName().toStdString();
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

AnnouncementService &AnnouncementScreensFixture::service()
{
    // Made on first use, after SetUp has prepared the backend, and then kept until TearDown.
    if (!m_service)
        m_service = std::make_unique<AnnouncementService>();
    return *m_service;
}

QStringList AnnouncementScreensFixture::categoryIds()
{
    QStringList ids;
    for (const AnnouncementCategory &category : awaitTask(service().listCategories(false)))
        ids.append(category.id);
    return ids;
}

QString AnnouncementScreensFixture::draft(const QString &title, const QString &body)
{
    // Takes the first category; value(0) gives an empty id when there is none.
    const QString category = categoryIds().value(0);
    return awaitTask(service().upsertDraft(body, category, true, title)).announcement.id;
}

QString AnnouncementScreensFixture::published(const QString &title)
{
    const QString id = draft(title);
    awaitTask(service().publishAnnouncement(id));
    return id;
}

} // namespace testsupport
