/*
 * Lists the office settings page and its notification settings and delivery pages, all built
 * through `page`. Geofence diagnostics has a route constant with the same officeSettings prefix,
 * but its entry is in depotRoutes.
 */
#include "app/ui/office_route_pages.h"

#include "app/app_routes.h"
#include "screens/office/settings/office_notification_delivery_screen.h"
#include "screens/office/settings/office_notification_settings_screen.h"
#include "screens/office/settings/office_settings_screen.h"

QList<OfficeRoute> OfficeRoutePages::settingsRoutes()
{
    namespace R = AppRoutes;
    return {
        {R::officeSettings, QStringLiteral("Settings"), &page<OfficeSettingsScreen>},
        {R::officeSettingsNotifications, QStringLiteral("Notification settings"),
         &page<OfficeNotificationSettingsScreen>},
        {R::officeSettingsNotificationsDelivery, QStringLiteral("Notification delivery"),
         &page<OfficeNotificationDeliveryScreen>},
    };
}
