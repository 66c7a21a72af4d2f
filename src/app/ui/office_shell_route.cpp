#include "app/ui/office_shell_route.h"

#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <memory>

#include "app/office_primary_navigation.h"
#include "app/ui/office_route_pages.h"
#include "platform/routing/router.h"
#include "platform/ui/router_view.h"
#include "screens/office/office_app_shell.h"
#include "widgets/office_shell_scope.h"

namespace {

// The router may go away while the page is open: then the push completes with nothing.
QCoro::Task<QVariant> officeShellPushForResult(QPointer<platform::Router> router, QString location)
{
    if (!router)
        co_return QVariant();
    QVariant result = co_await router->pushForResult(std::move(location));
    co_return result;
}

// Office pages replace one another (go), so the router keeps no page under them: the shell
// remembers where each go came from, and Back returns there when there is nothing to pop.
// The oldest steps are forgotten past a long walk.
constexpr qsizetype kOfficeHistoryLength = 50;

void officeShellRemember(QStringList &history, const QString &leaving, const QString &next)
{
    if (leaving.isEmpty() || leaving == next)
        return;
    history.append(leaving);
    while (history.size() > kOfficeHistoryLength)
        history.removeFirst();
}

} // namespace

platform::RouteNode OfficeShellRoute::node()
{
    QList<platform::RouteNode> children;
    for (const OfficeRoute &route : OfficeRoutes::routes()) {
        children.append(platform::RouteNode::page(
            route.pattern,
            platform::ui::widgetPage(
                [&route](const platform::RouteMatch &match, platform::Router &router) {
                    OfficeRouteMatch office;
                    office.route = &route;
                    office.router = &router;
                    for (auto it = match.params.cbegin(); it != match.params.cend(); ++it)
                        office.parameters.insert(it.key(), it.value());
                    for (const auto &[key, value] : match.query)
                        office.query.insert(key, value);
                    return OfficeRoutePages::build(office);
                })));
    }
    // One walk for every frame of the shell: a page opened over another gets a frame of its
    // own, and the frame under it, shown again after the next replacing step, must still know
    // the steps taken meanwhile.
    auto history = std::make_shared<QStringList>();
    auto frame = platform::ui::shellFrame([history](platform::ui::ShellNavigator &navigator,
                                                    QWidget *body) {
        auto *shell = new OfficeAppShell;
        shell->setCurrentPath(QUrl(navigator.currentLocation()).path());
        shell->setPage(body);
        // Each step builds the location's page afresh inside the body, for the frame as it is.
        QObject::connect(&navigator, &platform::ui::ShellNavigator::currentChanged, shell,
                         [shell, navigator = &navigator] {
                             shell->setCurrentPath(QUrl(navigator->currentLocation()).path());
                             shell->showsNewPage();
                         });
        // Office navigation replaces the location on the one router.
        platform::Router *router = &navigator.router();
        OfficeNavigation::setGoHandler(
            [router = QPointer<platform::Router>(router), history](const QString &location) {
                if (!router)
                    return;
                officeShellRemember(*history, router->currentLocation(), location);
                router->go(location);
            });
        OfficeNavigation::setPushHandler(
            [router = QPointer<platform::Router>(router)](const QString &location) {
                if (router)
                    router->push(location);
            });
        OfficeNavigation::setPushForResultHandler(
            [router = QPointer<platform::Router>(router)](QString location) {
                return officeShellPushForResult(router, std::move(location));
            });
        OfficeNavigation::setPopHandler(
            [router = QPointer<platform::Router>(router)] { return router && router->pop(); });
        OfficeNavigation::setBackHandler([router = QPointer<platform::Router>(router), history] {
            if (!router || router->pop())
                return;
            router->go(history->isEmpty() ? QStringLiteral("/office") : history->takeLast());
        });
        // A page that shows no way back of its own (a record opened from a list, a sub-page of a
        // hub) is still left by Escape or Alt+Left for the page the user came from. The sidebar's
        // own destinations are where one starts, not a step to undo.
        platform::ui::setShellBack(shell, [router = QPointer<platform::Router>(router), history] {
            if (!router || history->isEmpty())
                return false;
            const QString path = QUrl(router->currentLocation()).path();
            for (const OfficePrimaryNavDestination &destination :
                 OfficePrimaryNavigation::desktopDestinations()) {
                if (destination.path == path)
                    return false;
            }
            router->go(history->takeLast());
            return true;
        });
        return shell;
    });
    return platform::RouteNode::shell(std::move(frame), std::move(children));
}
