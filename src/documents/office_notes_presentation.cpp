/*
 * Turns driver notes, their follow-up entries and the dashboard summary into the texts, colours,
 * rows, tiles and groups that are shown for them. The results depend on the arguments alone:
 * nothing is loaded or stored here, and the current moment comes in as an anchor. Small label
 * helpers are the base, and facts, the classification lines and the timeline subtitle are built
 * from them, so a changed wording shows up in each of those places. A missing optional value
 * either gets a fallback text or leaves its part out. Further functions group notes by day and
 * follow-up entries by nearness to the anchor, and work out the choices for picking a category or
 * driver.
 */
#include "documents/office_notes_presentation.h"

#include <QRegularExpression>
#include <algorithm>

namespace OfficeNotesPresentation {

namespace {

// Doesn't clamp: 4 gives "4/5", and 7 would give "7/5".
QString officeNotesScore(int value)
{
    return QString::number(value) + QStringLiteral("/5");
}

} // namespace

// The switch has no default, so a compiler that checks enum switches can point out a newly added
// status. The return after it covers only a value outside the enum's names.
QString statusLabel(DriverNoteStatus status)
{
    switch (status) {
    case DriverNoteStatus::open:
        return QStringLiteral("Open");
    case DriverNoteStatus::inProgress:
        return QStringLiteral("In progress");
    case DriverNoteStatus::completed:
        return QStringLiteral("Completed");
    case DriverNoteStatus::archived:
        return QStringLiteral("Archived");
    case DriverNoteStatus::cancelled:
        return QStringLiteral("Cancelled");
    }
    return QStringLiteral("Open");
}

// Colours are 0xAARRGGBB with full alpha, the same layout colourFromHex returns.
quint32 statusColour(DriverNoteStatus status)
{
    switch (status) {
    case DriverNoteStatus::open:
        return 0xFF1E88C7;
    case DriverNoteStatus::inProgress:
        return 0xFFF59E0B;
    case DriverNoteStatus::completed:
        return 0xFF16A34A;
    case DriverNoteStatus::archived:
        return 0xFF9CA3AF;
    case DriverNoteStatus::cancelled:
        return 0xFF6B7280;
    }
    return 0xFF1E88C7;
}

QString priorityLabel(DriverNotePriority priority)
{
    switch (priority) {
    case DriverNotePriority::low:
        return QStringLiteral("Low");
    case DriverNotePriority::normal:
        return QStringLiteral("Normal");
    case DriverNotePriority::high:
        return QStringLiteral("High");
    case DriverNotePriority::urgent:
        return QStringLiteral("Urgent");
    }
    return QStringLiteral("Normal");
}

QList<DriverNotePriority> priorities()
{
    return {DriverNotePriority::low, DriverNotePriority::normal, DriverNotePriority::high,
            DriverNotePriority::urgent};
}

// Takes "#" and six hex digits in either case; a short form such as "#FFF" or a missing "#" gives
// none.
std::optional<quint32> colourFromHex(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^#([0-9A-Fa-f]{6})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern has already ensured six hex digits, so toUInt needs no success check. The top
    // byte makes the colour opaque: "#16A34A" becomes 0xFF16A34A.
    return 0xFF000000u | match.captured(1).toUInt(nullptr, 16);
}

// Completed notes offer only archive, archived ones offer complete and restore, and the other
// statuses, cancelled included, offer complete and archive.
QList<OfficeNoteAction> actionsFor(DriverNoteStatus status)
{
    QList<OfficeNoteAction> actions;
    if (status != DriverNoteStatus::completed)
        actions.append(OfficeNoteAction::complete);
    if (status != DriverNoteStatus::archived)
        actions.append(OfficeNoteAction::archive);
    else
        actions.append(OfficeNoteAction::restore);
    return actions;
}

QString actionLabel(OfficeNoteAction action)
{
    switch (action) {
    case OfficeNoteAction::complete:
        return QStringLiteral("Mark completed");
    case OfficeNoteAction::archive:
        return QStringLiteral("Archive");
    case OfficeNoteAction::restore:
        return QStringLiteral("Restore");
    }
    return {};
}

// Only an absent name falls back to the id; a name that is present but empty is shown as it is.
QString driverLabel(const std::optional<QString> &name, const QString &driverId)
{
    return name ? *name : driverId;
}

QString typeLabel(const std::optional<QString> &typeName)
{
    return typeName ? *typeName : QStringLiteral("Note");
}

// With a category this reads "Category: Conduct · Type: Warning"; without one, only the type part
// remains, with no separator.
QString classification(const DriverNote &note)
{
    const QString type = QStringLiteral("Type: ") + typeLabel(note.typeName);
    if (!note.categoryName)
        return type;
    return QStringLiteral("Category: ") + *note.categoryName + QStringLiteral(" · ") + type;
}

QString timelineSubtitle(const DriverNote &note)
{
    QString text;
    if (note.categoryName)
        text = *note.categoryName + QStringLiteral(" · ");
    return text + typeLabel(note.typeName) + QStringLiteral(" · ") + statusLabel(note.status);
}

QString calendarClassification(const DriverNoteFollowUpEntry &entry)
{
    QString text;
    if (entry.categoryName)
        text = *entry.categoryName + QStringLiteral(" · ");
    return text + entry.noteTypeName;
}

// Uses the date the value itself carries, with no zone conversion here. timelineGroups uses this
// text as its key, so a change of format must still give one distinct text per day.
QString dateText(const platform::DateTime &value)
{
    return platform::time::dateKey(value.date());
}

// The date decides: a time without a date gives none, and a date without a time stands alone.
std::optional<QString> meetingText(const DriverNote &note)
{
    if (!note.meetingDate)
        return std::nullopt;
    QString text = dateText(*note.meetingDate);
    if (note.meetingTime)
        text += QLatin1Char(' ') + *note.meetingTime;
    return text;
}

// Both the flag and the date are needed, so a date left on a note that no longer requires
// follow-up isn't shown.
std::optional<QString> followUpText(const DriverNote &note)
{
    if (!note.requiresFollowUp || !note.followUpDate)
        return std::nullopt;
    return dateText(*note.followUpDate);
}

// Row order is the display order. Category, follow-up and meeting rows are left out when they have
// no value, so callers can't rely on a row's index beyond the first three.
QList<std::pair<QString, QString>> facts(const DriverNote &note)
{
    QList<std::pair<QString, QString>> rows{
        {QStringLiteral("Driver"), driverLabel(note.driverName, note.driverId)},
        {QStringLiteral("Priority"), priorityLabel(note.priority)},
        {QStringLiteral("Status"), statusLabel(note.status)},
    };
    if (note.categoryName)
        rows.append({QStringLiteral("Category"), *note.categoryName});
    rows.append({QStringLiteral("Type"), typeLabel(note.typeName)});
    if (const std::optional<QString> followUp = followUpText(note))
        rows.append({QStringLiteral("Follow-up"), *followUp});
    if (const std::optional<QString> meeting = meetingText(note))
        rows.append({QStringLiteral("Meeting"), *meeting});
    return rows;
}

QList<std::pair<QString, QString>> scoreRows(const DriverReviewScores &scores)
{
    QList<std::pair<QString, QString>> rows;
    // The braced list compiles only while its pairs share one type, so a score added here must
    // have the same optional type as the others.
    for (const auto &[label, value] :
         {std::pair{QStringLiteral("Attendance"), scores.attendance},
          std::pair{QStringLiteral("Timekeeping"), scores.timekeeping},
          std::pair{QStringLiteral("Conduct"), scores.conduct},
          std::pair{QStringLiteral("Customer service"), scores.customerService},
          std::pair{QStringLiteral("Vehicle care"), scores.vehicleCare},
          std::pair{QStringLiteral("Overall"), scores.overallRating}}) {
        // Tests whether a score is present, not its size: a stored 0 still gets a row, "0/5".
        if (value)
            rows.append({label, officeNotesScore(*value)});
    }
    return rows;
}

// Falls back from the actor's name to the id, and to "System" when the entry has neither.
QString historyActor(const DriverNoteHistoryEntry &entry)
{
    if (entry.actorName)
        return *entry.actorName;
    if (entry.actorId)
        return *entry.actorId;
    return QStringLiteral("System");
}

QString historyWhen(const platform::DateTime &occurredAt)
{
    return occurredAt.toUtcIsoString();
}

// The first tile adds up two statuses: 3 open and 2 in progress show as 5. Tiles with the none
// action only show their number.
QList<OfficeNotesTile> tiles(const DriverNotesDashboardSummary &summary)
{
    using Action = OfficeNotesTileAction;
    return {
        {QStringLiteral("Open"), summary.open + summary.inProgress, Action::filterOpen},
        {QStringLiteral("Follow-up due"), summary.requiresFollowUp, Action::openCalendar},
        {QStringLiteral("Meetings upcoming"), summary.meetingsUpcoming, Action::openCalendar},
        {QStringLiteral("Completed"), summary.completed, Action::filterCompleted},
        {QStringLiteral("Archived"), summary.archived, Action::filterArchived},
        {QStringLiteral("Reviews upcoming"), summary.reviewsUpcoming, Action::none},
        {QStringLiteral("Warnings"), summary.warnings, Action::none},
        {QStringLiteral("Commendations"), summary.commendations, Action::none},
    };
}

QList<OfficeNotesCategoryChip> categoryChips(const DriverNotesDashboardSummary &summary,
                                             const QList<DriverNoteCategory> &categories,
                                             const std::optional<QString> &selected)
{
    QList<OfficeNotesCategoryChip> chips;
    for (const auto &[name, count] : summary.byCategory) {
        OfficeNotesCategoryChip chip;
        chip.label = name + QStringLiteral(": ") + QString::number(count);
        // The summary gives only names, so the id is looked up by exact name. The first match
        // wins, and a name not in the list leaves the chip without an id.
        for (const DriverNoteCategory &category : categories) {
            if (category.name == name) {
                chip.categoryId = category.id;
                break;
            }
        }
        // The id must be present first: two empty optionals compare equal, so without that test
        // chips lacking an id would appear selected whenever no category is chosen.
        chip.selected = chip.categoryId && chip.categoryId == selected;
        chips.append(chip);
    }
    return chips;
}

std::optional<QString> searchTerm(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// Days come in the order in which they first appear, and notes keep their order within a day.
// Nothing is sorted, so the caller's order decides what is on top.
QList<std::pair<QString, QList<DriverNote>>> timelineGroups(const QList<DriverNote> &notes)
{
    QList<std::pair<QString, QList<DriverNote>>> groups;
    for (const DriverNote &note : notes) {
        const QString key = dateText(note.createdAt);
        // Searches all groups so far, not just the last, so notes of one day end up together even
        // when another day's note stands between them.
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&key](const auto &entry) { return entry.first == key; });
        if (group == groups.end())
            groups.append({key, {note}});
        else
            group->second.append(note);
    }
    return groups;
}

