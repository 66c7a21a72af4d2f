#include "app/ui/office_route_pages.h"

#include "screens/office/comms/office_send_notification_screen.h"
#include "screens/office/dashboard/office_dashboard_screen.h"
#include "screens/office/office_scaffold.h"
#include "screens/office/settings/office_notification_delivery_screen.h"
#include "screens/office/settings/office_notification_settings_screen.h"

QWidget *OfficeRoutePages::build(const OfficeRouteMatch &match, QWidget *parent)
{
    if (match.route->screen == QLatin1String("OfficeDashboardScreen")) {
        auto *dashboard = new OfficeDashboardScreen(parent);
        dashboard->setProperty("screen", match.route->screen);
        return dashboard;
    }
    QWidget *notificationPage = nullptr;
    if (match.route->screen == QLatin1String("OfficeNotificationSettingsScreen"))
        notificationPage = new OfficeNotificationSettingsScreen(parent);
    else if (match.route->screen == QLatin1String("OfficeNotificationDeliveryScreen"))
        notificationPage = new OfficeNotificationDeliveryScreen(parent);
    else if (match.route->screen == QLatin1String("OfficeSendNotificationScreen"))
        notificationPage = new OfficeSendNotificationScreen(parent);
    if (notificationPage) {
        notificationPage->setProperty("screen", match.route->screen);
        return notificationPage;
    }
    OfficeScaffold::Options options;
    options.title = OfficeRoutes::titleOf(match.route->screen);
    auto *page = new OfficeScaffold(std::move(options), parent);
    page->setProperty("screen", match.route->screen);
    return page;
}

QWidget *OfficeRoutePages::buildFor(const QString &location, QWidget *parent)
{
    const std::optional<OfficeRouteMatch> match = OfficeRoutes::match(location);
    return match ? build(*match, parent) : nullptr;
}
