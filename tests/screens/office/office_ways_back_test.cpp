/*
 * Checks where the ways back in the office shell lead: the page's own back control, Escape and
 * Alt+Left. The tests run the shell's route in a Router shown by a RouterView, send it mouse
 * clicks and key presses, and judge the outcome by the path of the router's location. Steps take
 * effect through the event loop, so an expected change is awaited with pumpUntil, while a test
 * that expects nothing to change lets the shell come to rest before it looks. The view is built on
 * the router, so it has to be destroyed first.
 */
#include <QAbstractButton>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "app/app_session.h"
#include "app/session_state.h"
#include "app/ui/office_shell_route.h"
#include "platform/routing/router.h"
#include "platform/ui/router_view.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/manual_time.h"
#include "widgets/office_notes_chrome.h"
#include "widgets/office_reports/office_report_blocks.h"
#include "widgets/office_shell_scope.h"

namespace office_ways_back_test {

namespace {

using testsupport::pumpUntil;

// A hub tile or link row of the page, found by where it leads.
QWidget *hubLinkIn(QWidget *page, const QString &routePath)
{
    // No page gives no link, so a caller polling through pumpUntil just asks again on its next
    // turn.
    if (page == nullptr)
        return nullptr;
    // Rows share one object name and are told apart by their routePath property. A hidden row does
    // not count, since a user could not click it.
    for (QWidget *row : page->findChildren<QWidget *>("hubLinkRow")) {
        if (row->property("routePath").toString() == routePath && row->isVisible())
            return row;
    }
    return nullptr;
}

// The office shell over the one router, as the app runs it, signed in as office staff.
class OfficeWaysBackTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        // The shell makes the app's session, which registers itself as the process's; the
        // test's session must stay the one that answers.
        AppSession::instance();
        SessionState::setInstance(&session);
        // A workplace that runs maintenance, so its dashboard shows the admin links.
        seed(QStringLiteral("maintenance_settings"),
             Json{{"company_id", testsupport::kCompany}, {"mode", "external_repair_provider"}});
    }

    void TearDown() override
    {
        // The view was built on a reference to the router, so it goes first. The events are
        // drained further down, before the base fixture is torn down, so that work the pages left
        // queued runs while the backend is still there.
        view.reset();
        router.reset();
        // The handlers are static and would outlive this test. Empty ones keep a later test from
        // calling into the router destroyed above.
        OfficeNavigation::setGoHandler({});
        OfficeNavigation::setPushHandler({});
        OfficeNavigation::setPopHandler({});
        OfficeNavigation::setBackHandler({});
        OfficeNavigation::setPushForResultHandler({});
        testsupport::drainEvents();
        SignedInBackendFixture::TearDown();
    }

