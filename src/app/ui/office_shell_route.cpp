#include "app/ui/office_shell_route.h"

#include <QPointer>
#include <QUrl>

#include "app/ui/office_route_pages.h"
#include "platform/routing/router.h"
#include "platform/ui/router_view.h"
#include "screens/office/office_app_shell.h"
#include "widgets/office_shell_scope.h"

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
    auto frame
        = platform::ui::shellFrame([](platform::ui::ShellNavigator &navigator, QWidget *body) {
              auto *shell = new OfficeAppShell;
              shell->setCurrentPath(QUrl(navigator.currentLocation()).path());
              shell->setPage(body);
              QObject::connect(&navigator, &platform::ui::ShellNavigator::currentChanged, shell,
                               [shell, navigator = &navigator] {
                                   shell->setCurrentPath(QUrl(navigator->currentLocation()).path());
                               });
              // Office navigation replaces the location on the one router.
              platform::Router *router = &navigator.router();
              OfficeNavigation::setGoHandler(
                  [router = QPointer<platform::Router>(router)](const QString &location) {
                      if (router)
                          router->go(location);
                  });
              return shell;
          });
    return platform::RouteNode::shell(std::move(frame), std::move(children));
}
