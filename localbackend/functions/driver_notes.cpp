/*
 * Answers three read-only RPC calls: one driver's timeline, the filtered note list and the
 * category list. Each handler first takes the company from callerCompanyId, then reads its
 * parameters, then filters that company's rows in memory. The two note calls build a NoteJoins,
 * which loads the related tables into hashes, and pass the kept notes to newestNotesFirst, which
 * sorts them and adds the joined fields. Nothing is cached between calls, so each answer reflects
 * the tables as they stand at that moment.
 */
#include "localbackend/functions/driver_notes.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>

#include "localbackend/functions/caller_workplace.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"

namespace localbackend::functions {
namespace {

using workplace::callerCompanyId;
using workplace::companyRows;
using workplace::flagParam;
using workplace::refuse;
using workplace::textParam;

const QString kDriverNotes = QStringLiteral("driver_notes");

QString noteText(const Json &row, const char *key)
{
    return platform::json::stringAt(row, key);
}

// Either sign is enough: the status or a filled archived_at. A note whose status is still "open"
// but which has an archived_at therefore counts as archived.
bool isArchivedNote(const Json &note)
{
    return noteText(note, "status") == QLatin1String("archived")
        || !note.value("archived_at", Json()).is_null();
}

// A date parameter (YYYY-MM-DD), none when null or missing; other text is refused as
// PostgreSQL refuses it.
std::optional<QDate> noteDayParam(const RpcCall &call, const char *name)
{
    const Json &value = call.params.value(name, Json());
    if (value.is_null())
        return std::nullopt;
    // Just the first ten characters are parsed, so "2027-03-01T08:00:00Z" is read as 1 March 2027.
    // A value that is not a string becomes an invalid day and is refused below.
    const QDate day = value.is_string()
        ? QDate::fromString(platform::json::string(value).left(10), Qt::ISODate)
        : QDate();
    // An empty string and an impossible day such as "2027-02-30" both end here; null is the way to
    // leave the filter out.
    if (!day.isValid())
        refuse(QStringLiteral("invalid input syntax for type date"), "22007");
    return day;
}

// A text parameter that must be one of the wire values; none when null or missing.
std::optional<QString> noteEnumParam(const RpcCall &call, const char *name,
                                     std::initializer_list<const char *> allowed)
{
    const Json &value = call.params.value(name, Json());
    if (value.is_null())
        return std::nullopt;
    // A value of another JSON type becomes empty text, which matches none of the allowed words and
    // so is refused.
    const QString text = value.is_string() ? platform::json::string(value) : QString();
    for (const char *wire : allowed) {
        if (text == QLatin1String(wire))
            return text;
    }
    // This must not return: the function has no value to give back after it.
    refuse(QStringLiteral("invalid input value for enum: \"%1\"").arg(text), "22P02");
}

// A stored date column's day; none when unset.
std::optional<QDate> noteDayOf(const Json &row, const char *key)
{
    const QString text = noteText(row, key);
    if (text.isEmpty())
        return std::nullopt;
    const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    // Unreadable stored text counts as unset, where the same text in a parameter is refused, so
    // one bad row cannot fail the whole list.
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

// Both ends are included: from 1 March to 7 March keeps the 1st and the 7th and drops the 8th.
// Either end may be missing, which leaves that side open.
bool noteDayWithin(const std::optional<QDate> &day, const std::optional<QDate> &from,
                   const std::optional<QDate> &to)
{
    if (!from && !to)
        return true;
    // As soon as one end is given, a note without a day is left out; with neither end given it has
    // already passed above.
    if (!day)
        return false;
    return (!from || *day >= *from) && (!to || *day <= *to);
}

// What the notes tables join to a note, read once per call.
struct NoteJoins
{
    QHash<QString, QString> typeNames;
    // Whole rows are kept here because joined() takes both the key and the name from them.
    QHash<QString, Json> categories;
    QHash<QString, QString> driverNames;
    // Keyed by user id, the same id a note carries in driver_id. It serves the depot filter and is
    // not part of the joined row.
    QHash<QString, QString> homeDepots;
    QSet<QString> withAttachment;
    QHash<QString, Json> overallRatings;

    NoteJoins(const LocalBackend &backend, const QString &companyId)
    {
        for (const Json &type :
             companyRows(backend, QStringLiteral("driver_note_types"), companyId))
            typeNames.insert(noteText(type, "id"), noteText(type, "name"));
        for (const Json &category :
             companyRows(backend, QStringLiteral("driver_note_categories"), companyId))
            categories.insert(noteText(category, "id"), category);
        // Profiles are read for all accounts, not by company. They must be loaded before the
        // member rows, because a later insert under the same user id replaces the earlier one.
        for (const Json &profile : backend.rows(QStringLiteral("profiles"))) {
            driverNames.insert(noteText(profile, "id"), noteText(profile, "display_name"));
            homeDepots.insert(noteText(profile, "id"), noteText(profile, "home_depot_id"));
        }
        // The workplace's own view of its members wins over the account's profile.
        for (const Json &member :
             companyRows(backend, QStringLiteral("company_user_profiles"), companyId)) {
            const QString userId = noteText(member, "user_id");
            // An empty member name does not replace the profile's name, and a null member depot
            // likewise leaves the profile's depot in place.
            if (!noteText(member, "display_name").isEmpty())
                driverNames.insert(userId, noteText(member, "display_name"));
            if (!member.value("home_depot_id", Json()).is_null())
                homeDepots.insert(userId, noteText(member, "home_depot_id"));
        }
        for (const Json &attachment :
             companyRows(backend, QStringLiteral("driver_note_attachments"), companyId)) {
            // An attachment without the is_current field counts as current. One such row is enough
            // to mark the note.
            if (attachment.value("is_current", true))
                withAttachment.insert(noteText(attachment, "note_id"));
        }
        for (const Json &scores :
             companyRows(backend, QStringLiteral("driver_review_scores"), companyId))
            overallRatings.insert(noteText(scores, "note_id"),
                                  scores.value("overall_rating", Json()));
    }

    // Works on a copy, so the stored note is not touched. Links that find no match give null
    // fields instead of dropping the note.
    Json joined(const Json &note) const
    {
        Json row = note;
        const QString id = noteText(note, "id");
        const QString typeName = typeNames.value(noteText(note, "note_type_id"));
        // A type that is unknown and a type with an empty name both come out as null.
        row["type_name"] = typeName.isEmpty() ? Json() : Json(typeName);
        const auto category = categories.constFind(noteText(note, "category_id"));
        row["category_key"]
            = category == categories.cend() ? Json() : category->value("category_key", Json());
        row["category_name"]
            = category == categories.cend() ? Json() : category->value("name", Json());
        const QString driverName = driverNames.value(noteText(note, "driver_id"));
        row["driver_name"] = driverName.isEmpty() ? Json() : Json(driverName);
        row["has_attachment"] = withAttachment.contains(id);
        row["overall_rating"] = overallRatings.value(id, Json());
        return row;
    }
};

// Newest first; notes written at the same moment keep the later-stored one first.
Json newestNotesFirst(QList<Json> notes, const NoteJoins &joins)
{
    // Reversing first makes the tie rule work: notes A then B stored with the same created_at
    // become B, A, and the stable sort keeps them that way. A plain sort could return ties in
    // either order.
    std::reverse(notes.begin(), notes.end());
    std::stable_sort(notes.begin(), notes.end(), [](const Json &a, const Json &b) {
        // The times are compared as text, which gives time order as long as the rows share one
        // timestamp format.
        return noteText(b, "created_at") < noteText(a, "created_at");
    });
    Json list = Json::array();
    for (const Json &note : notes)
        list.push_back(joins.joined(note));
    return list;
}

// Takes a joined row, because driver_name, type_name and category_name do not exist on the stored
// note. An empty term matches every note; otherwise one field containing the term, in upper or
// lower case, is enough.
bool noteMatchesSearch(const Json &joined, const QString &term)
{
    if (term.isEmpty())
        return true;
    for (const char *key : {"title", "body", "driver_name", "type_name", "category_name"}) {
        if (noteText(joined, key).contains(term, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

Json listDriverNoteTimeline(const RpcCall &call)
{
    const QString companyId = callerCompanyId(call, "office");
    const QString driverId = textParam(call, "p_driver_id");
    // The driver is required here, while in listDriverNotes an empty driver simply means no filter
    // on it.
    if (driverId.isEmpty())
        refuse(QStringLiteral("A driver is required."), "22023");
    const bool includeArchived = flagParam(call, "p_include_archived").value_or(false);
    const QString categoryId = textParam(call, "p_category_id");
    QList<Json> notes;
    for (const Json &note : companyRows(*call.backend, kDriverNotes, companyId)) {
        if (noteText(note, "driver_id") != driverId)
            continue;
        if (!includeArchived && isArchivedNote(note))
            continue;
        if (!categoryId.isEmpty() && noteText(note, "category_id") != categoryId)
            continue;
        notes.append(note);
    }
    // The joins are built after filtering because none of the filters above needs them.
    return newestNotesFirst(notes, NoteJoins(*call.backend, companyId));
}

// Without a status, archived notes are left out: they are asked for by their status.
Json listDriverNotes(const RpcCall &call)
{
    const QString companyId = callerCompanyId(call, "office");
    const QString driverId = textParam(call, "p_driver_id");
    const QString typeId = textParam(call, "p_type_id");
    const QString categoryId = textParam(call, "p_category_id");
    // All parameters are read before the notes, so a bad value is refused even when the workplace
    // has no notes.
    const std::optional<QString> status = noteEnumParam(
        call, "p_status", {"open", "in_progress", "completed", "archived", "cancelled"});
    const std::optional<QString> priority
        = noteEnumParam(call, "p_priority", {"low", "normal", "high", "urgent"});
    const std::optional<QDate> followUpFrom = noteDayParam(call, "p_follow_up_from");
    const std::optional<QDate> followUpTo = noteDayParam(call, "p_follow_up_to");
    const std::optional<QDate> meetingFrom = noteDayParam(call, "p_meeting_from");
    const std::optional<QDate> meetingTo = noteDayParam(call, "p_meeting_to");
    const QString createdBy = textParam(call, "p_created_by");
    const QString depotId = textParam(call, "p_depot_id");
    const QString search = textParam(call, "p_search").trimmed();
    const std::optional<bool> requiresFollowUp = flagParam(call, "p_requires_follow_up");

    // Built once before the loop, since the depot filter and the search both look things up in it
    // for each note.
    const NoteJoins joins(*call.backend, companyId);
    QList<Json> notes;
    for (const Json &note : companyRows(*call.backend, kDriverNotes, companyId)) {
        // The effective status: a note with status "completed" and an archived_at is treated as
        // "archived", so asking for "completed" drops it and asking for "archived" finds it.
        const QString noteStatus
            = isArchivedNote(note) ? QStringLiteral("archived") : noteText(note, "status");
        if (status ? noteStatus != *status : noteStatus == QLatin1String("archived"))
            continue;
        if (!driverId.isEmpty() && noteText(note, "driver_id") != driverId)
            continue;
        if (!typeId.isEmpty() && noteText(note, "note_type_id") != typeId)
            continue;
        if (!categoryId.isEmpty() && noteText(note, "category_id") != categoryId)
            continue;
        if (priority && noteText(note, "priority") != *priority)
            continue;
        if (!noteDayWithin(noteDayOf(note, "follow_up_date"), followUpFrom, followUpTo))
            continue;
        if (!noteDayWithin(noteDayOf(note, "meeting_date"), meetingFrom, meetingTo))
            continue;
        if (!createdBy.isEmpty() && noteText(note, "created_by") != createdBy)
            continue;
        // The depot is the driver's current home depot, not something stored on the note, so
        // moving a driver moves all their notes to the new depot in this filter.
        if (!depotId.isEmpty() && joins.homeDepots.value(noteText(note, "driver_id")) != depotId)
            continue;
        // Three cases: a missing parameter filters nothing, true keeps notes that need a
        // follow-up, and false keeps those that do not. A note without the field counts as false.
        if (requiresFollowUp && note.value("requires_follow_up", false) != *requiresFollowUp)
            continue;
        // Comes last because joining copies the note, so the cheaper checks get to reject it
        // first.
        if (!noteMatchesSearch(joins.joined(note), search))
            continue;
        notes.append(note);
    }
    return newestNotesFirst(notes, joins);
}

// In display order, then by name.
Json listDriverNoteCategories(const RpcCall &call)
{
    const QString companyId = callerCompanyId(call, "office");
    const bool includeInactive = flagParam(call, "p_include_inactive").value_or(false);
    QList<Json> categories;
    for (const Json &category :
         companyRows(*call.backend, QStringLiteral("driver_note_categories"), companyId)) {
        // A category without the active field counts as active.
        if (includeInactive || category.value("active", true))
            categories.append(category);
    }
    // A missing display_order counts as 0, so such categories sit ahead of those numbered 1 and
    // up. Names are compared by character code, which puts "Zone" before "alert".
    std::stable_sort(categories.begin(), categories.end(), [](const Json &a, const Json &b) {
        const int orderA = a.value("display_order", 0);
        const int orderB = b.value("display_order", 0);
        if (orderA != orderB)
            return orderA < orderB;
        return noteText(a, "name") < noteText(b, "name");
    });
    Json list = Json::array();
    for (const Json &category : categories)
        list.push_back(category);
    return list;
}

} // namespace

// The names are what callers use to reach the handlers, so renaming one here breaks its callers.
void registerDriverNoteFunctions(LocalBackend &backend)
{
    backend.registerRpc(QStringLiteral("list_driver_note_timeline"), listDriverNoteTimeline);
    backend.registerRpc(QStringLiteral("list_driver_notes"), listDriverNotes);
    backend.registerRpc(QStringLiteral("list_driver_note_categories"), listDriverNoteCategories);
}

} // namespace localbackend::functions