// Only the first note is asked for a name; if it has none, the general title is used even when
// later notes have one.
QString timelineTitle(const QList<DriverNote> &notes)
{
    if (!notes.isEmpty() && notes.front().driverName)
        return *notes.front().driverName;
    return QStringLiteral("Driver notes timeline");
}

// From 30 days before the anchor to 90 days after it, counted in seconds, so the bounds keep the
// anchor's time of day and don't fall on midnight.
std::pair<platform::DateTime, platform::DateTime> calendarWindow(const platform::DateTime &anchor)
{
    return {anchor.addSeconds(-2592000), anchor.addSeconds(7776000)};
}

OfficeNotesCalendarGroup calendarGroup(const DriverNoteFollowUpEntry &entry,
                                       const platform::DateTime &anchor)
{
    // The entry's date is taken as it stands, while the anchor's is read in UTC. An anchor of
    // 00:30 on 2 May at UTC+1 is still 1 May, so an entry dated 1 May counts as today.
    const QDate day = entry.eventDate.date();
    const QDate today = anchor.toUtc().date();
    if (day < today)
        return OfficeNotesCalendarGroup::overdue;
    if (day == today)
        return OfficeNotesCalendarGroup::today;
    return OfficeNotesCalendarGroup::upcoming;
}

QString calendarGroupTitle(OfficeNotesCalendarGroup group)
{
    switch (group) {
    case OfficeNotesCalendarGroup::overdue:
        return QStringLiteral("Overdue");
    case OfficeNotesCalendarGroup::today:
        return QStringLiteral("Today");
    case OfficeNotesCalendarGroup::upcoming:
        return QStringLiteral("Next 7+ days");
    }
    return {};
}

