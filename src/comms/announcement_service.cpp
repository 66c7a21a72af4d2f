/*
 * Passes office and driver announcement calls to one repository and keeps receipts that could not
 * be delivered. A view or acknowledgement goes to the repository first; if that throws,
 * queueReceipt puts it in the outbox and the original exception is raised again.
 * drainReceiptOutbox later reads the same outbox and sends its entries through the same two
 * repository calls. The live calls and the drain share the repository and the outbox, while the
 * session scope is consulted only by the drain.
 */
#include "comms/announcement_service.h"

#include <exception>

#include "backend/company_scope.h"
#include "backend/repository_factory.h"
#include "backend/send_failure.h"
#include "comms/announcement_repository.h"
#include "platform/registry/platform_services.h"
#include "platform/time/clock.h"

namespace {

// An absent id and an empty one both count as not given. A true answer also means the optional
// holds a value, which the callers rely on when they dereference it.
bool isGiven(const std::optional<QString> &id)
{
    return id && !id->isEmpty();
}

} // namespace

AnnouncementService::AnnouncementService()
    : AnnouncementService(RepositoryFactory::announcements(),
                          platform::PlatformServices::preferences())
{ }

// The scope is not a parameter: m_scope is default constructed whichever repository is passed in.
// The repository becomes the service's own, the store stays shared.
AnnouncementService::AnnouncementService(std::unique_ptr<AnnouncementRepository> repository,
                                         std::shared_ptr<platform::PreferencesStore> store)
    : m_repository(std::move(repository))
    , m_outbox(std::move(store))
{ }

// Defined here because the header only forward-declares AnnouncementRepository, and the unique_ptr
// needs the complete type to delete it. Declaring a destructor also suppresses the implicit moves,
// hence the two below.
AnnouncementService::~AnnouncementService() = default;
AnnouncementService::AnnouncementService(AnnouncementService &&) noexcept = default;
AnnouncementService &AnnouncementService::operator=(AnnouncementService &&) noexcept = default;

QCoro::Task<QList<Announcement>>
AnnouncementService::listOfficeAnnouncements(std::optional<AnnouncementPublicationStatus> status,
                                             std::optional<platform::DateTime> publishFrom,
                                             std::optional<platform::DateTime> publishTo)
{
    // An absent status or bound stays absent in the filter, so narrowing the list is left entirely
    // to the repository.
    OfficeAnnouncementFilter filter;
    filter.status = status;
    filter.publishFrom = publishFrom;
    filter.publishTo = publishTo;
    co_return co_await m_repository->listOfficeAnnouncements(filter);
}

QCoro::Task<QList<AnnouncementCategory>> AnnouncementService::listCategories(bool includeInactive)
{
    co_return co_await m_repository->listCategories(includeInactive);
}

// The id is taken by value, as in the other coroutines here: the copy lives in the coroutine
// frame, where a reference could dangle once the caller goes on during a suspension.
QCoro::Task<AnnouncementDetail> AnnouncementService::getOfficeAnnouncement(QString announcementId)
{
    co_return co_await m_repository->getOfficeAnnouncement(announcementId);
}

QCoro::Task<QList<AnnouncementRecipientStatusRow>>
AnnouncementService::listRecipientStatus(QString announcementId)
{
    co_return co_await m_repository->listRecipientStatus(announcementId);
}

QCoro::Task<AnnouncementDashboardSummary> AnnouncementService::getDashboardSummary()
{
    co_return co_await m_repository->getDashboardSummary();
}

QCoro::Task<DriverAnnouncementSummary> AnnouncementService::getDriverSummary()
{
    co_return co_await m_repository->getDriverSummary();
}

QCoro::Task<QList<Announcement>>
AnnouncementService::listDriverAnnouncements(std::optional<QString> filter)
{
    co_return co_await m_repository->listDriverAnnouncements(filter);
}

QCoro::Task<AnnouncementDetail> AnnouncementService::getDriverAnnouncement(QString announcementId)
{
    co_return co_await m_repository->getDriverAnnouncement(announcementId);
}

QCoro::Task<AnnouncementDetail> AnnouncementService::upsertDraft(QString body, QString categoryId,
                                                                 bool requiresAcknowledgement,
                                                                 QString title,
                                                                 std::optional<QString> draftId)
{
    AnnouncementDraft draft;
    // An empty draft id is treated like an absent one and leaves the draft's id unset, so an empty
    // string never reaches the repository as an id.
    if (isGiven(draftId))
        draft.id = draftId;
    draft.categoryId = categoryId;
    draft.title = title;
    draft.body = body;
    draft.severity = AnnouncementSeverity::info;
    draft.requiresAcknowledgement = requiresAcknowledgement;
    draft.scopeType = AnnouncementRecipientScopeType::allActiveDrivers;
    co_return co_await m_repository->upsertDraft(draft);
}

QCoro::Task<Announcement> AnnouncementService::publishAnnouncement(QString announcementId)
{
    co_return co_await m_repository->publishAnnouncement(announcementId);
}

