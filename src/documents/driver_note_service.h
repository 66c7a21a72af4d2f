#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "documents/driver_note.h"

class DriverNoteRepository;

// The office's notes, meetings and follow-ups about drivers, with their categories and types.
// Forwards to the repository, leaving unset the filters and fields no screen uses; its
// failures pass through unchanged.
class DriverNoteService
{
public:
    // Over a repository with its own scope over the process-wide session.
    DriverNoteService();
    explicit DriverNoteService(std::unique_ptr<DriverNoteRepository> repository);
    ~DriverNoteService();
    DriverNoteService(DriverNoteService &&) noexcept;
    DriverNoteService &operator=(DriverNoteService &&) noexcept;

    QCoro::Task<QList<DriverNote>> listNotes(std::optional<QString> categoryId,
                                             std::optional<QString> driverId = std::nullopt,
                                             std::optional<QString> search = std::nullopt,
                                             std::optional<DriverNoteStatus> status = std::nullopt);
    QCoro::Task<DriverNoteDetail> getNote(QString noteId);
    // Always a new confidential note: the facade cannot edit an existing one.
    QCoro::Task<DriverNote> upsertNote(QString body, std::optional<QString> categoryId,
                                       QString driverId, QString noteTypeId,
                                       DriverNotePriority priority, bool requiresFollowUp,
                                       QString title);
    QCoro::Task<DriverNote> completeNote(QString noteId);
    QCoro::Task<DriverNote> archiveNote(QString noteId);
    QCoro::Task<DriverNote> restoreNote(QString noteId);
    QCoro::Task<QList<DriverNoteHistoryEntry>> listHistory(QString noteId);
    // Archived notes left out.
    QCoro::Task<QList<DriverNote>> listDriverTimeline(QString driverId);
    QCoro::Task<QList<DriverNoteFollowUpEntry>>
    listFollowUpCalendar(std::optional<QString> categoryId, std::optional<platform::DateTime> from,
                         std::optional<platform::DateTime> to);
    QCoro::Task<DriverNotesDashboardSummary> getDashboardSummary(std::optional<QString> categoryId);
    QCoro::Task<QList<DriverNoteCategory>> listCategories(bool includeInactive = false);
    QCoro::Task<DriverNoteCategory> upsertCategory(QString name);
    QCoro::Task<QList<DriverNoteType>> listNoteTypes(bool includeInactive = false);
    QCoro::Task<DriverNoteType> upsertNoteType(QString name);

private:
    std::unique_ptr<DriverNoteRepository> m_repository;
};
