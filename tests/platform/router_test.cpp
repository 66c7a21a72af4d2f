/*
 * Checks route matching by itself and then the router built on it. A location is passed through
 * the redirect until that returns nothing, is matched against the table in order, and becomes an
 * entry on the stack, even when no route fits. The tests follow that path and then the life of the
 * entries: how go, push, pop and replace shape the stack, which signals they send, and how a
 * caller waiting for a result gets its answer. Page and shell builders are null, as no widget is
 * built here.
 */
#include "platform/routing/router.h"

#include <QSignalSpy>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "support/await_task.h"

namespace router_test {

using platform::RouteNode;
using platform::Router;

namespace {

// Order matters here. Matching takes the first route that fits, and the tests point at the shells
// as routes[2] and routes[4], so an entry inserted before them breaks those checks.
QList<RouteNode> table()
{
    return {
        RouteNode::page(QStringLiteral("/"), nullptr),
        RouteNode::page(QStringLiteral("/login"), nullptr),
        RouteNode::statefulShell(nullptr,
                                 {RouteNode::page(QStringLiteral("/driver"), nullptr),
                                  RouteNode::page(QStringLiteral("/driver/rota"), nullptr)}),
        RouteNode::page(QStringLiteral("/driver/shift/:shiftId"), nullptr),
        RouteNode::shell(nullptr,
                         {RouteNode::page(QStringLiteral("/office/vehicle/:vehicleId"), nullptr),
                          RouteNode::page(QStringLiteral("/office/:section"), nullptr)}),
    };
}

} // namespace

TEST(RouteMatching, FirstMatchingRouteInOrderWinsWithDecodedParametersAndQuery)
{
    const QList<RouteNode> routes = table();
    const auto match = platform::matchRoute(
        routes, QStringLiteral("/office/vehicle/a%20b?reg=AB+12&flag&x=%C3%A9"));
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->pattern, QStringLiteral("/office/vehicle/:vehicleId"));
    EXPECT_EQ(match->param(QStringLiteral("vehicleId")), QStringLiteral("a b"));
    // In the query a plus sign reads as a space, and percent sequences are decoded as UTF-8, so
    // %C3%A9 becomes one letter.
    EXPECT_EQ(match->queryText(QStringLiteral("reg")), QStringLiteral("AB 12"));
    // A key without an equals sign is present with an empty value, while a key that is absent
    // gives nullopt.
    EXPECT_EQ(match->queryValue(QStringLiteral("flag")), QString());
    EXPECT_EQ(match->queryText(QStringLiteral("x")), QStringLiteral("é"));
    EXPECT_EQ(match->queryValue(QStringLiteral("missing")), std::nullopt);
    // The match points into the list it was made from, so that list has to outlive it. A plain
    // shell has no branches, hence the index -1.
    EXPECT_EQ(match->shell, &routes[4]);
    EXPECT_EQ(match->branchIndex, -1);
}

TEST(RouteMatching, StatefulShellPagesCarryTheirBranchIndex)
{
    const QList<RouteNode> routes = table();
    const auto match = platform::matchRoute(routes, QStringLiteral("/driver/rota"));
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->shell, &routes[2]);
    // The index counts the shell's own pages from 0, and /driver/rota is the second of them.
    EXPECT_EQ(match->branchIndex, 1);
    // Shares the /driver prefix with the shell's pages but is a top-level route, so it carries no
    // shell.
    const auto outside = platform::matchRoute(routes, QStringLiteral("/driver/shift/s1"));
    ASSERT_TRUE(outside.has_value());
    EXPECT_EQ(outside->shell, nullptr);
    EXPECT_FALSE(platform::matchRoute(routes, QStringLiteral("/driver/nowhere")).has_value());
}

