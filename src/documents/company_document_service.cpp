/*
 * Carries the screens' document requests to a repository made anew for the operation, and keeps
 * receipts in a local queue while the device is offline. Operations that depend on the active
 * drivers await _ensureActiveDrivers before calling repository(), which passes on m_activeDrivers
 * as it stands at that moment. markViewed and acknowledge choose between the backend and m_outbox
 * by asking m_isOnline; drainReceiptOutbox later sends what was queued, under the identity stored
 * with each action. All of it works through one CompanyScope, which names the signed-in user and
 * the workplace.
 */
#include "documents/company_document_service.h"

#include "backend/connectivity_status_service.h"
#include "backend/repository_factory.h"
#include "backend/send_failure.h"
#include "documents/company_document_repository.h"
#include "platform/async/settled.h"
#include "platform/errors/errors.h"
#include "platform/registry/platform_services.h"

namespace {

// The same text for each provisional receipt, so documentId and driverId tell two of them apart,
// not the id.
const QString kOfflineReceiptId = QStringLiteral("offline");

// Turns the StateError of a scope without a company into none, so that drainReceiptOutbox can
// answer 0 instead of failing. Other exceptions pass through.
std::optional<QString> documentServiceWorkplace(const CompanyScope &scope)
{
    try {
        return scope.requiredCompanyId();
    } catch (const platform::StateError &) {
        return std::nullopt;
    }
}

} // namespace

namespace company_document_service_detail {

// The work as a read that settles: true once done.
QCoro::Task<bool> done(QCoro::Task<> work)
{
    // A failure of the work is rethrown here and so reaches whoever settles this task; the true
    // only gives a task without a result something to settle to.
    co_await std::move(work);
    co_return true;
}

} // namespace company_document_service_detail

// Connectivity is asked through the lambda at each use, not captured here, so a long-lived service
// follows the device going on and off line.
CompanyDocumentService::CompanyDocumentService()
    : CompanyDocumentService(platform::PlatformServices::preferences(),
                             [] { return ConnectivityStatusService::instance().isOnline(); })
{ }

// The user service gets the same scope as the repositories, so the driver list and the documents
// belong to one workplace.
CompanyDocumentService::CompanyDocumentService(
    std::shared_ptr<platform::PreferencesStore> preferences, OnlineCheck isOnline,
    CompanyScope scope)
    : m_scope(scope)
    , m_outbox(std::move(preferences))
    , m_isOnline(std::move(isOnline))
    , m_users(scope)
{ }

// The caller owns the result and must keep it alive until the call it awaits has finished; hence
// the local variable in each operation.
std::unique_ptr<CompanyDocumentRepository> CompanyDocumentService::repository() const
{
    return RepositoryFactory::companyDocument(m_scope, m_activeDrivers);
}

// A profile with an empty id counts as nobody signed in. Callers differ in what none means: an
// empty list, nothing to drain, or a StateError for receipts.
std::optional<QString> CompanyDocumentService::signedInUserId() const
{
    const std::optional<AppUser> user = m_scope.currentProfile();
    if (!user || user->id.isEmpty())
        return std::nullopt;
    return user->id;
}

// Reads the users again on every call. The list is built aside and assigned only once complete, so
// a failed read leaves the previous drivers in place. Of an office user, an inactive driver and an
// active driver, only the last is kept.
QCoro::Task<> CompanyDocumentService::_ensureActiveDrivers()
{
    const QList<AppUser> users = co_await m_users.getUsers();
    QList<AppUser> drivers;
    for (const AppUser &user : users) {
        if (user.role == UserRole::driver && user.isActive)
            drivers.append(user);
    }
    m_activeDrivers = drivers;
}

QCoro::Task<QList<CompanyDocument>> CompanyDocumentService::getOfficeDocuments()
{
    // The list needs no drivers: they are read beside it, for what this service is asked next,
    // and both are awaited whatever either did.
    QCoro::Task<platform::Settled<bool>> driversRead
        = platform::settle(company_document_service_detail::done(_ensureActiveDrivers()));
    // Made while the driver read may still be running, so it can carry the previous driver list.
    // It must outlive listRead: letting a driver failure out at the first await would destroy it
    // under a list read still in progress, which is why both are settled.
    const auto documents = repository();
    QCoro::Task<platform::Settled<QList<CompanyDocument>>> listRead
        = platform::settle(documents->getOfficeDocuments());
    const platform::Settled<bool> drivers = co_await std::move(driversRead);
    platform::Settled<QList<CompanyDocument>> listed = co_await std::move(listRead);
    // Must come before take(), since a failed list read has no value to take. A failed driver read
    // fails the call even if the list arrived.
    platform::raiseFirstFailure(drivers, listed);
    co_return listed.take();
}

