#include "app/ui/office_route_pages.h"

#include "screens/office/alerts/office_alerts_screen.h"
#include "screens/office/announcements/office_announcement_categories_screen.h"
#include "screens/office/announcements/office_announcement_create_screen.h"
#include "screens/office/announcements/office_announcement_detail_screen.h"
#include "screens/office/announcements/office_announcements_dashboard_screen.h"
#include "screens/office/checks/office_check_detail_screen.h"
#include "screens/office/checks/office_checks_screens.h"
#include "screens/office/comms/office_send_notification_screen.h"
#include "screens/office/dashboard/office_dashboard_screen.h"
#include "screens/office/defects/office_defect_detail_screen.h"
#include "screens/office/defects/office_defects_screen.h"
#include "screens/office/fleet/office_fleet_hub_screen.h"
#include "screens/office/live/office_live_ops_screen.h"
#include "screens/office/maintenance/office_maintenance_dashboard_screen.h"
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
    if (match.route->screen == QLatin1String("OfficeFleetHubScreen")) {
        auto *fleet = new OfficeFleetHubScreen(parent);
        fleet->setProperty("screen", match.route->screen);
        return fleet;
    }
    if (match.route->screen == QLatin1String("OfficeMaintenanceDashboardScreen")) {
        auto *maintenance = new OfficeMaintenanceDashboardScreen(parent);
        maintenance->setProperty("screen", match.route->screen);
        return maintenance;
    }
    if (QWidget *page = OfficeRoutePages::buildAnnouncementPage(match, parent)) {
        page->setProperty("screen", match.route->screen);
        return page;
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
    if (match.route->screen == QLatin1String("OfficeChecksHubScreen")) {
        auto *hub = new OfficeChecksHubScreen(parent);
        hub->setProperty("screen", match.route->screen);
        return hub;
    }
    if (match.route->screen == QLatin1String("OfficeChecksScreen")) {
        SubmittedCheckKind kind = SubmittedCheckKind::plimsorra;
        if (match.route->pattern.endsWith(QLatin1String("/fuel")))
            kind = SubmittedCheckKind::fuel;
        else if (match.route->pattern.endsWith(QLatin1String("/tread")))
            kind = SubmittedCheckKind::tread;
        auto *checks = new OfficeChecksScreen(kind, parent);
        checks->setProperty("screen", match.route->screen);
        return checks;
    }
    if (match.route->screen == QLatin1String("OfficeCheckDetailScreen")) {
        auto *check = new OfficeCheckDetailScreen(match.parameters.value(QStringLiteral("checkId")),
                                                  parent);
        check->setProperty("screen", match.route->screen);
        return check;
    }
    if (match.route->screen == QLatin1String("OfficeDefectsScreen")) {
        auto *defects = new OfficeDefectsScreen(parent);
        defects->setProperty("screen", match.route->screen);
        return defects;
    }
    if (match.route->screen == QLatin1String("OfficeDefectDetailScreen")) {
        auto *defect = new OfficeDefectDetailScreen(
            match.parameters.value(QStringLiteral("defectId")), parent);
        defect->setProperty("screen", match.route->screen);
        return defect;
    }
    if (match.route->screen == QLatin1String("OfficeAlertsScreen")) {
        auto *alerts = new OfficeAlertsScreen(parent);
        alerts->setProperty("screen", match.route->screen);
        return alerts;
    }
    if (match.route->screen == QLatin1String("OfficeLiveOpsScreen")) {
        auto *live = new OfficeLiveOpsScreen(parent);
        live->setProperty("screen", match.route->screen);
        return live;
    }
    // Each area builds its own routes in its own file.
    using AreaPages = QWidget *(*)(const OfficeRouteMatch &, QWidget *);
    // One area a line, so that areas added side by side merge cleanly.
    // clang-format off
    static constexpr AreaPages kAreaPages[] = {
        &OfficeRoutePages::buildFleetPage,
        &OfficeRoutePages::buildMaintenanceAdminPage,
        &OfficeRoutePages::buildIncidentPage,
        &OfficeRoutePages::buildVehicleDocumentPage,
        &OfficeRoutePages::buildRotaPage,
        &OfficeRoutePages::buildDepotPage,
        &OfficeRoutePages::buildCalendarPage,
        &OfficeRoutePages::buildReportPage,
        &OfficeRoutePages::buildCompanyAdminPage,
        &OfficeRoutePages::buildDriversPage,
        &OfficeRoutePages::buildSettingsPage,
        &OfficeRoutePages::buildCompliancePage,
        &OfficeRoutePages::buildAvailabilityPage,
        &OfficeRoutePages::buildDriverNotesPage,
    };
    // clang-format on
    for (AreaPages areaPages : kAreaPages) {
        if (QWidget *page = areaPages(match, parent)) {
            page->setProperty("screen", match.route->screen);
            return page;
        }
    }
    OfficeScaffold::Options options;
    options.title = OfficeRoutes::titleOf(match.route->screen);
    auto *page = new OfficeScaffold(std::move(options), parent);
    page->setProperty("screen", match.route->screen);
    return page;
}

QWidget *OfficeRoutePages::buildAnnouncementPage(const OfficeRouteMatch &match, QWidget *parent)
{
    const QString &screen = match.route->screen;
    if (screen == QLatin1String("OfficeAnnouncementsDashboardScreen"))
        return new OfficeAnnouncementsDashboardScreen(match.router, parent);
    if (screen == QLatin1String("OfficeAnnouncementCreateScreen"))
        return new OfficeAnnouncementCreateScreen(match.router, parent);
    if (screen == QLatin1String("OfficeAnnouncementDetailScreen"))
        return new OfficeAnnouncementDetailScreen(
            match.parameters.value(QStringLiteral("announcementId")), match.router, parent);
    if (screen == QLatin1String("OfficeAnnouncementCategoriesScreen"))
        return new OfficeAnnouncementCategoriesScreen(match.router, parent);
    return nullptr;
}

QWidget *OfficeRoutePages::buildFor(const QString &location, QWidget *parent)
{
    const std::optional<OfficeRouteMatch> match = OfficeRoutes::match(location);
    return match ? build(*match, parent) : nullptr;
}
