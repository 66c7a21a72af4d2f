/*
 * Reads and changes driver notes, their categories and their types by calling named server
 * functions. Reads build a Json of p_ parameters and go through listCall or objectCall with no
 * role check here; changes run the office guard first and go through writeCall. Completing,
 * restoring and archiving differ only in the function name, so they share noteWrite. Filters that
 * a caller cannot set are still sent, mostly as null, and values the creating methods do not ask
 * for are fixed in their parameter lists.
 */
#include "documents/supabase_driver_note_repository.h"

#include "backend/repository_call.h"
#include "documents/driver_note_rows.h"

namespace {

using RepositoryCall::listCall;
using RepositoryCall::objectCall;
using RepositoryCall::writeCall;
using SupabaseRowMappers::StrictColumns::dateOrNull;
using SupabaseRowMappers::StrictColumns::orNull;

// Sent by upsertCategory and upsertNoteType, whose callers give only a name. Changing it affects
// what later calls send, not rows already stored.
const QString kNeutralColour = QStringLiteral("#64748B");

// Runs a change that needs nothing but a note id and maps the answer to the note. It has no guard,
// so each caller must run the office guard first. The scope is a copy held by the coroutine frame,
// and the function name must belong to a server function that takes p_note_id and answers with a
// note row.
QCoro::Task<DriverNote> noteWrite(CompanyScope scope, QString function, QString noteId)
{
    Json params = RepositoryCall::inWorkplace(scope, Json{{"p_note_id", noteId}});
    const DriverNote note = co_await writeCall(std::move(function), std::move(params),
                                               &SupabaseRowMappers::driverNoteFromRow);
    co_return note;
}

} // namespace

// Parameters are built before the await: an initializer list must not live across a suspension.

