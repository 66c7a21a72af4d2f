#include "platform/ui/router_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace router_view_test {

using platform::RouteNode;
using platform::Router;
using platform::ui::RouterView;

namespace {

std::shared_ptr<const platform::PageBuilder> labelled()
{
    return platform::ui::widgetPage([](const platform::RouteMatch &match, Router &) -> QWidget * {
        auto *page = new QLineEdit;
        page->setObjectName(match.location);
        return page;
    });
}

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
    auto *second = view.findChild<QPushButton *>();
    ASSERT_NE(second, nullptr);
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/tabs/b"));
    EXPECT_EQ(view.currentPage()->objectName(), QStringLiteral("/tabs/b"));
    router.go(QStringLiteral("/tabs/a"));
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
    router.go(QStringLiteral("/tabs/a?step=2"));
    ASSERT_NE(navigator, nullptr);
    QPointer<QWidget> deep = view.currentPage();
    navigator->goBranch(1);
    QPointer<QWidget> second = view.currentPage();
    EXPECT_EQ(navigator->branchLocation(0), QStringLiteral("/tabs/a?step=2"));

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

} // namespace router_view_test
