/*
 * Groups the entries for devices, checklist templates and compliance settings. Three screens need
 * only a parent and use page<>; the template editor is built by a lambda, because it has to know
 * which template was opened.
 */
#include "app/ui/office_route_pages.h"

#include "app/app_routes.h"
#include "screens/office/checklists/office_checklist_template_editor_screen.h"
#include "screens/office/checklists/office_checklist_templates_screen.h"
#include "screens/office/compliance/office_compliance_dashboard_settings_screen.h"
#include "screens/office/devices/office_devices_screen.h"

QList<OfficeRoute> OfficeRoutePages::companyAdminRoutes()
{
    namespace R = AppRoutes;
    return {
        {R::officeDevices, QStringLiteral("Devices"), &page<OfficeDevicesScreen>},
        {R::officeChecklistTemplates, QStringLiteral("Checklist templates"),
         &page<OfficeChecklistTemplatesScreen>},
        {R::officeChecklistTemplatesPattern, QStringLiteral("Checklist template"),
         [](const OfficeRouteMatch &match, QWidget *parent) -> QWidget * {
             // The id is read from the match on each build, so one entry serves every template;
             // "templateId" must be the name used in the route pattern.
             return new OfficeChecklistTemplateEditorScreen(
                 match.parameters.value(QStringLiteral("templateId")), parent);
         }},
        {R::officeComplianceSettings, QStringLiteral("Compliance settings"),
         &page<OfficeComplianceDashboardSettingsScreen>},
    };
}