QCoro::Task<QList<DriverDocumentItem>> CompanyDocumentService::getDriverDocuments()
{
    co_await _ensureActiveDrivers();
    // Asked after the driver read, so a sign-out during that wait gives the empty list rather than
    // the former user's documents.
    const std::optional<QString> userId = signedInUserId();
    if (!userId)
        co_return QList<DriverDocumentItem>();
    const auto documents = repository();
    const QList<DriverDocumentItem> items
        = co_await documents->getDriverDocuments(*userId, platform::DateTime::nowUtc());
    co_return items;
}

QCoro::Task<std::optional<CompanyDocument>>
CompanyDocumentService::getDocumentById(QString documentId)
{
    const auto documents = repository();
    const std::optional<CompanyDocument> document = co_await documents->getDocumentById(documentId);
    co_return document;
}

// Only the storage path is used, so the link is for the file of exactly the document passed in,
// whatever its family has published since.
QCoro::Task<std::optional<QString>> CompanyDocumentService::getSignedUrl(CompanyDocument document)
{
    const auto documents = repository();
    const std::optional<QString> url = co_await documents->getSignedUrl(document.storagePath);
    co_return url;
}

QCoro::Task<CompanyDocument> CompanyDocumentService::uploadDocument(DocumentUploadRequest request)
{
    co_await _ensureActiveDrivers();
    const auto documents = repository();
    const CompanyDocument uploaded = co_await documents->uploadDocument(std::move(request));
    co_return uploaded;
}

QCoro::Task<CompanyDocument> CompanyDocumentService::replaceDocument(QString familyId,
                                                                     DocumentUploadRequest request)
{
    // Overwrites any family the request already named; the rest is an ordinary upload, including
    // its refresh of the drivers.
    request.familyId = familyId;
    const CompanyDocument uploaded = co_await uploadDocument(std::move(request));
    co_return uploaded;
}

QCoro::Task<> CompanyDocumentService::archiveFamily(QString familyId)
{
    const auto documents = repository();
    co_await documents->archiveFamily(familyId);
}

// Drivers are refreshed first because the repository receives them when it is made;
// getAssignmentsForFamily goes without that read.
QCoro::Task<DocumentFamilyReport> CompanyDocumentService::getFamilyReport(QString familyId)
{
    co_await _ensureActiveDrivers();
    const auto documents = repository();
    const DocumentFamilyReport report
        = co_await documents->getFamilyReport(familyId, platform::DateTime::nowUtc());
    co_return report;
}

QCoro::Task<QList<DocumentAssignment>>
CompanyDocumentService::getAssignmentsForFamily(QString familyId)
{
    const auto documents = repository();
    const QList<DocumentAssignment> assignments
        = co_await documents->getAssignmentsForFamily(familyId);
    co_return assignments;
}

// Workplace and user are checked before the connectivity branch, so a missing one raises a
// StateError offline too and no receipt is queued without an owner.
QCoro::Task<DocumentReceipt> CompanyDocumentService::markViewed(CompanyDocument document)
{
    const QString companyId = m_scope.requiredCompanyId();
    const std::optional<QString> userId = signedInUserId();
    if (!userId)
        throw platform::StateError(QStringLiteral("Sign in as a driver to view documents."));

    if (m_isOnline()) {
        const auto documents = repository();
        const DocumentReceipt receipt = co_await documents->markViewed(document.id);
        // The queue is keyed by document and receipt type. The entry goes only after the backend
        // has answered, so a failed call leaves an earlier offline view waiting for the drain.
        const std::pair<QString, PendingDocumentReceiptType> queuedKey{
            document.id, PendingDocumentReceiptType::viewed};
        co_await m_outbox.remove(queuedKey);
        co_return receipt;
    }

    // One instant serves the queued action and the provisional receipt, so the two agree.
    const platform::DateTime now = platform::DateTime::nowUtc();
    PendingDocumentReceiptAction action;
    action.documentId = document.id;
    action.companyId = companyId;
    action.driverId = *userId;
    action.type = PendingDocumentReceiptType::viewed;
    action.enqueuedAt = now;
    co_await m_outbox.enqueue(std::move(action));

    // Built only after the enqueue has finished: if storing the action fails, the caller gets the
    // failure and not a receipt for something that was never kept.
    DocumentReceipt provisional;
    provisional.id = kOfflineReceiptId;
    provisional.companyId = companyId;
    provisional.documentId = document.id;
    provisional.driverId = *userId;
    provisional.firstViewedAt = now;
    provisional.lastViewedAt = now;
    co_return provisional;
}