    // Starts the app at a location with nothing opened before it. Assigning the router destroys an
    // earlier one, so a test that opens more than once resets the view and then the router first,
    // as the loops below do.
    void open(const QString &location)
    {
        router = std::make_unique<platform::Router>(QList<platform::RouteNode>{
            platform::RouteNode::page(
                QStringLiteral("/"),
                platform::ui::widgetPage(
                    [](const platform::RouteMatch &, platform::Router &) { return new QWidget; })),
            OfficeShellRoute::node()});
        view = std::make_unique<platform::ui::RouterView>(*router);
        view->resize(1280, 800);
        router->go(location);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // Drops any query or fragment, so "/office/reports?from=x" compares equal to
    // "/office/reports".
    QString path() const { return QUrl(router->currentLocation()).path(); }

    // Waits for the widget to be visible before clicking its centre. The widget must stay alive
    // through that wait, as the predicate holds a bare pointer to it.
    void click(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(pumpUntil([widget] { return widget->isVisible(); }))
            << widget->objectName().toStdString();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    // Opens a page the way a user does, from the page before it.
    void reach(const QString &from, const std::function<QWidget *(QWidget *)> &control,
               const QString &to)
    {
        open(from);
        QWidget *found = nullptr;
        // The page is asked for again on each poll, as the current page can change while the shell
        // loads. The control found last is the one clicked.
        ASSERT_TRUE(pumpUntil([&] { return (found = control(view->currentPage())) != nullptr; }))
            << from.toStdString();
        click(found);
        // Only the location is awaited here. The widgets of the new page may come later, so
        // callers wait for those they need.
        ASSERT_TRUE(pumpUntil([&] { return path() == to; })) << path().toStdString();
    }

    // Finds the first visible back control within the current page, or null. Null may also mean
    // that the page is not built yet, so a test for absence must let the shell rest first.
    QAbstractButton *pageBack() const
    {
        for (QAbstractButton *button : view->currentPage()->findChildren<QAbstractButton *>()) {
            if (platform::ui::isBackControl(button) && button->isVisible())
                return button;
        }
        return nullptr;
    }

    // Declared before the view, so that the view is destroyed first even without the explicit
    // resets in TearDown.
    std::unique_ptr<platform::Router> router;
    std::unique_ptr<platform::ui::RouterView> view;
};

// A page opened from another, the control that opens it there, and that other page.
struct SubPage
{
    const char *name;
    // Serves both as the starting location and as the place that going back must reach.
    QString from;
    QString to;
    // The control on the page before that opens the page.
    std::function<QWidget *(QWidget *)> opener;
};

QList<SubPage> subPages()
{
    // Both helpers capture just the pointer to the name. That works because they are given string
    // literals, which live as long as the program.
    const auto hub = [](const char *routePath) {
        return [routePath](QWidget *page) -> QWidget * {
            return hubLinkIn(page, QString::fromLatin1(routePath));
        };
    };
    // Unlike the hub helper this one does not look at visibility. The click in reach waits for
    // that.
    const auto button = [](const char *name) {
        return [name](QWidget *page) -> QWidget * {
            return page ? page->findChild<QPushButton *>(QString::fromLatin1(name)) : nullptr;
        };
    };
    return {
        {"pmi", QStringLiteral("/office/maintenance"), QStringLiteral("/office/maintenance/pmi"),
         hub("/office/maintenance/pmi")},
        {"schedules", QStringLiteral("/office/maintenance"),
         QStringLiteral("/office/maintenance/schedules"), hub("/office/maintenance/schedules")},
        {"providers", QStringLiteral("/office/maintenance"),
         QStringLiteral("/office/maintenance/providers"), hub("/office/maintenance/providers")},
        {"repairs", QStringLiteral("/office/maintenance"),
         QStringLiteral("/office/maintenance/repairs"), hub("/office/maintenance/repairs")},
        {"maintenance settings", QStringLiteral("/office/maintenance"),
         QStringLiteral("/office/maintenance/settings"), button("maintenanceSettingsButton")},
        {"document types", QStringLiteral("/office/vehicle-documents"),
         QStringLiteral("/office/vehicle-documents/types"), button("vehicleDocsTypesButton")},
        {"expiry calendar", QStringLiteral("/office/vehicle-documents"),
         QStringLiteral("/office/vehicle-documents/calendar"), button("vehicleDocsCalendarButton")},
    };
}

// One way of going back, tried by a click or by a key press on the current page.
struct BackWay
{
    const char *name;
    // Key_unknown: the page's back control is clicked.
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

const BackWay kBackWays[] = {
    {"back control", Qt::Key_unknown, Qt::NoModifier},
    {"escape", Qt::Key_Escape, Qt::NoModifier},
    {"alt left", Qt::Key_Left, Qt::AltModifier},
};

} // namespace

TEST_F(OfficeWaysBackTest, EachPageOpenedFromAnotherGoesBackToItByItsControlEscapeOrAltLeft)
{
    // Seven pages by three ways make 21 runs, each with a fresh view and router so that no
    // navigation history carries over.
    for (const SubPage &page : subPages()) {
        for (const BackWay &way : kBackWays) {
            SCOPED_TRACE(std::string(page.name) + " by " + way.name);
            reach(page.from, page.opener, page.to);
            QAbstractButton *back = nullptr;
            // Awaited for the keys as well as for the click: once the control shows, the new page
            // is there to receive the key.
            ASSERT_TRUE(pumpUntil([&] { return (back = pageBack()) != nullptr; }))
                << "the page shows a way back";
            EXPECT_EQ(back->text(), QStringLiteral("Back"));
            if (way.key == Qt::Key_unknown)
                click(back);
            else
                QTest::keyClick(view->currentPage(), way.key, way.modifiers);
            ASSERT_TRUE(pumpUntil([&] { return path() == page.from; })) << path().toStdString();
            // Same order as in TearDown, and done here so that the next open starts with neither
            // in place.
            view.reset();
            router.reset();
            testsupport::drainEvents();
        }
    }
}

TEST_F(OfficeWaysBackTest, APageWithNoBackControlOfItsOwnLeadsBackByEscapeOrAltLeft)
{
    for (const BackWay &way : kBackWays) {
        // The pages of this test have no control to click, which leaves Escape and Alt+Left.
        if (way.key == Qt::Key_unknown)
            continue;
        SCOPED_TRACE(way.name);
        open(QStringLiteral("/office/reports"));
        OfficeReportKpiTile *tile = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            // Whichever tile comes first will do. As its destination is not named here, the check
            // after the click is just that the path has left the reports hub.
            tile = view->currentPage()->findChild<OfficeReportKpiTile *>();
            return tile != nullptr && tile->isVisible();
        }));
        click(tile);
        ASSERT_TRUE(pumpUntil([&] { return path() != QStringLiteral("/office/reports"); }));
        // A missing control cannot be polled for: on a half-built page pageBack would be null at
        // once and the check would pass too early.
        testsupport::pumpUntilAtRest();
        ASSERT_EQ(pageBack(), nullptr) << path().toStdString() << " shows a control of its own";
        QTest::keyClick(view->currentPage(), way.key, way.modifiers);
        ASSERT_TRUE(pumpUntil([&] { return path() == QStringLiteral("/office/reports"); }))
            << path().toStdString();
        // The sidebar's own destinations are where one starts: the keys leave them shown.
        testsupport::pumpUntilAtRest();
        // The first press went from the report to its hub. This second one starts at the hub and
        // must change nothing, so it is followed by a rest and not by a wait for a new path.
        QTest::keyClick(view->currentPage(), way.key, way.modifiers);
        testsupport::pumpUntilAtRest();
        EXPECT_EQ(path(), QStringLiteral("/office/reports"));
        view.reset();
        router.reset();
        testsupport::drainEvents();
    }
}

