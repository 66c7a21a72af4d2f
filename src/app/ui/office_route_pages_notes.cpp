/*
 * Lists the office pages for driver notes. Overview pages use `page`, while the create, detail and
 * timeline pages have lambdas that take an id from the location: from the query for create, from
 * the path for the other two.
 */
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
    // Literal paths stand before the parameter patterns because the first fit wins: with "/x/:id"
    // ahead of "/x/new", the location "/x/new" would open the record page with the id "new".
    return {
        {R::officeDriverNotes, QStringLiteral("Driver notes"),
         &page<OfficeDriverNotesDashboardScreen>},
        {R::officeDriverNotesTypes, QStringLiteral("Note types"),
         &page<OfficeDriverNoteTypesScreen>},
        {R::officeDriverNotesCategories, QStringLiteral("Note categories"),
         &page<OfficeDriverNoteCategoriesScreen>},
        {R::officeDriverNotesCalendar, QStringLiteral("Follow-up calendar"),
         &page<OfficeDriverNoteCalendarScreen>},
        {R::officeDriverNotesCreate, QStringLiteral("Create driver note"),
         [](const OfficeRouteMatch &match, QWidget *parent) -> QWidget * {
             // The driver is optional here, so it comes from the query. An absent key gives
             // nullopt, while "?driverId=" gives an optional holding an empty string.
             const auto found = match.query.constFind(QStringLiteral("driverId"));
             return new OfficeDriverNoteCreateScreen(
                 found == match.query.constEnd() ? std::optional<QString>() : std::optional(*found),
                 parent);
         }},
        {R::officeDriverNotePattern, QStringLiteral("Note detail"),
         [](const OfficeRouteMatch &match, QWidget *parent) -> QWidget * {
             return new OfficeDriverNoteDetailScreen(
                 match.parameters.value(QStringLiteral("noteId")), parent);
         }},
        {R::officeDriverNotesDriverPattern, QStringLiteral("Driver notes timeline"),
         [](const OfficeRouteMatch &match, QWidget *parent) -> QWidget * {
             return new OfficeDriverNoteTimelineScreen(
                 match.parameters.value(QStringLiteral("driverId")), parent);
         }},
    };
}