TEST(RouteMatching, MalformedQueryValuesReadAsNoneOrFalse)
{
    struct Case
    {
        const char *location;
        std::optional<double> real;
        std::optional<qint64> integer;
        bool flag;
    };
    // A value must parse as a whole: 7.5 is not cut down to 7 but gives no integer. The flag is
    // true only for the exact text the caller names, here 1, so the text true reads as false.
    const Case cases[] = {
        {"/login?n=12.5&i=7&f=1", 12.5, 7, true},
        {"/login?n=abc&i=7.5&f=true", std::nullopt, std::nullopt, false},
        {"/login", std::nullopt, std::nullopt, false},
    };
    const QList<RouteNode> routes = table();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.location);
        const auto match = platform::matchRoute(routes, QString::fromUtf8(c.location));
        ASSERT_TRUE(match.has_value());
        EXPECT_EQ(match->queryReal(QStringLiteral("n")), c.real);
        EXPECT_EQ(match->queryInteger(QStringLiteral("i")), c.integer);
        EXPECT_EQ(match->queryFlag(QStringLiteral("f"), QStringLiteral("1")), c.flag);
    }
}

TEST(Router, RedirectsRunOnEveryLocationOfTheChain)
{
    // The router settles its first location while it is constructed: / leads to /login, that leads
    // to /driver, and there the redirect returns nothing.
    Router router(table(), [](const QString &location) -> std::optional<QString> {
        if (location == QStringLiteral("/"))
            return QStringLiteral("/login");
        if (location == QStringLiteral("/login"))
            return QStringLiteral("/driver");
        return std::nullopt;
    });
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/driver"));
    EXPECT_FALSE(router.current().notFound());
}

TEST(Router, LoopingOrOverlongRedirectChainsEndOnNotFound)
{
    // From / the chain runs /login, /driver, /login, and the repeated location makes it a loop.
    Router looping(table(), [](const QString &location) -> std::optional<QString> {
        return location == QStringLiteral("/login") ? QStringLiteral("/driver")
                                                    : QStringLiteral("/login");
    });
    EXPECT_TRUE(looping.current().notFound());

    int hops = 0;
    // Each hop is a new location, so no repeat ever shows up and only the limit can end the chain.
    // The redirect is called once more than the limit, since that extra call shows that the chain
    // has not settled.
    Router endless(table(), [&hops](const QString &) -> std::optional<QString> {
        return QStringLiteral("/hop/%1").arg(++hops);
    });
    EXPECT_TRUE(endless.current().notFound());
    EXPECT_EQ(hops, Router::defaultRedirectLimit + 1);
}

TEST(Router, UnmatchedLocationIsNotFoundButKeepsItsLocation)
{
    Router router(table());
    // The route /office/:section needs a second segment, so /office alone matches nothing.
    router.go(QStringLiteral("/office"));
    EXPECT_TRUE(router.current().notFound());
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/office"));
}

TEST(Router, PushPopAndGoShapeTheStack)
{
    Router router(table());
    QSignalSpy changed(&router, &Router::changed);
    router.go(QStringLiteral("/driver"));
    router.push(QStringLiteral("/driver/shift/s1"), QVariant(42));
    ASSERT_EQ(router.stack().size(), 2);
    EXPECT_EQ(router.current().match->extra.toInt(), 42);
    EXPECT_TRUE(router.pop());
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/driver"));
    // The last entry cannot be popped, so the router always has a current one.
    EXPECT_FALSE(router.pop());
    router.push(QStringLiteral("/login"));
    router.go(QStringLiteral("/driver/rota"));
    EXPECT_EQ(router.stack().size(), 1);
    // Two calls of go, two pushes and the one successful pop make five. The refused pop sends no
    // signal.
    EXPECT_EQ(changed.count(), 5);
}