// Groups come in the fixed order overdue, today, upcoming, whatever the order of the entries,
// which is kept inside each group. Empty groups are dropped, so no bare heading appears.
QList<std::pair<OfficeNotesCalendarGroup, QList<DriverNoteFollowUpEntry>>>
calendarGroups(const QList<DriverNoteFollowUpEntry> &entries, const platform::DateTime &anchor)
{
    QList<std::pair<OfficeNotesCalendarGroup, QList<DriverNoteFollowUpEntry>>> groups;
    for (const OfficeNotesCalendarGroup group :
         {OfficeNotesCalendarGroup::overdue, OfficeNotesCalendarGroup::today,
          OfficeNotesCalendarGroup::upcoming}) {
        QList<DriverNoteFollowUpEntry> members;
        for (const DriverNoteFollowUpEntry &entry : entries) {
            if (calendarGroup(entry, anchor) == group)
                members.append(entry);
        }
        if (!members.isEmpty())
            groups.append({group, members});
    }
    return groups;
}

QString entryIcon(const QString &eventKind)
{
    if (eventKind == QLatin1String("meeting"))
        return QStringLiteral("groups");
    if (eventKind == QLatin1String("review"))
        return QStringLiteral("assessment");
    return QStringLiteral("event");
}

// Blank text offers the whole list; otherwise the trimmed text may stand anywhere in the name,
// ignoring case.
QList<DriverNoteCategory> categorySuggestions(const QList<DriverNoteCategory> &categories,
                                              const QString &text)
{
    const QString needle = text.trimmed().toLower();
    if (needle.isEmpty())
        return categories;
    QList<DriverNoteCategory> matches;
    for (const DriverNoteCategory &category : categories) {
        if (category.name.toLower().contains(needle))
            matches.append(category);
    }
    return matches;
}

