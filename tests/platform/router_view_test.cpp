/*
 * Drives a router view with real widgets and checks which page it shows, when a page is kept or
 * built anew, and where the back keys lead. Pages carry their location as object name, so tests
 * recognise them by name, or by pointer where the very same widget must return. Calls on the
 * router change what the view shows, while buttons and keys on a page come back as calls on the
 * router. Tests that send keys first show the view and wait until its window is exposed. The
 * router is declared before the view so that it outlives it.
 */
#include "platform/ui/router_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "support/await_task.h"

namespace router_view_test {

using platform::RouteNode;
using platform::Router;
using platform::ui::RouterView;

namespace {

// A line edit serves as the page because it can hold typed text and take the focus, which later
// tests use to see whether a page was kept.
std::shared_ptr<const platform::PageBuilder> labelled()
{
    return platform::ui::widgetPage([](const platform::RouteMatch &match, Router &) -> QWidget * {
        auto *page = new QLineEdit;
        page->setObjectName(match.location);
        return page;
    });
}

// The frame builder keeps a reference to the counter, so the counter must outlive the router that
// holds this table.
QList<RouteNode> table(int &framesBuilt)
{
    auto frame = platform::ui::shellFrame(
        [&framesBuilt](platform::ui::ShellNavigator &navigator, QWidget *body) -> QWidget * {
            ++framesBuilt;
            auto *frame = new QWidget;
            auto *layout = new QVBoxLayout(frame);
            layout->addWidget(body);
            auto *second = new QPushButton(QStringLiteral("Second tab"));
            layout->addWidget(second);
            // Branches are numbered from 0, so 1 is /tabs/b. With the frame as context the
            // connection ends with it, and the navigator has to stay alive for as long as the
            // frame does.
            QObject::connect(second, &QPushButton::clicked, frame,
                             [&navigator] { navigator.goBranch(1); });
            return frame;
        });
    return {
        RouteNode::page(QStringLiteral("/"), labelled()),
        RouteNode::statefulShell(frame,
                                 {RouteNode::page(QStringLiteral("/tabs/a"), labelled()),
                                  RouteNode::page(QStringLiteral("/tabs/b"), labelled())}),
        RouteNode::page(QStringLiteral("/detail/:id"), labelled()),
    };
}

} // namespace

TEST(RouterView, NotFoundPageLeadsHomeThroughItsButton)
{
    int frames = 0;
    Router router(table(frames));
    RouterView view(router);
    view.setHomeLocation(QStringLiteral("/tabs/a"));
    router.go(QStringLiteral("/nowhere"));
    ASSERT_NE(view.currentPage(), nullptr);
    EXPECT_EQ(view.currentPage()->findChild<QLabel *>()->text(), QStringLiteral("Page not found"));
    auto *home = view.currentPage()->findChild<QPushButton *>();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->text(), QStringLiteral("Home"));
    // The button follows setHomeLocation and not the / route, which the table also has.
    QTest::mouseClick(home, Qt::LeftButton);
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/tabs/a"));
}

TEST(RouterView, StatefulShellKeepsEachBranchAndItsFrameWhileSwitching)
{
    int frames = 0;
    Router router(table(frames));
    RouterView view(router);
    view.show();
    router.go(QStringLiteral("/tabs/a"));
    auto *first = qobject_cast<QLineEdit *>(view.currentPage());
    ASSERT_NE(first, nullptr);
    first->setText(QStringLiteral("typed"));
    // Searched from the view and not from the page, since the button belongs to the frame around
    // the page.
    auto *second = view.findChild<QPushButton *>();
    ASSERT_NE(second, nullptr);
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/tabs/b"));
    EXPECT_EQ(view.currentPage()->objectName(), QStringLiteral("/tabs/b"));
    router.go(QStringLiteral("/tabs/a"));
    // The same pointer with its typed text shows that the branch's widget was kept while the other
    // was on screen. The count of 1 below shows that both branches share one frame.
    EXPECT_EQ(view.currentPage(), first);
    EXPECT_EQ(first->text(), QStringLiteral("typed"));
    EXPECT_EQ(frames, 1);
}

