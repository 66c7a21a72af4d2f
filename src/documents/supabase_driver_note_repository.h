/*
 * Declares the data source for driver notes: reads for lists, summary, timeline, follow-up
 * calendar, history and a single note, and writes for notes, categories and types. QCoro starts a
 * task when the method is called, so a write is under way even before its task is awaited; the
 * caller awaits it for the result and any exception.
 */
#pragma once

#include "backend/company_scope.h"
#include "documents/driver_note_repository.h"

// The driver-note server functions of the backend; the scope serves only the office guard of
// the writes. Keeps nothing between calls.
class SupabaseDriverNoteRepository final : public DriverNoteRepository
{
public:
    explicit SupabaseDriverNoteRepository(CompanyScope scope);

    QCoro::Task<QList<DriverNote>> listNotes(std::optional<QString> driverId,
                                             std::optional<QString> categoryId,
                                             std::optional<DriverNoteStatus> status,
                                             std::optional<QString> search) override;
    QCoro::Task<DriverNotesDashboardSummary>
    getDashboardSummary(std::optional<QString> categoryId) override;
    QCoro::Task<QList<DriverNote>> listDriverTimeline(QString driverId) override;
    QCoro::Task<QList<DriverNoteFollowUpEntry>>
    listFollowUpCalendar(std::optional<QString> categoryId, std::optional<platform::DateTime> from,
                         std::optional<platform::DateTime> to) override;
    QCoro::Task<QList<DriverNoteHistoryEntry>> listHistory(QString noteId) override;
    QCoro::Task<DriverNoteDetail> getNote(QString noteId) override;
    QCoro::Task<QList<DriverNoteCategory>> listCategories(bool includeInactive) override;
    QCoro::Task<QList<DriverNoteType>> listNoteTypes(bool includeInactive) override;

    QCoro::Task<DriverNote> upsertNote(QString driverId, QString noteTypeId,
                                       std::optional<QString> categoryId, QString title,
                                       QString body, DriverNotePriority priority,
                                       bool requiresFollowUp) override;
    // This and the next two methods take only the id and return the note as the server answers it.
    QCoro::Task<DriverNote> completeNote(QString noteId) override;
    QCoro::Task<DriverNote> restoreNote(QString noteId) override;
    QCoro::Task<DriverNote> archiveNote(QString noteId) override;
    QCoro::Task<DriverNoteCategory> upsertCategory(QString name) override;
    QCoro::Task<DriverNoteType> upsertNoteType(QString name) override;

private:
    // Set in the constructor. The reads use it too, for the parameters they send.
    CompanyScope m_scope;
};