SupabaseDriverNoteRepository::SupabaseDriverNoteRepository(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

QCoro::Task<QList<DriverNote>> SupabaseDriverNoteRepository::listNotes(
    std::optional<QString> driverId, std::optional<QString> categoryId,
    std::optional<DriverNoteStatus> status, std::optional<QString> search)
{
    // Of the thirteen keys, four carry the caller's filters and nine are fixed at null. With only
    // a status given, for example, p_status holds its wire text and the other twelve go out as
    // null.
    Json params{{"p_driver_id", orNull(driverId)},
                {"p_type_id", nullptr},
                {"p_category_id", orNull(categoryId)},
                {"p_status", status ? Json(driverNoteStatusWireValue(*status)) : Json()},
                {"p_priority", nullptr},
                {"p_follow_up_from", nullptr},
                {"p_follow_up_to", nullptr},
                {"p_meeting_from", nullptr},
                {"p_meeting_to", nullptr},
                {"p_created_by", nullptr},
                {"p_depot_id", nullptr},
                {"p_search", orNull(search)},
                {"p_requires_follow_up", nullptr}};
    const QList<DriverNote> notes
        = co_await listCall(QStringLiteral("list_driver_notes"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::driverNoteFromRow);
    co_return notes;
}

QCoro::Task<DriverNotesDashboardSummary>
SupabaseDriverNoteRepository::getDashboardSummary(std::optional<QString> categoryId)
{
    // The category is the only filter a caller can set; driver and depot are fixed at null.
    Json params{
        {"p_driver_id", nullptr}, {"p_depot_id", nullptr}, {"p_category_id", orNull(categoryId)}};
    const DriverNotesDashboardSummary summary
        = co_await objectCall(QStringLiteral("get_driver_notes_dashboard"),
                              RepositoryCall::inWorkplace(m_scope, std::move(params)),
                              &SupabaseRowMappers::driverNotesDashboardFromJson);
    co_return summary;
}

QCoro::Task<QList<DriverNote>> SupabaseDriverNoteRepository::listDriverTimeline(QString driverId)
{
    // Archived notes are not asked for: the flag is fixed at false and callers have no way to
    // change it. The driver id is required here, unlike in listNotes.
    Json params{
        {"p_driver_id", driverId}, {"p_include_archived", false}, {"p_category_id", nullptr}};
    const QList<DriverNote> notes
        = co_await listCall(QStringLiteral("list_driver_note_timeline"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::driverNoteFromRow);
    co_return notes;
}

QCoro::Task<QList<DriverNoteFollowUpEntry>>
SupabaseDriverNoteRepository::listFollowUpCalendar(std::optional<QString> categoryId,
                                                   std::optional<platform::DateTime> from,
                                                   std::optional<platform::DateTime> to)
{
    // Either date may be missing, and the two are not compared with each other here.
    Json params{{"p_from", dateOrNull(from)},
                {"p_to", dateOrNull(to)},
                {"p_depot_id", nullptr},
                {"p_driver_id", nullptr},
                {"p_category_id", orNull(categoryId)}};
    const QList<DriverNoteFollowUpEntry> entries
        = co_await listCall(QStringLiteral("list_driver_note_follow_up_calendar"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::driverNoteFollowUpEntryFromRow);
    co_return entries;
}

QCoro::Task<QList<DriverNoteHistoryEntry>> SupabaseDriverNoteRepository::listHistory(QString noteId)
{
    Json params{{"p_note_id", noteId}};
    const QList<DriverNoteHistoryEntry> entries
        = co_await listCall(QStringLiteral("list_driver_note_history"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::driverNoteHistoryFromRow);
    co_return entries;
}

QCoro::Task<DriverNoteDetail> SupabaseDriverNoteRepository::getNote(QString noteId)
{
    Json params{{"p_note_id", noteId}};
    // Uses the detail mapper instead of driverNoteFromRow, so the result is a different type from
    // the rows of listNotes.
    const DriverNoteDetail detail = co_await objectCall(
        QStringLiteral("get_driver_note"), RepositoryCall::inWorkplace(m_scope, std::move(params)),
        &SupabaseRowMappers::driverNoteDetailFromRow);
    co_return detail;
}

QCoro::Task<QList<DriverNoteCategory>>
SupabaseDriverNoteRepository::listCategories(bool includeInactive)
{
    Json params{{"p_include_inactive", includeInactive}};
    const QList<DriverNoteCategory> categories
        = co_await listCall(QStringLiteral("list_driver_note_categories"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::driverNoteCategoryFromRow);
    co_return categories;
}

QCoro::Task<QList<DriverNoteType>> SupabaseDriverNoteRepository::listNoteTypes(bool includeInactive)
{
    Json params{{"p_include_inactive", includeInactive}};
    const QList<DriverNoteType> types
        = co_await listCall(QStringLiteral("list_driver_note_types"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::driverNoteTypeFromRow);
    co_return types;
}

// Sends no id, so it cannot point at an existing note. Status, meeting fields and dates go out as
// null because the signature has no place for them. The driver id, type id, title and body are all
// plain QStrings, so a swapped pair still compiles: the driver id comes first, then the type id.
QCoro::Task<DriverNote> SupabaseDriverNoteRepository::upsertNote(
    QString driverId, QString noteTypeId, std::optional<QString> categoryId, QString title,
    QString body, DriverNotePriority priority, bool requiresFollowUp)
{
    m_scope.requireOfficeProfile();
    // p_confidential is fixed at true, so a caller cannot ask for anything else. requiresFollowUp
    // may be true while p_follow_up_date is null: the flag and the date are separate keys.
    Json params{{"p_id", nullptr},
                {"p_driver_id", driverId},
                {"p_note_type_id", noteTypeId},
                {"p_category_id", orNull(categoryId)},
                {"p_title", title},
                {"p_body", body},
                {"p_priority", driverNotePriorityWireValue(priority)},
                {"p_status", nullptr},
                {"p_meeting_date", nullptr},
                {"p_meeting_time", nullptr},
                {"p_meeting_location", nullptr},
                {"p_meeting_attendees", nullptr},
                {"p_meeting_outcome", nullptr},
                {"p_meeting_next_action", nullptr},
                {"p_follow_up_date", nullptr},
                {"p_review_date", nullptr},
                {"p_confidential", true},
                {"p_requires_follow_up", requiresFollowUp}};
    const DriverNote note
        = co_await writeCall(QStringLiteral("upsert_driver_note"),
                             RepositoryCall::inWorkplace(m_scope, std::move(params)),
                             &SupabaseRowMappers::driverNoteFromRow);
    co_return note;
}

QCoro::Task<DriverNote> SupabaseDriverNoteRepository::completeNote(QString noteId)
{
    // The check has to sit here, before noteWrite, which sends the request without one.
    m_scope.requireOfficeProfile();
    const DriverNote note
        = co_await noteWrite(m_scope, QStringLiteral("complete_driver_note"), std::move(noteId));
    co_return note;
}

QCoro::Task<DriverNote> SupabaseDriverNoteRepository::restoreNote(QString noteId)
{
    m_scope.requireOfficeProfile();
    const DriverNote note
        = co_await noteWrite(m_scope, QStringLiteral("restore_driver_note"), std::move(noteId));
    co_return note;
}

QCoro::Task<DriverNote> SupabaseDriverNoteRepository::archiveNote(QString noteId)
{
    m_scope.requireOfficeProfile();
    const DriverNote note
        = co_await noteWrite(m_scope, QStringLiteral("archive_driver_note"), std::move(noteId));
    co_return note;
}

QCoro::Task<DriverNoteCategory> SupabaseDriverNoteRepository::upsertCategory(QString name)
{
    m_scope.requireOfficeProfile();
    // Only the name comes from the caller. Each category sent this way has display order 0, so the
    // call itself sets no order among them, and the null id means it names no existing category.
    Json params{{"p_id", nullptr},          {"p_name", name},
                {"p_description", nullptr}, {"p_colour_hex", kNeutralColour},
                {"p_icon_key", "folder"},   {"p_active", true},
                {"p_display_order", 0}};
    const DriverNoteCategory category
        = co_await writeCall(QStringLiteral("upsert_driver_note_category"),
                             RepositoryCall::inWorkplace(m_scope, std::move(params)),
                             &SupabaseRowMappers::driverNoteCategoryFromRow);
    co_return category;
}

QCoro::Task<DriverNoteType> SupabaseDriverNoteRepository::upsertNoteType(QString name)
{
    m_scope.requireOfficeProfile();
    // Same defaults as in upsertCategory except for the icon key, note instead of folder. The two
    // lists are separate, so a key added for both has to be written twice.
    Json params{{"p_id", nullptr},          {"p_name", name},
                {"p_description", nullptr}, {"p_colour_hex", kNeutralColour},
                {"p_icon_key", "note"},     {"p_active", true},
                {"p_display_order", 0}};
    const DriverNoteType type
        = co_await writeCall(QStringLiteral("upsert_driver_note_type"),
                             RepositoryCall::inWorkplace(m_scope, std::move(params)),
                             &SupabaseRowMappers::driverNoteTypeFromRow);
    co_return type;
}
