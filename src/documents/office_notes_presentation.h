#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <utility>

#include "documents/driver_note.h"
#include "platform/time/date_time.h"
#include "workplace/app_user.h"

// The status actions of a note's page.
enum class OfficeNoteAction { complete, archive, restore };

// What a KPI tile of the notes dashboard does when clicked.
enum class OfficeNotesTileAction {
    filterOpen,
    filterCompleted,
    filterArchived,
    openCalendar,
    none
};

struct OfficeNotesTile
{
    QString label;
    int count = 0;
    OfficeNotesTileAction action = OfficeNotesTileAction::none;
};

// One chip of the dashboard's "By category": its label, the category it stands for (none when
// no loaded category has its name) and whether that category is the filter.
struct OfficeNotesCategoryChip
{
    QString label;
    std::optional<QString> categoryId;
    bool selected = false;
};

// The follow-up calendar's groups, in the order shown.
enum class OfficeNotesCalendarGroup { overdue, today, upcoming };

// The office's rules and texts for driver notes. Dates are the calendar day of their ISO-8601
// text as received (an instant with a zone: its UTC date); "today" is the anchor's UTC date.
namespace OfficeNotesPresentation {

QString statusLabel(DriverNoteStatus status);
// ARGB.
quint32 statusColour(DriverNoteStatus status);
QString priorityLabel(DriverNotePriority priority);
// In declaration order.
QList<DriverNotePriority> priorities();

// "#rrggbb" (either case) as opaque ARGB; none for any other text.
std::optional<quint32> colourFromHex(const QString &text);

// "Mark completed" unless completed, "Archive" unless archived, "Restore" only when archived.
QList<OfficeNoteAction> actionsFor(DriverNoteStatus status);
QString actionLabel(OfficeNoteAction action);

QString driverLabel(const std::optional<QString> &name, const QString &driverId);
QString typeLabel(const std::optional<QString> &typeName);
// "Category: x · Type: y", or "Type: y" without a category.
QString classification(const DriverNote &note);
// The category and " · " when there is one, the type, " · " and the status.
QString timelineSubtitle(const DriverNote &note);
QString calendarClassification(const DriverNoteFollowUpEntry &entry);

// YYYY-MM-DD of the value as it carries it.
QString dateText(const platform::DateTime &value);
// The meeting date, then a blank and the meeting time when there is one; none without a date.
std::optional<QString> meetingText(const DriverNote &note);
// The follow-up date when the note requires follow-up and has one.
std::optional<QString> followUpText(const DriverNote &note);
// The label and value rows of the facts card, in order.
QList<std::pair<QString, QString>> facts(const DriverNote &note);
// One row per score present: "Attendance" … "Overall", each as "n/5".
QList<std::pair<QString, QString>> scoreRows(const DriverReviewScores &scores);
QString historyActor(const DriverNoteHistoryEntry &entry);
// The moment as ISO-8601 in UTC, milliseconds (microseconds when it has them) and "Z".
QString historyWhen(const platform::DateTime &occurredAt);

// The dashboard's eight tiles.
QList<OfficeNotesTile> tiles(const DriverNotesDashboardSummary &summary);
QList<OfficeNotesCategoryChip> categoryChips(const DriverNotesDashboardSummary &summary,
                                             const QList<DriverNoteCategory> &categories,
                                             const std::optional<QString> &selected);
// The search field's text trimmed, none when that leaves nothing.
std::optional<QString> searchTerm(const QString &text);

// The timeline's groups by the creation day, in the order their first notes come.
QList<std::pair<QString, QList<DriverNote>>> timelineGroups(const QList<DriverNote> &notes);
QString timelineTitle(const QList<DriverNote> &notes);

// The calendar's window: 30 days before the anchor to 90 days after it.
std::pair<platform::DateTime, platform::DateTime> calendarWindow(const platform::DateTime &anchor);
OfficeNotesCalendarGroup calendarGroup(const DriverNoteFollowUpEntry &entry,
                                       const platform::DateTime &anchor);
QString calendarGroupTitle(OfficeNotesCalendarGroup group);
// Non-empty groups in order, entries in the order received.
QList<std::pair<OfficeNotesCalendarGroup, QList<DriverNoteFollowUpEntry>>>
calendarGroups(const QList<DriverNoteFollowUpEntry> &entries, const platform::DateTime &anchor);
// The Material icon of an entry's kind.
QString entryIcon(const QString &eventKind);

// The create form's category suggestions: all when the text is blank, else those whose name
// contains it, ignoring case.
QList<DriverNoteCategory> categorySuggestions(const QList<DriverNoteCategory> &categories,
                                              const QString &text);
// The selected category after the text was edited: kept while the text names a loaded category
// exactly, else cleared.
std::optional<QString> categoryAfterEdit(const std::optional<QString> &selected,
                                         const QString &text,
                                         const QList<DriverNoteCategory> &categories);

// One driver the create form offers: the id it records under the name it shows.
struct OfficeNoteDriverChoice
{
    QString id;
    QString label;

    bool operator==(const OfficeNoteDriverChoice &) const = default;
};
// The create form's drivers: the workplace's active drivers by display name (character codes
// compared). A driver the form was opened for who is not among them comes first, under their
// name when the workplace still lists them, else under their id.
QList<OfficeNoteDriverChoice> driverChoices(const QList<AppUser> &users,
                                            const QString &initialDriverId);

} // namespace OfficeNotesPresentation
