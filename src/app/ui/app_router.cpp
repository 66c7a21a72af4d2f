#include "app/ui/app_router.h"

#include <QWidget>

#include "app/app_routes.h"
#include "app/app_session.h"
#include "app/auth_route_resolver.h"
#include "app/ui/office_shell_route.h"
#include "app/ui/plain_page.h"
#include "devices/device_profile.h"
#include "platform/ui/router_view.h"
#include "screens/auth/login_screen.h"
#include "screens/device/device_mode_setup_screen.h"

using platform::RouteNode;

namespace {

RouteNode plain(const QString &path, const char *title)
{
    return RouteNode::page(path, plainPage(QString::fromUtf8(title)));
}

} // namespace

QList<RouteNode> appRouteTable()
{
    namespace R = AppRoutes;
    auto empty = platform::ui::widgetPage(
        [](const platform::RouteMatch &, platform::Router &) { return new QWidget; });
    auto login = platform::ui::widgetPage(
        [](const platform::RouteMatch &match, platform::Router &router) -> QWidget * {
            return new LoginScreen(router, match.queryValue(QStringLiteral("message")));
        });
    auto deviceSetup = platform::ui::widgetPage(
        [](const platform::RouteMatch &, platform::Router &router) -> QWidget * {
            return new DeviceModeSetupScreen(router);
        });
    return {
        RouteNode::page(R::root, empty),
        RouteNode::page(R::deviceSetup, deviceSetup),
        plain(R::sharedDeviceRegister, "Register shared device"),
        plain(R::sharedDriverSelect, "Select driver"),
        plain(R::authSharedDriverPattern, "Driver sign in"),
        RouteNode::page(R::login, login),
        plain(R::workplace, "Choose workplace"),
        RouteNode::statefulShell(nullptr,
                                 {plain(R::driver, "Home"), plain(R::driverVehicle, "Vehicle"),
                                  plain(R::driverRota, "Rota"), plain(R::driverTasks, "Tasks"),
                                  plain(R::driverProfile, "Profile")}),
        plain(R::driverProfileSettings, "Settings"),
        plain(R::driverHours, "Hours"),
        plain(R::driverWorkAvailability, "Work availability"),
        plain(R::driverHistory, "History"),
        plain(R::driverDocuments, "Documents"),
        plain(R::driverVehicleStatus, "Vehicle status"),
        plain(R::driverMileage, "Mileage"),
        plain(R::driverWalkaroundTread, "Tyre tread"),
        plain(R::driverChecklist, "Checklist"),
        plain(R::driverCheckComplete, "Check complete"),
        plain(R::driverShiftPattern, "Shift"),
        plain(R::driverSelectVehicle, "Select vehicle"),
        plain(R::driverReportDefect, "Report defect"),
        plain(R::driverPortReadings, "Readings"),
        plain(R::driverRecordReadings, "Record readings"),
        plain(R::driverPortTread, "Tread"),
        plain(R::driverRecordTread, "Record tread"),
        plain(R::driverCheckPattern, "Check"),
        plain(R::driverHistoryVehiclePattern, "Vehicle history"),
        plain(R::driverDocumentPattern, "Document"),
        plain(R::driverJobPattern, "Job"),
        OfficeShellRoute::node(),
    };
}

std::unique_ptr<platform::Router> createAppRouter()
{
    auto router = std::make_unique<platform::Router>(appRouteTable(), [](const QString &location) {
        return resolveAppRedirect(DeviceProfile::instance(), AppSession::instance(), location);
    });
    platform::Router *raw = router.get();
    QObject::connect(&AppSession::instance(), &AppSession::changed, raw,
                     &platform::Router::refresh);
    QObject::connect(&DeviceProfile::instance(), &DeviceProfile::changed, raw,
                     &platform::Router::refresh);
    return router;
}
