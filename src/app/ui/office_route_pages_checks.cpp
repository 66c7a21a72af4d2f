/*
 * Covers the checks hub, the lists of submitted checks, the defects and the two detail pages. The
 * three check lists are one screen class, told apart by the SubmittedCheckKind that each lambda
 * passes, and the detail pages read an id from the match. The hub and the defect list need
 * neither, so they go through page<>.
 */
#include "app/ui/office_route_pages.h"

#include "app/app_routes.h"
#include "screens/office/checks/office_check_detail_screen.h"
#include "screens/office/checks/office_checks_screens.h"
#include "screens/office/defects/office_defect_detail_screen.h"
#include "screens/office/defects/office_defects_screen.h"

QList<OfficeRoute> OfficeRoutePages::checksRoutes()
{
    namespace R = AppRoutes;
    return {
        {R::officeChecks, QStringLiteral("Checks hub"), &page<OfficeChecksHubScreen>},
        {R::officeChecksPlimsorra, QStringLiteral("Plimsorras"),
         [](const OfficeRouteMatch &, QWidget *parent) -> QWidget * {
             // The kind is fixed per route in the lambda, because page<> can pass only a parent.
             return new OfficeChecksScreen(SubmittedCheckKind::plimsorra, parent);
         }},
        {R::officeChecksFuel, QStringLiteral("Fuel checks"),
         [](const OfficeRouteMatch &, QWidget *parent) -> QWidget * {
             return new OfficeChecksScreen(SubmittedCheckKind::fuel, parent);
         }},
        {R::officeChecksTread, QStringLiteral("Tread depth checks"),
         [](const OfficeRouteMatch &, QWidget *parent) -> QWidget * {
             return new OfficeChecksScreen(SubmittedCheckKind::tread, parent);
         }},
        {R::officeCheckPattern, QStringLiteral("Check detail"),
         [](const OfficeRouteMatch &match, QWidget *parent) -> QWidget * {
             // The lookup goes by name, so "checkId" must agree with the parameter in
             // officeCheckPattern.
             return new OfficeCheckDetailScreen(match.parameters.value(QStringLiteral("checkId")),
                                                parent);
         }},
        {R::officeDefects, QStringLiteral("Defects"), &page<OfficeDefectsScreen>},
        {R::officeDefectPattern, QStringLiteral("Defect detail"),
         [](const OfficeRouteMatch &match, QWidget *parent) -> QWidget * {
             // The defect pattern has its own parameter name, "defectId", so the two detail
             // entries are not interchangeable.
             return new OfficeDefectDetailScreen(match.parameters.value(QStringLiteral("defectId")),
                                                 parent);
         }},
    };
}