QCoro::Task<DocumentReceipt> CompanyDocumentService::acknowledge(CompanyDocument document)
{
    const QString companyId = m_scope.requiredCompanyId();
    const std::optional<QString> userId = signedInUserId();
    if (!userId)
        throw platform::StateError(QStringLiteral("Sign in as a driver to acknowledge documents."));
    // Both branches use this wording. Offline it is stored with the action, so the drain sends the
    // text that applied when the driver acknowledged.
    const QString wording = CompanyDocumentRepository::defaultAcknowledgementText;

    if (m_isOnline()) {
        const auto documents = repository();
        const DocumentReceipt receipt = co_await documents->acknowledge(document.id, wording);
        // Removes only the queued acknowledgement; a queued view of the same document has another
        // key and stays for the drain.
        const std::pair<QString, PendingDocumentReceiptType> queuedKey{
            document.id, PendingDocumentReceiptType::acknowledged};
        co_await m_outbox.remove(queuedKey);
        co_return receipt;
    }

    const platform::DateTime now = platform::DateTime::nowUtc();
    PendingDocumentReceiptAction action;
    action.documentId = document.id;
    action.companyId = companyId;
    action.driverId = *userId;
    action.type = PendingDocumentReceiptType::acknowledged;
    action.enqueuedAt = now;
    action.acknowledgementText = wording;
    co_await m_outbox.enqueue(std::move(action));

    DocumentReceipt provisional;
    provisional.id = kOfflineReceiptId;
    provisional.companyId = companyId;
    provisional.documentId = document.id;
    provisional.driverId = *userId;
    // Acknowledging offline also counts as viewing, so all three times are the same instant. The
    // version is that of the document passed in: acknowledging version 3 answers 3.
    provisional.firstViewedAt = now;
    provisional.lastViewedAt = now;
    provisional.acknowledgedAt = now;
    provisional.acknowledgedVersion = document.version;
    provisional.acknowledgementTextSnapshot = wording;
    co_return provisional;
}

QCoro::Task<int> CompanyDocumentService::drainReceiptOutbox()
{
    // User and workplace are fixed before the first await; the loop compares both the session and
    // each action with these values, not with whoever is signed in later.
    const std::optional<QString> userId = signedInUserId();
    const std::optional<QString> companyId = documentServiceWorkplace(m_scope);
    if (!m_isOnline() || !userId || !companyId)
        co_return 0;

    // A snapshot: receipts queued while this pass runs wait for the next one.
    const QList<PendingDocumentReceiptAction> queued = co_await m_outbox.pending();
    int sent = 0;
    for (const PendingDocumentReceiptAction &action : queued) {
        // Sent only while its owner is still signed in to its workplace: a repository sends for
        // whoever the session names at the call, and a receipt sent into another workplace is
        // refused for good and lost. A switch during the pass ends it; the pass the switch starts
        // sends the new workplace's receipts.
        if (!m_scope.actsFor(*userId, *companyId))
            break;
        // Skipped actions stay queued. With receipts of drivers A, B and A and A signed in, the
        // first and third are sent, the answer is 2 and B's remains.
        if (action.driverId != *userId || action.companyId != *companyId)
            continue;
        const auto documents = repository();
        // Kept for after the handler, because C++ does not allow co_await inside a catch block and
        // a refused receipt still has to be removed by one.
        std::exception_ptr failure;
        try {
            if (action.type == PendingDocumentReceiptType::acknowledged) {
                const QString wording = action.acknowledgementText.value_or(
                    CompanyDocumentRepository::defaultAcknowledgementText);
                co_await documents->acknowledge(action.documentId, wording);
            } else {
                co_await documents->markViewed(action.documentId);
            }
            // Counts successes only: if the second of three receipts is refused for good, all
            // three leave the queue and the answer is 2.
            ++sent;
        } catch (...) {
            failure = std::current_exception();
        }
        // A receipt refused for good is refused on every pass: it must not hold back the ones
        // behind it.
        if (failure && SendFailure::kindOf(failure) != SendFailureKind::refused)
            std::rethrow_exception(failure);
        // Reached after a success or a final refusal. Removing after the send means that a pass
        // cut off in between sends the receipt again instead of losing it.
        co_await m_outbox.remove(action.outboxKey());
    }
    co_return sent;
}
