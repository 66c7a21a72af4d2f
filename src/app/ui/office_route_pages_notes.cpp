#include "app/ui/office_route_pages.h"

#include "screens/office/notes/office_driver_note_categories_screen.h"
#include "screens/office/notes/office_driver_note_create_screen.h"
#include "screens/office/notes/office_driver_note_detail_screen.h"
#include "screens/office/notes/office_driver_note_timeline_screen.h"
#include "screens/office/notes/office_driver_notes_dashboard_screen.h"

QWidget *OfficeRoutePages::buildDriverNotesPage(const OfficeRouteMatch &match, QWidget *parent)
{
    const QString &screen = match.route->screen;
    if (screen == QLatin1String("OfficeDriverNotesDashboardScreen"))
        return new OfficeDriverNotesDashboardScreen(parent);
    if (screen == QLatin1String("OfficeDriverNoteCreateScreen")) {
        const auto found = match.query.constFind(QStringLiteral("driverId"));
        return new OfficeDriverNoteCreateScreen(
            found == match.query.constEnd() ? std::optional<QString>() : std::optional(*found),
            parent);
    }
    if (screen == QLatin1String("OfficeDriverNoteDetailScreen"))
        return new OfficeDriverNoteDetailScreen(match.parameters.value(QStringLiteral("noteId")),
                                                parent);
    if (screen == QLatin1String("OfficeDriverNoteTimelineScreen"))
        return new OfficeDriverNoteTimelineScreen(
            match.parameters.value(QStringLiteral("driverId")), parent);
    if (screen == QLatin1String("OfficeDriverNoteCalendarScreen"))
        return new OfficeDriverNoteCalendarScreen(parent);
    if (screen == QLatin1String("OfficeDriverNoteCategoriesScreen"))
        return new OfficeDriverNoteCategoriesScreen(parent);
    if (screen == QLatin1String("OfficeDriverNoteTypesScreen"))
        return new OfficeDriverNoteTypesScreen(parent);
    return nullptr;
}