TEST(RouterView, ClosingAPushedPageReturnsToThePageUnderIt)
{
    int frames = 0;
    Router router(table(frames));
    RouterView view(router);
    router.go(QStringLiteral("/tabs/a"));
    QWidget *under = view.currentPage();
    router.push(QStringLiteral("/detail/7"));
    EXPECT_EQ(view.currentPage()->objectName(), QStringLiteral("/detail/7"));
    router.pop();
    EXPECT_EQ(view.currentPage(), under);
}

TEST(RouterView, ABranchResumesWhereItWasLeftUntilItIsSentBackToItsRoot)
{
    platform::ui::ShellNavigator *navigator = nullptr;
    // The body itself serves as the frame. The builder is used only to get hold of the navigator,
    // which stays null until a page of the shell is shown.
    auto frame = platform::ui::shellFrame(
        [&navigator](platform::ui::ShellNavigator &shell, QWidget *body) -> QWidget * {
            navigator = &shell;
            return body;
        });
    Router router(
        {RouteNode::statefulShell(frame,
                                  {RouteNode::page(QStringLiteral("/tabs/a"), labelled()),
                                   RouteNode::page(QStringLiteral("/tabs/b"), labelled())})});
    RouterView view(router);
    // The query makes this location differ from the branch's root /tabs/a, although both match the
    // same route.
    router.go(QStringLiteral("/tabs/a?step=2"));
    ASSERT_NE(navigator, nullptr);
    // A QPointer turns null if its widget is deleted. The later comparison with the rebuilt page
    // therefore cannot be misled by a new widget placed at the old address.
    QPointer<QWidget> deep = view.currentPage();
    navigator->goBranch(1);
    QPointer<QWidget> second = view.currentPage();
    EXPECT_EQ(navigator->branchLocation(0), QStringLiteral("/tabs/a?step=2"));

    // Without the second argument the branch reopens at the location it was left on, with its
    // query and its widget.
    navigator->goBranch(0);
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/tabs/a?step=2"));
    EXPECT_EQ(view.currentPage(), deep.data());

    // Sent back to its root, the branch is built afresh there.
    navigator->goBranch(0, true);
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/tabs/a"));
    EXPECT_EQ(view.currentPage()->objectName(), QStringLiteral("/tabs/a"));
    EXPECT_NE(view.currentPage(), deep.data());
    EXPECT_EQ(navigator->currentIndex(), 0);

    // The other branch was left alone.
    navigator->goBranch(1);
    EXPECT_EQ(view.currentPage(), second.data());
}

