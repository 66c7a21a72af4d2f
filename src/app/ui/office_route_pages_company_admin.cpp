#include "app/ui/office_route_pages.h"

#include "screens/office/checklists/office_checklist_template_editor_screen.h"
#include "screens/office/checklists/office_checklist_templates_screen.h"
#include "screens/office/compliance/office_compliance_dashboard_settings_screen.h"
#include "screens/office/devices/office_devices_screen.h"

QWidget *OfficeRoutePages::buildCompanyAdminPage(const OfficeRouteMatch &match, QWidget *parent)
{
    const QString &screen = match.route->screen;
    if (screen == QLatin1String("OfficeChecklistTemplatesScreen"))
        return new OfficeChecklistTemplatesScreen(parent);
    if (screen == QLatin1String("OfficeChecklistTemplateEditorScreen"))
        return new OfficeChecklistTemplateEditorScreen(
            match.parameters.value(QStringLiteral("templateId")), parent);
    if (screen == QLatin1String("OfficeComplianceDashboardSettingsScreen"))
        return new OfficeComplianceDashboardSettingsScreen(parent);
    if (screen == QLatin1String("OfficeDevicesScreen"))
        return new OfficeDevicesScreen(parent);
    return nullptr;
}
