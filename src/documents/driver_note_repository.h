#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "documents/driver_note.h"

// The office's driver notes, their categories and types, history, timelines, follow-up
// calendar and dashboard counts. The server functions scope every call to the caller's
// workplace, so no workplace is sent. Reads pass failures on as raised; writes need an office
// profile (checked before anything is sent) and turn failures into StateErrors carrying the
// sentence to show.
class DriverNoteRepository
{
public:
    virtual ~DriverNoteRepository() = default;

    virtual QCoro::Task<QList<DriverNote>>
    listNotes(std::optional<QString> driverId = std::nullopt,
              std::optional<QString> categoryId = std::nullopt,
              std::optional<DriverNoteStatus> status = std::nullopt,
              std::optional<QString> search = std::nullopt)
        = 0;
    virtual QCoro::Task<DriverNotesDashboardSummary>
    getDashboardSummary(std::optional<QString> categoryId = std::nullopt) = 0;
    // The driver's notes, archived ones left out.
    virtual QCoro::Task<QList<DriverNote>> listDriverTimeline(QString driverId) = 0;
    // The bounds go as the calendar days they carry in their own zone.
    virtual QCoro::Task<QList<DriverNoteFollowUpEntry>>
    listFollowUpCalendar(std::optional<QString> categoryId = std::nullopt,
                         std::optional<platform::DateTime> from = std::nullopt,
                         std::optional<platform::DateTime> to = std::nullopt)
        = 0;
    virtual QCoro::Task<QList<DriverNoteHistoryEntry>> listHistory(QString noteId) = 0;
    virtual QCoro::Task<DriverNoteDetail> getNote(QString noteId) = 0;
    virtual QCoro::Task<QList<DriverNoteCategory>> listCategories(bool includeInactive) = 0;
    virtual QCoro::Task<QList<DriverNoteType>> listNoteTypes(bool includeInactive) = 0;

    // Always a new, confidential note without status, meeting, follow-up or review data; title
    // and body go as given.
    virtual QCoro::Task<DriverNote>
    upsertNote(QString driverId, QString noteTypeId, std::optional<QString> categoryId,
               QString title, QString body, DriverNotePriority priority, bool requiresFollowUp)
        = 0;
    virtual QCoro::Task<DriverNote> completeNote(QString noteId) = 0;
    virtual QCoro::Task<DriverNote> restoreNote(QString noteId) = 0;
    virtual QCoro::Task<DriverNote> archiveNote(QString noteId) = 0;
    // Always a new active category in the neutral colour, icon "folder", order 0.
    virtual QCoro::Task<DriverNoteCategory> upsertCategory(QString name) = 0;
    // Always a new active type in the neutral colour, icon "note", order 0.
    virtual QCoro::Task<DriverNoteType> upsertNoteType(QString name) = 0;
};
