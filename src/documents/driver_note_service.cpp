/*
 * Gives the screens one object for driver notes and hands each call to the repository it owns.
 * Every method is a coroutine that takes its arguments by value, moves them into the repository
 * call, waits for the answer and returns it as it came. There is no cache, retry or error handling
 * here, so an exception from the repository reaches the caller's co_await. The order of arguments
 * differs from the repository's in some methods, which is the main thing to watch when changing
 * them.
 */
#include "documents/driver_note_service.h"

#include "backend/repository_factory.h"
#include "documents/driver_note_repository.h"

DriverNoteService::DriverNoteService()
    : DriverNoteService(RepositoryFactory::driverNotes())
{ }

// Takes ownership. The pointer must not be null, because the methods use it without a check.
DriverNoteService::DriverNoteService(std::unique_ptr<DriverNoteRepository> repository)
    : m_repository(std::move(repository))
{ }

// Defaulted here and not in the header, which only declares DriverNoteRepository: deleting through
// the unique_ptr needs the full type. The repository goes with the service, so keep the service
// alive until the tasks it started have finished.
DriverNoteService::~DriverNoteService() = default;
// The service moved from is left with a null repository and can only be destroyed or assigned to.
DriverNoteService::DriverNoteService(DriverNoteService &&) noexcept = default;
DriverNoteService &DriverNoteService::operator=(DriverNoteService &&) noexcept = default;

QCoro::Task<QList<DriverNote>> DriverNoteService::listNotes(std::optional<QString> categoryId,
                                                            std::optional<QString> driverId,
                                                            std::optional<QString> search,
                                                            std::optional<DriverNoteStatus> status)
{
    // The category comes first in this method but the driver comes first in the repository. Both
    // are optional texts, so swapping them would compile and filter by the wrong id.
    QList<DriverNote> notes = co_await m_repository->listNotes(
        std::move(driverId), std::move(categoryId), status, std::move(search));
    co_return notes;
}

QCoro::Task<DriverNoteDetail> DriverNoteService::getNote(QString noteId)
{
    DriverNoteDetail detail = co_await m_repository->getNote(std::move(noteId));
    co_return detail;
}

QCoro::Task<DriverNote> DriverNoteService::upsertNote(QString body,
                                                      std::optional<QString> categoryId,
                                                      QString driverId, QString noteTypeId,
                                                      DriverNotePriority priority,
                                                      bool requiresFollowUp, QString title)
{
    // Five of these arguments are texts in another order than the parameters above, and the
    // compiler cannot catch a mix-up of title and body or of driver and type. Check the order
    // against the repository's declaration.
    DriverNote note = co_await m_repository->upsertNote(
        std::move(driverId), std::move(noteTypeId), std::move(categoryId), std::move(title),
        std::move(body), priority, requiresFollowUp);
    co_return note;
}

QCoro::Task<DriverNote> DriverNoteService::completeNote(QString noteId)
{
    DriverNote note = co_await m_repository->completeNote(std::move(noteId));
    co_return note;
}

QCoro::Task<DriverNote> DriverNoteService::archiveNote(QString noteId)
{
    DriverNote note = co_await m_repository->archiveNote(std::move(noteId));
    co_return note;
}

QCoro::Task<DriverNote> DriverNoteService::restoreNote(QString noteId)
{
    DriverNote note = co_await m_repository->restoreNote(std::move(noteId));
    co_return note;
}

QCoro::Task<QList<DriverNoteHistoryEntry>> DriverNoteService::listHistory(QString noteId)
{
    QList<DriverNoteHistoryEntry> history = co_await m_repository->listHistory(std::move(noteId));
    co_return history;
}

QCoro::Task<QList<DriverNote>> DriverNoteService::listDriverTimeline(QString driverId)
{
    QList<DriverNote> notes = co_await m_repository->listDriverTimeline(std::move(driverId));
    co_return notes;
}

QCoro::Task<QList<DriverNoteFollowUpEntry>>
DriverNoteService::listFollowUpCalendar(std::optional<QString> categoryId,
                                        std::optional<platform::DateTime> from,
                                        std::optional<platform::DateTime> to)
{
    // Both bounds have the same type, so their order counts: from, then to. An unset bound is
    // passed on unset.
    QList<DriverNoteFollowUpEntry> entries = co_await m_repository->listFollowUpCalendar(
        std::move(categoryId), std::move(from), std::move(to));
    co_return entries;
}

QCoro::Task<DriverNotesDashboardSummary>
DriverNoteService::getDashboardSummary(std::optional<QString> categoryId)
{
    DriverNotesDashboardSummary summary
        = co_await m_repository->getDashboardSummary(std::move(categoryId));
    co_return summary;
}

QCoro::Task<QList<DriverNoteCategory>> DriverNoteService::listCategories(bool includeInactive)
{
    // The flag goes through as it is; leaving inactive entries out is not done here.
    QList<DriverNoteCategory> categories = co_await m_repository->listCategories(includeInactive);
    co_return categories;
}

QCoro::Task<DriverNoteCategory> DriverNoteService::upsertCategory(QString name)
{
    DriverNoteCategory category = co_await m_repository->upsertCategory(std::move(name));
    co_return category;
}

QCoro::Task<QList<DriverNoteType>> DriverNoteService::listNoteTypes(bool includeInactive)
{
    QList<DriverNoteType> types = co_await m_repository->listNoteTypes(includeInactive);
    co_return types;
}

QCoro::Task<DriverNoteType> DriverNoteService::upsertNoteType(QString name)
{
    DriverNoteType type = co_await m_repository->upsertNoteType(std::move(name));
    co_return type;
}
