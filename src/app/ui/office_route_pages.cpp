#include "app/ui/office_route_pages.h"

#include "screens/office/checks/office_check_detail_screen.h"
#include "screens/office/checks/office_checks_screens.h"
#include "screens/office/dashboard/office_dashboard_screen.h"
#include "screens/office/defects/office_defect_detail_screen.h"
#include "screens/office/defects/office_defects_screen.h"
#include "screens/office/office_scaffold.h"

QWidget *OfficeRoutePages::build(const OfficeRouteMatch &match, QWidget *parent)
{
    if (match.route->screen == QLatin1String("OfficeDashboardScreen")) {
        auto *dashboard = new OfficeDashboardScreen(parent);
        dashboard->setProperty("screen", match.route->screen);
        return dashboard;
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