QCoro::Task<Announcement> AnnouncementService::archiveAnnouncement(QString announcementId)
{
    co_return co_await m_repository->archiveAnnouncement(announcementId);
}

QCoro::Task<> AnnouncementService::queueReceipt(PendingAnnouncementReceiptAction action,
                                                QString announcementId, QString companyId,
                                                QString driverId, QString versionId)
{
    PendingAnnouncementReceipt pending;
    // The id is made from action, announcement and version, without driver or workplace. It is the
    // key by which the drain removes the entry again.
    pending.clientOperationId
        = PendingAnnouncementReceipt::operationIdFor(action, announcementId, versionId);
    pending.companyId = companyId;
    pending.driverId = driverId;
    pending.announcementId = announcementId;
    pending.versionId = versionId;
    pending.action = action;
    pending.enqueuedAt = platform::Clock::nowUtc();
    // The wording is stored with the acknowledgement so that a later drain sends what applied when
    // the driver acknowledged, even if the constant has changed since. A view leaves it unset.
    if (action == PendingAnnouncementReceiptAction::acknowledge)
        pending.wordingSnapshot = AnnouncementRepository::acknowledgementWording;
    co_await m_outbox.enqueue(pending);
}

QCoro::Task<AnnouncementReceipt> AnnouncementService::recordView(QString announcementId,
                                                                 std::optional<QString> companyId,
                                                                 std::optional<QString> driverId,
                                                                 QString versionId,
                                                                 bool queueOnFailure)
{
    // A catch block may not contain co_await, so the exception is kept here and the queueing
    // happens after the handler. Success returns from inside the try, so the code below runs only
    // with a failure set, as rethrow_exception requires.
    std::exception_ptr failure;
    try {
        co_return co_await m_repository->recordView(announcementId, versionId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (queueOnFailure && isGiven(companyId) && isGiven(driverId))
        co_await queueReceipt(PendingAnnouncementReceiptAction::view, announcementId, *companyId,
                              *driverId, versionId);
    std::rethrow_exception(failure);
}

QCoro::Task<AnnouncementReceipt> AnnouncementService::acknowledge(QString announcementId,
                                                                  std::optional<QString> companyId,
                                                                  std::optional<QString> driverId,
                                                                  QString versionId)
{
    std::exception_ptr failure;
    try {
        co_return co_await m_repository->acknowledge(
            announcementId, versionId, AnnouncementRepository::acknowledgementWording);
    } catch (...) {
        failure = std::current_exception();
    }
    // There is no switch to turn queueing off here, unlike recordView. The kind of failure is not
    // looked at either: a refused acknowledgement is queued too, and the drain drops it if it is
    // refused again.
    if (isGiven(companyId) && isGiven(driverId))
        co_await queueReceipt(PendingAnnouncementReceiptAction::acknowledge, announcementId,
                              *companyId, *driverId, versionId);
    std::rethrow_exception(failure);
}

// Example with three matching receipts: if the second is refused, all three leave the queue and
// the answer is 2. If the second fails in another way, the first is gone, the second and third
// stay, and the exception replaces the count.
QCoro::Task<int> AnnouncementService::drainReceiptOutbox(QString driverId, QString companyId)
{
    // The loop walks a local copy of the list, so removing entries does not disturb it. A receipt
    // queued while the pass is suspended waits for the next call.
    const QList<PendingAnnouncementReceipt> pending = co_await m_outbox.pending();
    int sent = 0;
    for (const PendingAnnouncementReceipt &receipt : pending) {
        // The repository sends for whoever the session names at the call: a receipt sent into
        // another workplace is refused for good and lost. A sign-out or a switch during the pass
        // ends it; the pass the switch starts sends the new workplace's receipts.
        if (!m_scope.actsFor(driverId, companyId))
            break;
        // Receipts that do not match are skipped without being removed. The check for an empty
        // driver id keeps an empty argument from matching receipts stored with an empty driver.
        if (driverId.isEmpty() || receipt.driverId != driverId || receipt.companyId != companyId)
            continue;
        std::exception_ptr failure;
        try {
            // A receipt without stored wording falls back to the present constant.
            if (receipt.action == PendingAnnouncementReceiptAction::acknowledge)
                co_await m_repository->acknowledge(
                    receipt.announcementId, receipt.versionId,
                    receipt.wordingSnapshot.value_or(
                        AnnouncementRepository::acknowledgementWording));
            else
                co_await m_repository->recordView(receipt.announcementId, receipt.versionId);
            // Counted only once the send has completed, so a refused receipt is removed below but
            // not included in the answer.
            ++sent;
        } catch (...) {
            failure = std::current_exception();
        }
        // Sending a refused receipt again gets the same answer, so it must not hold back the
        // receipts behind it.
        if (failure && SendFailure::kindOf(failure) != SendFailureKind::refused)
            std::rethrow_exception(failure);
        // Reached after a delivery and after a refusal. Removal comes after the send: if the pass
        // is cut off between the two, the receipt is still queued and is sent again, whereas the
        // other order could lose it.
        co_await m_outbox.remove(receipt.clientOperationId);
    }
    co_return sent;
}
