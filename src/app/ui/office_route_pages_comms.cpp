/*
 * Provides the announcement pages and the page that sends a notification. The announcement screens
 * take the router from the match, which is why they are built by lambdas, while the send page
 * takes only a parent and uses page<>. Since the router arrives with each match, the table stores
 * none and can be built once and kept for the process.
 */
#include "app/ui/office_route_pages.h"

#include "app/app_routes.h"
#include "screens/office/announcements/office_announcement_categories_screen.h"
#include "screens/office/announcements/office_announcement_create_screen.h"
#include "screens/office/announcements/office_announcement_detail_screen.h"
#include "screens/office/announcements/office_announcements_dashboard_screen.h"
#include "screens/office/comms/office_send_notification_screen.h"

QList<OfficeRoute> OfficeRoutePages::commsRoutes()
{
    namespace R = AppRoutes;
    return {
        {R::officeSendNotification, QStringLiteral("Send notification"),
         &page<OfficeSendNotificationScreen>},
        {R::officeAnnouncements, QStringLiteral("Announcements"),
         [](const OfficeRouteMatch &match, QWidget *parent) -> QWidget * {
             // Going through page<> here would discard the match, and the router with it.
             return new OfficeAnnouncementsDashboardScreen(match.router, parent);
         }},
        {R::officeAnnouncementsCategories, QStringLiteral("Announcement categories"),
         [](const OfficeRouteMatch &match, QWidget *parent) -> QWidget * {
             return new OfficeAnnouncementCategoriesScreen(match.router, parent);
         }},
        {R::officeAnnouncementsCreate, QStringLiteral("Create announcement"),
         [](const OfficeRouteMatch &match, QWidget *parent) -> QWidget * {
             return new OfficeAnnouncementCreateScreen(match.router, parent);
         }},
        {R::officeAnnouncementPattern, QStringLiteral("Announcement detail"),
         [](const OfficeRouteMatch &match, QWidget *parent) -> QWidget * {
             // The only entry here that uses both the matched id and the router; the id comes
             // first and the parent last.
             return new OfficeAnnouncementDetailScreen(
                 match.parameters.value(QStringLiteral("announcementId")), match.router, parent);
         }},
    };
}