// The selection lasts only while the text equals a listed name exactly. Unlike the suggestions,
// this neither trims nor ignores case, so one extra space clears it.
std::optional<QString> categoryAfterEdit(const std::optional<QString> &selected,
                                         const QString &text,
                                         const QList<DriverNoteCategory> &categories)
{
    if (!selected)
        return std::nullopt;
    for (const DriverNoteCategory &category : categories) {
        if (category.name == text)
            return selected;
    }
    return std::nullopt;
}

QList<OfficeNoteDriverChoice> driverChoices(const QList<AppUser> &users,
                                            const QString &initialDriverId)
{
    QList<AppUser> drivers;
    for (const AppUser &user : users) {
        if (user.role == UserRole::driver && user.isActive)
            drivers.append(user);
    }
    // Case-sensitive order puts capitals before small letters, "Zoe" before "adam"; drivers with
    // equal names keep their given order.
    std::stable_sort(drivers.begin(), drivers.end(), [](const AppUser &a, const AppUser &b) {
        return QString::compare(a.displayName, b.displayName, Qt::CaseSensitive) < 0;
    });
    QList<OfficeNoteDriverChoice> choices;
    for (const AppUser &driver : drivers)
        choices.append({driver.id, driver.displayName});
    const QString initial = initialDriverId.trimmed();
    const bool listed
        = std::any_of(choices.cbegin(), choices.cend(),
                      [&](const OfficeNoteDriverChoice &c) { return c.id == initial; });
    // An initial driver who isn't among the active ones is put first, ahead of the sorted names,
    // so that the preset id still has an entry to select.
    if (!initial.isEmpty() && !listed) {
        QString label = initial;
        // Looks through all users, not just active drivers, so someone inactive or in another role
        // still gets a name. The id remains as label when no user with a non-blank name matches.
        for (const AppUser &user : users) {
            if (user.id == initial && !user.displayName.trimmed().isEmpty())
                label = user.displayName;
        }
        choices.prepend({initial, label});
    }
    return choices;
}

} // namespace OfficeNotesPresentation
