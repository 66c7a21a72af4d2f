#include "app/ui/office_route_pages.h"

#include "app/app_routes.h"
#include "screens/office/notes/office_driver_note_categories_screen.h"
#include "screens/office/notes/office_driver_note_create_screen.h"
#include "screens/office/notes/office_driver_note_detail_screen.h"
#include "screens/office/notes/office_driver_note_timeline_screen.h"
#include "screens/office/notes/office_driver_notes_dashboard_screen.h"

QList<OfficeRoute> OfficeRoutePages::driverNotesRoutes()
{
    namespace R = AppRoutes;
    return {
        {R::officeDriverNotes, QStringLiteral("Driver notes dashboard"),
         &page<OfficeDriverNotesDashboardScreen>},
        {R::officeDriverNotesTypes, QStringLiteral("Driver note types"),
         &page<OfficeDriverNoteTypesScreen>},
        {R::officeDriverNotesCategories, QStringLiteral("Driver note categories"),
         &page<OfficeDriverNoteCategoriesScreen>},
        {R::officeDriverNotesCalendar, QStringLiteral("Driver note calendar"),
         &page<OfficeDriverNoteCalendarScreen>},
        {R::officeDriverNotesCreate, QStringLiteral("Driver note create"),
         [](const OfficeRouteMatch &match, QWidget *parent) -> QWidget * {
             const auto found = match.query.constFind(QStringLiteral("driverId"));
             return new OfficeDriverNoteCreateScreen(
                 found == match.query.constEnd() ? std::optional<QString>() : std::optional(*found),
                 parent);
         }},
        {R::officeDriverNotePattern, QStringLiteral("Driver note detail"),
         [](const OfficeRouteMatch &match, QWidget *parent) -> QWidget * {
             return new OfficeDriverNoteDetailScreen(
                 match.parameters.value(QStringLiteral("noteId")), parent);
         }},
        {R::officeDriverNotesDriverPattern, QStringLiteral("Driver note timeline"),
         [](const OfficeRouteMatch &match, QWidget *parent) -> QWidget * {
             return new OfficeDriverNoteTimelineScreen(
                 match.parameters.value(QStringLiteral("driverId")), parent);
         }},
    };
}
