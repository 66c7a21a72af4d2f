#include "app/ui/office_shell_route.h"

#include <QPointer>
#include <QUrl>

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
              OfficeNavigation::setPushHandler(
                  [router = QPointer<platform::Router>(router)](const QString &location) {
                      if (router)
                          router->push(location);
                  });
              OfficeNavigation::setPushForResultHandler(
                  [router = QPointer<platform::Router>(router)](QString location) {
                      return officeShellPushForResult(router, std::move(location));
                  });
              OfficeNavigation::setPopHandler([router = QPointer<platform::Router>(router)] {
                  return router && router->pop();
              });
              OfficeNavigation::setBackHandler([router = QPointer<platform::Router>(router)] {
                  if (router && !router->pop())
                      router->go(QStringLiteral("/office"));
              });
              return shell;
          });
    return platform::RouteNode::shell(std::move(frame), std::move(children));
}
