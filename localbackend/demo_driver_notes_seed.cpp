/*
 * Lays the driver notes of the first company, with their history, one review's scores and one
 * attachment. seedDemoDriverNotes gathers the office member and the drivers, makes sure the note
 * types and categories exist, and then stops if the company already has a note. The types and
 * categories come first because the notes refer to them by id, and they are filled in even where
 * notes exist. Rows that belong to one note are joined by working out its id again from the same
 * day and name, so those names must match the table of notes.
 */
#include "localbackend/demo_driver_notes_seed.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>
#include <optional>

#include "localbackend/demo_seed_support.h"
#include "localbackend/local_backend.h"
#include "platform/json/json.h"

namespace localbackend {

namespace {

const QUuid kDemoNotesSpace = QUuid::fromString(u"5c1f0e9a-3d7b-4a62-8e41-0b9d2f6c7a13");

// The company's row of the table whose key column holds the key, laid when there is none.
QString demoNotesEntry(LocalBackend &backend, const QString &table, const char *keyColumn,
                       const QString &companyId, const Json &row)
{
    // A row already stored under this key is used as it is: its name, colour and order are not
    // brought into line with the given ones.
    const QString key = platform::json::stringAt(row, keyColumn);
    for (const Json &stored : backend.rows(table)) {
        if (platform::json::stringAt(stored, "company_id") == companyId
            && platform::json::stringAt(stored, keyColumn) == key)
            return platform::json::stringAt(stored, "id");
    }
    // The caller's row carries just the fields that differ between entries; the company and the
    // built-in flag are added to a copy here.
    Json fresh = row;
    fresh["company_id"] = companyId;
    fresh["is_builtin"] = true;
    // The given row has no id, so it is read from the stored row that insertRows hands back.
    return platform::json::stringAt(backend.insertRows(table, fresh).front(), "id");
}

// Hours here are UTC and not London time, so 09:15 shows as 10:15 on a London clock in summer.
QString demoNotesAt(const QDate &day, int hour, int minute = 0)
{
    return demo_seed::isoUtc(QDateTime(day, QTime(hour, minute), QTimeZone::utc()));
}

} // namespace

void seedDemoDriverNotes(LocalBackend &backend, const QDate &today)
{
    const QList<Json> companies = backend.rows(QStringLiteral("companies"));
    if (companies.isEmpty())
        return;
    const QString companyId = platform::json::stringAt(companies.front(), "id");
    QString office;
    QStringList drivers;
    // The first office member becomes the author of the notes, and further office members are left
    // out altogether. A membership with another role joins the drivers when the backend finds its
    // user.
    for (const Json &membership : backend.rows(QStringLiteral("company_memberships"))) {
        if (platform::json::stringAt(membership, "company_id") != companyId)
            continue;
        const QString userId = platform::json::stringAt(membership, "user_id");
        if (platform::json::stringAt(membership, "role") == QLatin1String("office")) {
            if (office.isEmpty())
                office = userId;
        } else if (backend.user(userId)) {
            drivers.append(userId);
        }
    }
    // Besides having nobody to write or receive notes, an empty driver list would make driverAt
    // below divide by zero.
    if (office.isEmpty() || drivers.isEmpty())
        return;

    const QString types = QStringLiteral("driver_note_types");
    // Returns the id of the company's type with that key, whether it was found or just laid, so
    // the notes below can refer to it either way.
    const auto type = [&](const char *key, const char *name, const char *colour, int order) {
        return demoNotesEntry(backend, types, "type_key", companyId,
                              Json{{"type_key", key},
                                   {"name", name},
                                   {"colour_hex", colour},
                                   {"icon_key", "note"},
                                   {"display_order", order}});
    };
    const QString general = type("general", "General note", "#64748B", 1);
    const QString meeting = type("meeting", "Meeting", "#2563EB", 2);
    const QString review = type("performance_review", "Performance review", "#9333EA", 3);
    const QString warning = type("warning", "Warning", "#DC2626", 4);
    const QString commendation = type("commendation", "Commendation", "#16A34A", 5);
    const QString categories = QStringLiteral("driver_note_categories");
    const auto category = [&](const char *key, const char *name, const char *colour, int order) {
        return demoNotesEntry(backend, categories, "category_key", companyId,
                              Json{{"category_key", key},
                                   {"name", name},
                                   {"colour_hex", colour},
                                   {"icon_key", "folder"},
                                   {"display_order", order}});
    };
    const QString conduct = category("conduct", "Conduct", "#F59E0B", 1);
    const QString performance = category("performance", "Performance", "#1E88C7", 2);
    const QString welfare = category("welfare", "Welfare", "#16A34A", 3);

    const QString notesTable = QStringLiteral("driver_notes");
    // Once per workplace: a later day's start must not lay a second set beside the first.
    if (!demo_seed::firstRowWhere(backend, notesTable, "company_id", companyId).is_null())
        return;
    // Wraps round when there are fewer drivers than the table asks for: with three drivers, index
    // 3 gives the first driver again, so each note finds someone.
    const auto driverAt = [&drivers](int index) { return drivers.at(index % drivers.size()); };
    struct DemoNote
    {
        // Goes into the note's id. The scores and the attachment find their notes through "review"
        // and "tacho", so renaming either means changing it there too.
        const char *name;
        int driver;
        QString type;
        // An empty string means no category and is stored as null, not as an empty id.
        QString category;
        const char *title;
        const char *body;
        const char *priority;
        const char *status;
        // Days before today, so a larger number is an older note.
        int createdDaysAgo;
        // Days from today, which may be negative: -3 is overdue, 0 is due today and 6 is still to
        // come. Being optional, it keeps "today" apart from "no follow-up", which a plain 0 could
        // not.
        std::optional<int> followUpIn;
        std::optional<int> meetingIn;
        std::optional<int> reviewIn;
    };
    const DemoNote notes[] = {
        {"late", 0, warning, conduct, "Late for the 06:00 trunk twice",
         "Arrived 25 and 40 minutes late on consecutive early shifts. Discussed the alarm and "
         "agreed a check-in call.",
         "high", "open", 9, -3, std::nullopt, std::nullopt},
        {"welfare", 1, general, welfare, "Welfare check after time off",
         "Back after a week's sickness; wants lighter multi-drop routes for a fortnight.", "normal",
         "in_progress", 4, 0, std::nullopt, std::nullopt},
        {"tacho", 2, general, performance, "Tachograph breaks to confirm",
         "Two breaks logged short last week. Card download to be checked with the driver.",
         "normal", "open", 2, 6, std::nullopt, std::nullopt},
        {"meeting", 0, meeting, conduct, "Return-to-work meeting",
         "Meeting booked to go over punctuality and the agreed check-in call.", "normal", "open", 1,
         std::nullopt, 5, std::nullopt},
        {"review", 3, review, performance, "Quarterly performance review",
         "Steady quarter: clean walkaround checks, one late delivery, good customer feedback.",
         "normal", "open", 12, std::nullopt, std::nullopt, 20},
        {"thanks", 1, commendation, QString(), "Customer thanked the driver by name",
         "Leeds DC called to thank the driver for helping unload in the storm.", "low", "completed",
         6, std::nullopt, std::nullopt, std::nullopt},
        {"fuel", 2, general, performance, "Fuel card receipt missing",
         "Receipt for the Doncaster fill-up handed in late; resolved.", "low", "archived", 40,
         std::nullopt, std::nullopt, std::nullopt},
    };
    for (const DemoNote &note : notes) {
        const QString id = demo_seed::dayId(kDemoNotesSpace, today, note.name);
        // A note from 9 days ago, with today the 20th, is dated the 11th at 09:15 UTC. The same
        // text serves the note and its first history event, so the two agree.
        const QString created = demoNotesAt(today.addDays(-note.createdDaysAgo), 9, 15);
        Json row{{"id", id},
                 {"company_id", companyId},
                 {"driver_id", driverAt(note.driver)},
                 {"note_type_id", note.type},
                 {"category_id", note.category.isEmpty() ? Json() : Json(note.category)},
                 {"title", note.title},
                 {"body", note.body},
                 {"priority", note.priority},
                 {"status", note.status},
                 {"confidential", true},
                 {"requires_follow_up", note.followUpIn.has_value()},
                 {"created_by", office},
                 {"created_at", created},
                 {"updated_at", created}};
        // Tests whether a number is there and not what it is, so a follow-up due today, with the
        // value 0, still gets its date. The requires_follow_up flag uses the same test.
        if (note.followUpIn)
            row["follow_up_date"] = today.addDays(*note.followUpIn).toString(Qt::ISODate);
        if (note.meetingIn) {
            // Day and time go into separate columns; 10:30 is stored as plain text with no zone.
            row["meeting_date"] = today.addDays(*note.meetingIn).toString(Qt::ISODate);
            row["meeting_time"] = "10:30";
            row["meeting_location"] = "Depot office";
        }
        if (note.reviewIn)
            row["review_date"] = today.addDays(*note.reviewIn).toString(Qt::ISODate);
        // The archived note was created 40 days ago and gets an archive time 30 days ago, so it is
        // archived after it was written.
        if (QLatin1String(note.status) == QLatin1String("archived"))
            row["archived_at"] = demoNotesAt(today.addDays(-30), 16);
        backend.insertRows(notesTable, row);
        // Each history starts from "open", whatever status the note has now.
        backend.insertRows(QStringLiteral("driver_note_history"),
                           Json{{"company_id", companyId},
                                {"note_id", id},
                                {"event_type", "created"},
                                {"new_status", "open"},
                                {"actor_id", office},
                                {"occurred_at", created}});
        // A finished note gets a second event that takes it from "open" to its present status. Of
        // the notes above, "thanks" and "fuel" get one; notes that are open or in progress keep
        // just the first.
        if (QLatin1String(note.status) != QLatin1String("open")
            && QLatin1String(note.status) != QLatin1String("in_progress"))
            backend.insertRows(QStringLiteral("driver_note_history"),
                               Json{{"company_id", companyId},
                                    {"note_id", id},
                                    {"event_type", note.status},
                                    {"previous_status", "open"},
                                    {"new_status", note.status},
                                    {"actor_id", office},
                                    {"occurred_at", demoNotesAt(today.addDays(-1), 14, 5)}});
    }
    // Scores are a row of their own, tied to the review note by its id. The overall rating is a
    // written value and is not worked out from the others, whose mean is 4.2.
    backend.insertRows(QStringLiteral("driver_review_scores"),
                       Json{{"company_id", companyId},
                            {"note_id", demo_seed::dayId(kDemoNotesSpace, today, "review")},
                            {"attendance", 4},
                            {"timekeeping", 3},
                            {"conduct", 5},
                            {"customer_service", 5},
                            {"vehicle_care", 4},
                            {"overall_rating", 4}});
    // The same space, day and name as in the loop give the id of the note just laid.
    const QString tacho = demo_seed::dayId(kDemoNotesSpace, today, "tacho");
    // Both parts are filled in by one arg call, so a percent sign in the first would not be taken
    // for a place marker.
    const QString path
        = QStringLiteral("companies/%1/driver-notes/%2/tacho-download.pdf").arg(companyId, tacho);
    backend.insertRows(QStringLiteral("driver_note_attachments"),
                       Json{{"company_id", companyId},
                            {"note_id", tacho},
                            {"storage_path", path},
                            {"original_filename", "tacho-download.pdf"},
                            {"mime_type", "application/pdf"},
                            {"file_size_bytes", 48213},
                            {"uploaded_by", office},
                            {"uploaded_at", demoNotesAt(today.addDays(-2), 11)}});
    // The event has the same time as the upload, 11:00 UTC two days ago. The note itself was
    // created that day at 09:15, so its history stays in order.
    backend.insertRows(QStringLiteral("driver_note_history"),
                       Json{{"company_id", companyId},
                            {"note_id", tacho},
                            {"event_type", "attachment_added"},
                            {"actor_id", office},
                            {"occurred_at", demoNotesAt(today.addDays(-2), 11)}});
}

} // namespace localbackend