TEST_F(OfficeWaysBackTest, EscapeLeadsBackToThePageJustLeftAfterAPageOpenedOverAnotherAndTheSidebar)
{
    // Searches the whole view for the sidebar, not just the current page, and matches the button
    // by its exact label.
    const auto sidebarButton = [this](const QString &label) -> QWidget * {
        for (QWidget *sidebar : view->findChildren<QWidget *>(QStringLiteral("officeSidebar"))) {
            for (QAbstractButton *button : sidebar->findChildren<QAbstractButton *>()) {
                if (button->text() == label && button->isVisible())
                    return button;
            }
        }
        return nullptr;
    };
    // A page opened over another first, then another destination from the sidebar and a
    // report from its hub.
    reach(
        QStringLiteral("/office/driver-notes"),
        [](QWidget *page) -> QWidget * {
            for (OfficeNotesKpiTile *tile : page->findChildren<OfficeNotesKpiTile *>()) {
                if (tile->text() == QStringLiteral("Follow-up due") && tile->isVisible())
                    return tile;
            }
            return nullptr;
        },
        QStringLiteral("/office/driver-notes/calendar"));
    testsupport::pumpUntilAtRest();
    QWidget *reports = nullptr;
    // The assignment is the condition: the poll ends with the first non-null button, which is then
    // clicked.
    ASSERT_TRUE(pumpUntil([&] { return (reports = sidebarButton(QStringLiteral("Reports"))); }));
    click(reports);
    ASSERT_TRUE(pumpUntil([&] { return path() == QStringLiteral("/office/reports"); }));
    OfficeReportKpiTile *tile = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        tile = view->currentPage()->findChild<OfficeReportKpiTile *>();
        return tile != nullptr && tile->isVisible();
    }));
    click(tile);
    ASSERT_TRUE(pumpUntil([&] { return path() != QStringLiteral("/office/reports"); }));
    testsupport::pumpUntilAtRest();
    // The route so far is driver notes, its calendar, the reports hub, then a report. Escape must
    // undo just the last step and not return to the calendar or the notes.
    QTest::keyClick(view->currentPage(), Qt::Key_Escape);
    testsupport::pumpUntilAtRest();
    EXPECT_EQ(path(), QStringLiteral("/office/reports"));
}

TEST_F(OfficeWaysBackTest, BackFromAPageOpenedDirectlyLeadsToTheOfficeHome)
{
    open(QStringLiteral("/office/maintenance/pmi"));
    QAbstractButton *back = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (back = pageBack()) != nullptr; }));
    click(back);
    // With no page before it, the back control leads to the office home and not to
    // "/office/maintenance", the hub that links to this page.
    ASSERT_TRUE(pumpUntil([&] { return path() == QStringLiteral("/office"); }));
}

TEST_F(OfficeWaysBackTest, EscapeOnAPageWithNoWayBackLeavesItShown)
{
    open(QStringLiteral("/office/maintenance"));
    // The visible link shows that the hub has been built, so the keys below reach the real page
    // and not one still loading.
    ASSERT_TRUE(pumpUntil(
        [&] { return hubLinkIn(view->currentPage(), QStringLiteral("/office/maintenance/pmi")); }));
    QTest::keyClick(view->currentPage(), Qt::Key_Escape);
    QTest::keyClick(view->currentPage(), Qt::Key_Left, Qt::AltModifier);
    testsupport::pumpUntilAtRest();
    EXPECT_EQ(path(), QStringLiteral("/office/maintenance"));
}

} // namespace office_ways_back_test