TEST(Router, ReplacingTheTopEntriesLeavesThoseUnderThemAndClosesTheReplacedOnes)
{
    struct Case
    {
        const char *name;
        qsizetype count;
        QStringList after;
    };
    const Case cases[] = {
        {"two of three", 2, {"/driver", "/login"}},
        {"none counts as one", 0, {"/driver", "/driver/shift/a", "/login"}},
        {"more than the stack", 9, {"/login"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Router router(table());
        router.go(QStringLiteral("/driver"));
        router.push(QStringLiteral("/driver/shift/a"));
        router.push(QStringLiteral("/driver/shift/b"));
        QSignalSpy changed(&router, &Router::changed);
        QSignalSpy closed(&router, &Router::entryClosed);
        // The stack holds three entries at this point. A count of 2 closes both shift pages, 0 is
        // raised to 1 and closes only the top one, and 9 is cut to 3 and empties the stack before
        // /login goes on.
        router.replaceTop(c.count, QStringLiteral("/login"));
        QStringList after;
        for (const Router::Entry &entry : router.stack())
            after << entry.location;
        EXPECT_EQ(after, c.after);
        // One signal covers the whole replacement, however many entries it closes, while
        // entryClosed comes once for each.
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(closed.count(), std::clamp<qsizetype>(c.count, 1, 3));
    }
}

TEST(Router, APushForAResultCompletesWithTheValueItsEntryIsPoppedWith)
{
    Router router(table());
    router.go(QStringLiteral("/driver"));
    auto answer = router.pushForResult(QStringLiteral("/driver/shift/s1"), QVariant(7));
    // The entry is on the stack as soon as the call returns, before anyone awaits the answer.
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/driver/shift/s1"));
    EXPECT_EQ(router.current().match->extra.toInt(), 7);
    // An entry pushed over it closes first, and its value is not this one's.
    router.push(QStringLiteral("/login"));
    // This false belongs to the /login entry. Only the next pop closes the entry that is waited
    // for, and its true is the answer.
    EXPECT_TRUE(router.pop(QVariant(false)));
    EXPECT_TRUE(router.pop(QVariant(true)));
    EXPECT_EQ(testsupport::awaitTask(std::move(answer)), QVariant(true));
}

TEST(Router, APushForAResultLeftAnyOtherWayCompletesInvalid)
{
    struct Case
    {
        const char *name;
        std::function<void(Router &)> leave;
    };
    const Case cases[] = {
        {"plain pop", [](Router &router) { router.pop(); }},
        {"replaced", [](Router &router) { router.replace(QStringLiteral("/login")); }},
        {"stack reset", [](Router &router) { router.go(QStringLiteral("/driver/rota")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Router router(table());
        router.go(QStringLiteral("/driver"));
        auto answer = router.pushForResult(QStringLiteral("/driver/shift/s1"));
        c.leave(router);
        // An invalid variant tells the caller that no value was given, which differs from a valid
        // false.
        EXPECT_FALSE(testsupport::awaitTask(std::move(answer)).isValid());
    }
    // Destroying the router with a push still open must complete the task as well, or its caller
    // would wait forever. The unique_ptr lets the test choose that moment.
    auto router = std::make_unique<Router>(table());
    auto answer = router->pushForResult(QStringLiteral("/login"));
    router.reset();
    EXPECT_FALSE(testsupport::awaitTask(std::move(answer)).isValid());
}

TEST(Router, RefreshReRunsTheRedirectForTheCurrentLocationOnly)
{
    bool signedIn = false;
    Router router(table(), [&signedIn](const QString &location) -> std::optional<QString> {
        if (!signedIn && location != QStringLiteral("/login"))
            return QStringLiteral("/login");
        if (signedIn && location == QStringLiteral("/login"))
            return QStringLiteral("/driver");
        return std::nullopt;
    });
    QSignalSpy changed(&router, &Router::changed);
    // The router already moved from / to /login on construction. Signed out, the redirect leaves
    // /login alone, so the refresh changes nothing and sends no signal.
    router.refresh();
    EXPECT_EQ(changed.count(), 0);
    signedIn = true;
    router.refresh();
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/driver"));
    router.push(QStringLiteral("/driver/shift/s1"));
    signedIn = false;
    // A redirect during refresh resets the stack: both driver entries go and /login is left as the
    // only one.
    router.refresh();
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/login"));
    EXPECT_EQ(router.stack().size(), 1);
}

} // namespace router_test