namespace {

// A detail page whose back control goes somewhere of its own, so a press is told from a pop.
std::shared_ptr<const platform::PageBuilder> withOwnBack(bool shown)
{
    // When shown is false the control exists and is marked as the back control, but is explicitly
    // hidden, and such a child stays hidden when its page is shown.
    return platform::ui::widgetPage(
        [shown](const platform::RouteMatch &match, Router &router) -> QWidget * {
            auto *page = new QWidget;
            page->setObjectName(match.location);
            auto *layout = new QVBoxLayout(page);
            auto *field = new QLineEdit;
            field->setObjectName(QStringLiteral("field"));
            layout->addWidget(field);
            auto *back = new QToolButton;
            back->setObjectName(QStringLiteral("ownBack"));
            platform::ui::markBackControl(back);
            back->setVisible(shown);
            layout->addWidget(back);
            QObject::connect(back, &QToolButton::clicked, page,
                             [&router] { router.replace(QStringLiteral("/pressed")); });
            return page;
        });
}

QList<RouteNode> backTable()
{
    return {
        RouteNode::page(QStringLiteral("/"), labelled()),
        RouteNode::page(QStringLiteral("/plain/:id"), labelled()),
        RouteNode::page(QStringLiteral("/own"), withOwnBack(true)),
        RouteNode::page(QStringLiteral("/hidden"), withOwnBack(false)),
        RouteNode::page(QStringLiteral("/pressed"), labelled()),
        RouteNode::page(QStringLiteral("/list"),
                        platform::ui::widgetPage([](const platform::RouteMatch &, Router &) {
                            // A scroll area uses the arrow keys for scrolling, so unlike the line
                            // edits it may take Left for itself before the view sees it.
                            auto *area = new QScrollArea;
                            area->setFocusPolicy(Qt::StrongFocus);
                            area->setWidget(new QLabel(QStringLiteral("wide")));
                            return area;
                        })),
    };
}

struct BackKeyCase
{
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// The keys shared by several tests. Qt::Key_Back is left out here and tried only in the scroll
// area test, which has a list of its own.
const BackKeyCase kBackKeys[] = {
    {"escape", Qt::Key_Escape, Qt::NoModifier},
    {"alt left", Qt::Key_Left, Qt::AltModifier},
};

} // namespace

TEST(RouterView, BackKeysCloseAPushedPageFromAFieldThatIgnoresThem)
{
    for (const BackKeyCase &c : kBackKeys) {
        SCOPED_TRACE(c.name);
        Router router(backTable());
        RouterView view(router);
        router.go(QStringLiteral("/plain/1"));
        router.push(QStringLiteral("/plain/2"));
        view.show();
        // A widget in a window that is not yet shown cannot hold the keyboard focus, so the test
        // waits before it sets it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        auto *field = qobject_cast<QLineEdit *>(view.currentPage());
        ASSERT_NE(field, nullptr);
        field->setFocus();
        QTest::keyClick(field, c.key, c.modifiers);
        // The key went to the field, so reaching /plain/1 means that it was handled above it, by
        // closing the top entry.
        EXPECT_EQ(router.currentLocation(), QStringLiteral("/plain/1"));
        // At the bottom of the stack there is nowhere to go: the page stays.
        QTest::keyClick(view.currentPage(), c.key, c.modifiers);
        EXPECT_EQ(router.currentLocation(), QStringLiteral("/plain/1"));
    }
}

TEST(RouterView, BackKeysCloseAPushedPageFromAScrollAreaThatTakesLeftForItself)
{
    const BackKeyCase keys[] = {
        {"escape", Qt::Key_Escape, Qt::NoModifier},
        {"alt left", Qt::Key_Left, Qt::AltModifier},
        {"back", Qt::Key_Back, Qt::NoModifier},
    };
    for (const BackKeyCase &c : keys) {
        SCOPED_TRACE(c.name);
        Router router(backTable());
        RouterView view(router);
        router.go(QStringLiteral("/plain/1"));
        router.push(QStringLiteral("/list"));
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        auto *area = qobject_cast<QScrollArea *>(view.currentPage());
        ASSERT_NE(area, nullptr);
        area->setFocus();
        // The key is sent to the area itself, so the view has to act on it even though the area
        // has a use for it.
        QTest::keyClick(area, c.key, c.modifiers);
        EXPECT_EQ(router.currentLocation(), QStringLiteral("/plain/1"));
    }
}

TEST(RouterView, BackKeysPressThePagesOwnBackControlWhileItIsShown)
{
    struct Case
    {
        const char *name;
        QString page;
        QString after;
    };
    const Case cases[] = {
        // The control decides where back leads.
        {"shown control", QStringLiteral("/own"), QStringLiteral("/pressed")},
        // A control the page hides is not a way back: the page is closed instead.
        {"hidden control", QStringLiteral("/hidden"), QStringLiteral("/plain/1")},
    };
    for (const Case &c : cases) {
        for (const BackKeyCase &key : kBackKeys) {
            SCOPED_TRACE(std::string(c.name) + ", " + key.name);
            Router router(backTable());
            RouterView view(router);
            router.go(QStringLiteral("/plain/1"));
            router.push(c.page);
            view.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
            auto *field = view.currentPage()->findChild<QLineEdit *>(QStringLiteral("field"));
            ASSERT_NE(field, nullptr);
            field->setFocus();
            QTest::keyClick(field, key.key, key.modifiers);
            // From /own the control's click replaces the page with /pressed. From /hidden the top
            // entry is popped, which uncovers /plain/1.
            EXPECT_EQ(router.currentLocation(), c.after);
        }
    }
}

TEST(RouterView, APageThatAnswersTheWayBackItselfIsAskedBeforeItsControlOrAClose)
{
    struct Case
    {
        const char *name;
        bool takes;
        QString after;
    };
    const Case cases[] = {
        // Taken: the page stays, whatever it did with it.
        {"taken", true, QStringLiteral("/own")},
        // Left: the page goes back as it would without an answer of its own.
        {"left", false, QStringLiteral("/pressed")},
    };
    for (const Case &c : cases) {
        for (const BackKeyCase &key : kBackKeys) {
            SCOPED_TRACE(std::string(c.name) + ", " + key.name);
            Router router(backTable());
            RouterView view(router);
            router.go(QStringLiteral("/plain/1"));
            router.push(QStringLiteral("/own"));
            view.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
            int asked = 0;
            // The callback's result decides: true ends the way back there, false passes it on. On
            // /own that means the visible back control, which leads to /pressed.
            platform::ui::onBack(view.currentPage(), [&asked, takes = c.takes] {
                ++asked;
                return takes;
            });
            QTest::keyClick(view.currentPage(), key.key, key.modifiers);
            // One key press asks the page exactly once, even when it declines and the press goes
            // on to the control.
            EXPECT_EQ(asked, 1);
            EXPECT_EQ(router.currentLocation(), c.after);
        }
    }
}

TEST(RouterView, OtherKeysAndModifiersLeaveThePageWhereItIs)
{
    Router router(backTable());
    RouterView view(router);
    router.go(QStringLiteral("/plain/1"));
    router.push(QStringLiteral("/plain/2"));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto *field = qobject_cast<QLineEdit *>(view.currentPage());
    ASSERT_NE(field, nullptr);
    field->setFocus();
    // Each press is one step away from a back key: Left without Alt, Escape with Shift, Left with
    // Ctrl. A single check at the end is enough, because a wrong close would leave the router on
    // /plain/1 and no later key could bring /plain/2 back.
    QTest::keyClick(field, Qt::Key_Left);
    QTest::keyClick(field, Qt::Key_Escape, Qt::ShiftModifier);
    QTest::keyClick(field, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/plain/2"));
}

TEST(RouterView, APageIsToldEachTimeItIsComeBackToButNotWhenFirstShown)
{
    Router router(backTable());
    RouterView view(router);
    router.go(QStringLiteral("/plain/1"));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QPointer<QWidget> under = view.currentPage();
    int shownAgain = 0;
    platform::ui::onShownAgain(under, [&shownAgain] { ++shownAgain; });
    router.push(QStringLiteral("/plain/2"));
    // Pumping until nothing is left gives a notice sent by mistake time to arrive before the count
    // is checked for 0.
    testsupport::pumpUntilAtRest();
    EXPECT_EQ(shownAgain, 0);
    router.pop();
    // The notice may come on a later turn of the event loop, so the test waits for it here instead
    // of checking at once.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return shownAgain == 1; }));
    // A second trip away and back shows that the callback stays registered after its first call.
    router.push(QStringLiteral("/plain/3"));
    router.pop();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return shownAgain == 2; }));
    // The last wait would catch an extra notice arriving late, which the wait for a count of 2
    // alone would miss.
    testsupport::pumpUntilAtRest();
    EXPECT_EQ(shownAgain, 2);
}

} // namespace router_view_test
