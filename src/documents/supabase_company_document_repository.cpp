/*
 * Reads documents, assignments and receipts straight from their tables, and makes changes through
 * server functions called by name. The documents of a whole workplace are read at once and cut
 * down to the newest version of each family; the family report and a driver's list both start from
 * that result. Assignments are looked up by family but receipts by single document, which is why
 * two different keys run through the code. An upload has a fixed order: check, store the bytes,
 * register the document, then assign its family.
 */
#include "documents/supabase_company_document_repository.h"

#include <QHash>
#include <algorithm>

#include "backend/repository_call.h"
#include "backend/supabase_client_provider.h"
#include "devices/document_id.h"
#include "documents/company_document_rows.h"
#include "documents/document_mime_types.h"
#include "documents/document_status_calculator.h"
#include "platform/async/settled.h"
#include "platform/errors/errors.h"

namespace {

using platform::supabase::Order;
using platform::supabase::PostgrestQuery;
using RepositoryCall::writeCall;
using SupabaseRowMappers::StrictColumns::listOf;
using SupabaseRowMappers::StrictColumns::orNull;

const QString kDocuments = QStringLiteral("company_documents");
const QString kAssignments = QStringLiteral("document_assignments");
const QString kReceipts = QStringLiteral("document_receipts");

// Shared by uploadDocument and assignDocument, so both assign through the same server function.
const QString kAssignDocument = QStringLiteral("assign_company_document");

// Builds the parameters of the assign function. The driver ids are sent only for selectedDrivers;
// under another scope p_driver_ids is null, even when the caller passed a list.
Json assignmentParams(const QString &familyId, DocumentAssignmentScope scope,
                      const QStringList &driverIds)
{
    return Json{{"p_family_id", familyId},
                {"p_scope", documentAssignmentScopeWireValue(scope)},
                {"p_driver_ids",
                 scope == DocumentAssignmentScope::selectedDrivers
                     ? platform::json::fromStringList(driverIds)
                     : Json()}};
}

// The newest version of each family, newest publication first; rows come newest publication
// first, so at equal versions the one met first stays.
QList<CompanyDocument> latestPerFamily(const QList<CompanyDocument> &documents)
{
    QList<CompanyDocument> latest;
    // Maps a family to its slot in the result, so a newer version can replace an older one in
    // place without a search.
    QHash<QString, qsizetype> indexOfFamily;
    for (const CompanyDocument &document : documents) {
        const auto found = indexOfFamily.constFind(document.familyId);
        if (found == indexOfFamily.cend()) {
            indexOfFamily.insert(document.familyId, latest.size());
            latest.append(document);
        } else if (document.version > latest[*found].version) {
            // Only a strictly higher version replaces the slot. The slot keeps its position,
            // though, which may no longer fit the replacement's publication date.
            latest[*found] = document;
        }
    }
    // Replacing in place can break the order. With rows A v1, B v1, A v2, newest publication
    // first, the loop leaves A v2 before B v1; the sort puts B first, as it was published later.
    // Being stable, it keeps the order of families published at the same moment.
    std::stable_sort(latest.begin(), latest.end(),
                     [](const CompanyDocument &a, const CompanyDocument &b) {
                         return a.publishedAt.isAfter(b.publishedAt);
                     });
    return latest;
}

// Returns a pointer into the given list, or null when the id is not there. It is valid only while
// that list lives unchanged, so coroutines pass their own local copy.
const AppUser *driverIn(const QList<AppUser> &drivers, const QString &id)
{
    for (const AppUser &user : drivers) {
        if (user.id == id)
            return &user;
    }
    return nullptr;
}

// The parameters here and in the helpers below are taken by value because a coroutine may resume
// after the caller's arguments are gone; a reference could dangle by then.
QCoro::Task<QList<CompanyDocument>> officeDocuments(QString companyId)
{
    // The descending order is required by latestPerFamily, which keeps the first row it meets
    // among equal versions. Archived and not yet published documents are not filtered out here;
    // getDriverDocuments does that itself.
    const PostgrestQuery query = SupabaseClientProvider::client()
                                     .from(kDocuments)
                                     .select()
                                     .eq(QStringLiteral("company_id"), companyId)
                                     .order(QStringLiteral("published_at"), Order::Descending);
    const Json rows = co_await query.execute();
    co_return latestPerFamily(listOf(rows, &SupabaseRowMappers::companyDocumentFromRow));
}

// Returns every assignment row of one family, unmerged: a driver may be covered by several of
// them, so callers must allow for duplicates.
QCoro::Task<QList<DocumentAssignment>> assignmentsOf(QString companyId, QString familyId)
{
    const PostgrestQuery query = SupabaseClientProvider::client()
                                     .from(kAssignments)
                                     .select()
                                     .eq(QStringLiteral("company_id"), companyId)
                                     .eq(QStringLiteral("family_id"), familyId);
    const Json rows = co_await query.execute();
    co_return listOf(rows, &SupabaseRowMappers::documentAssignmentFromRow);
}

// None means that the driver has no receipt for this document, which is an ordinary state and not
// a failure.
QCoro::Task<std::optional<DocumentReceipt>> receiptOf(QString documentId, QString driverId)
{
    const PostgrestQuery query = SupabaseClientProvider::client()
                                     .from(kReceipts)
                                     .select()
                                     .eq(QStringLiteral("document_id"), documentId)
                                     .eq(QStringLiteral("driver_id"), driverId);
    const std::optional<Json> row = co_await query.maybeSingle();
    if (!row)
        co_return std::nullopt;
    co_return SupabaseRowMappers::documentReceiptFromRow(*row);
}

// The assignments of the families, in one read.
QCoro::Task<QList<DocumentAssignment>> assignmentsOfFamilies(QString companyId,
                                                             QStringList familyIds)
{
    // The in filter takes its values as one JSON array. getDriverDocuments returns early when it
    // has no documents, so it does not call this with an empty list.
    Json ids = Json::array();
    for (const QString &id : std::as_const(familyIds))
        ids.push_back(id);
    const PostgrestQuery query = SupabaseClientProvider::client()
                                     .from(kAssignments)
                                     .select()
                                     .eq(QStringLiteral("company_id"), companyId)
                                     .in(QStringLiteral("family_id"), std::move(ids));
    const Json rows = co_await query.execute();
    co_return listOf(rows, &SupabaseRowMappers::documentAssignmentFromRow);
}

// The driver's receipts of the documents, in one read.
QCoro::Task<QList<DocumentReceipt>> receiptsOf(QStringList documentIds, QString driverId)
{
    Json ids = Json::array();
    for (const QString &id : std::as_const(documentIds))
        ids.push_back(id);
    const PostgrestQuery query = SupabaseClientProvider::client()
                                     .from(kReceipts)
                                     .select()
                                     .in(QStringLiteral("document_id"), std::move(ids))
                                     .eq(QStringLiteral("driver_id"), driverId);
    const Json rows = co_await query.execute();
    co_return listOf(rows, &SupabaseRowMappers::documentReceiptFromRow);
}

} // namespace

// Every operation takes the workplace and the driver list before its first suspension, so
// nothing touches the repository once the request is under way.

SupabaseCompanyDocumentRepository::SupabaseCompanyDocumentRepository(
    CompanyScope scope, std::unique_ptr<StorageGateway> storage, QList<AppUser> drivers)
    : m_scope(std::move(scope))
    , m_storage(std::move(storage))
    , m_drivers(std::move(drivers))
{ }

QCoro::Task<CompanyDocument>
SupabaseCompanyDocumentRepository::uploadDocument(DocumentUploadRequest request)
{
    // The refusal check comes before anything is sent, so a rejected file leaves neither stored
    // bytes nor a row. The refusal text itself becomes the error's message.
    const QString company = companyId();
    if (const std::optional<QString> refusal = DocumentMimeTypes::validateUpload(
            request.fileName, request.bytes.size(), request.mimeType))
        throw platform::StateError(*refusal);

    // A newly generated id goes into the path on each upload, also when the file is a further
    // version of an existing family.
    const QString path
        = CompanyDocument::storagePathFor(company, generateDocumentId(), request.fileName);
    // The size must be read now: the bytes are moved into the upload on the next line, and
    // request.bytes can't be relied on for p_file_size_bytes afterwards.
    const qint64 byteCount = request.bytes.size();
    co_await m_storage->uploadCompanyDocumentAtPath(std::move(request.bytes), request.mimeType,
                                                    path);

    // The row is registered only after the upload has succeeded, so p_storage_path names a file
    // that is already stored. Without a family id, p_family_id goes out as null.
    Json params{{"p_title", request.title},
                {"p_description", orNull(request.description)},
                {"p_category", request.category},
                {"p_storage_path", path},
                {"p_original_filename", request.fileName},
                {"p_mime_type", request.mimeType},
                {"p_file_size_bytes", byteCount},
                {"p_requires_acknowledgement", request.requiresAcknowledgement},
                {"p_published_at", request.publishedAt.toUtcIsoString()},
                {"p_expires_at", orNull(request.expiresAt)},
                {"p_family_id", orNull(request.familyId)}};
    const CompanyDocument document
        = co_await writeCall(QStringLiteral("register_company_document"),
                             RepositoryCall::inWorkplace(m_scope, std::move(params)),
                             &SupabaseRowMappers::companyDocumentFromRow);
    // The family id is taken from the registered document and not from the request, because the
    // request may have carried none.
    co_await writeCall(
        kAssignDocument,
        RepositoryCall::inWorkplace(
            m_scope,
            assignmentParams(document.familyId, request.assignmentScope, request.driverIds)));
    co_return document;
}

// Passes the scope and drivers on as given; assignmentParams drops the driver ids unless the scope
// is selectedDrivers. The server's answer is not read.
QCoro::Task<> SupabaseCompanyDocumentRepository::assignDocument(QString familyId,
                                                                DocumentAssignmentScope scope,
                                                                QStringList driverIds)
{
    co_await writeCall(
        kAssignDocument,
        RepositoryCall::inWorkplace(m_scope, assignmentParams(familyId, scope, driverIds)));
}

// Takes a family id, not the id of a single document.
QCoro::Task<> SupabaseCompanyDocumentRepository::archiveFamily(QString familyId)
{
    Json params{{"p_family_id", familyId}};
    co_await writeCall(QStringLiteral("archive_company_document_family"),
                       RepositoryCall::inWorkplace(m_scope, std::move(params)));
}

// The storage gateway makes the URL; when it has none to give, the caller receives none as well.
QCoro::Task<std::optional<QString>>
SupabaseCompanyDocumentRepository::getSignedUrl(QString storagePath)
{
    const std::optional<QString> url
        = co_await m_storage->getCompanyDocumentReadableUrl(std::move(storagePath));
    co_return url;
}

// Finds a document by its own id without going through latestPerFamily, so an older version of a
// family can be fetched too. The company filter makes a document of another workplace come back as
// none.
QCoro::Task<std::optional<CompanyDocument>>
SupabaseCompanyDocumentRepository::getDocumentById(QString documentId)
{
    const QString company = companyId();
    const PostgrestQuery query = SupabaseClientProvider::client()
                                     .from(kDocuments)
                                     .select()
                                     .eq(QStringLiteral("id"), documentId)
                                     .eq(QStringLiteral("company_id"), company);
    const std::optional<Json> row = co_await query.maybeSingle();
    if (!row)
        co_return std::nullopt;
    co_return SupabaseRowMappers::companyDocumentFromRow(*row);
}

QCoro::Task<QList<DocumentAssignment>>
SupabaseCompanyDocumentRepository::getAssignmentsForFamily(QString familyId)
{
    const QString company = companyId();
    const QList<DocumentAssignment> assignments = co_await assignmentsOf(company, familyId);
    co_return assignments;
}

QCoro::Task<std::optional<DocumentReceipt>>
SupabaseCompanyDocumentRepository::_receipt(QString documentId, QString driverId)
{
    return receiptOf(std::move(documentId), std::move(driverId));
}

// Builds the report in two passes: first the distinct recipients from the family's assignments,
// then one receipt read per recipient, awaited one after another. The number of requests therefore
// grows with the number of recipients.
QCoro::Task<DocumentFamilyReport>
SupabaseCompanyDocumentRepository::getFamilyReport(QString familyId, platform::DateTime now)
{
    const QString company = companyId();
    // A local copy lives in the coroutine's frame, so pointers from driverIn stay valid across the
    // awaits below. Copying a QList is cheap, as its data is shared until changed.
    const QList<AppUser> drivers = m_drivers;
    const QList<CompanyDocument> documents = co_await officeDocuments(company);
    // officeDocuments holds one entry per family, so the first match is the family's newest
    // version. The report and its receipts concern that version alone.
    const auto newest
        = std::find_if(documents.cbegin(), documents.cend(), [&](const CompanyDocument &document) {
              return document.familyId == familyId;
          });
    if (newest == documents.cend())
        throw platform::StateError(QStringLiteral("Document family not found."));

    DocumentFamilyReport report;
    report.document = *newest;
    const QList<DocumentAssignment> assignments = co_await assignmentsOf(company, familyId);

    QStringList recipients;
    // Keeps each id once, in order of first appearance. If a and b are the active drivers, an
    // allDrivers assignment plus single ones for b and c gives a, b, c, and an assignedCount of 3.
    const auto addRecipient = [&](const QString &id) {
        if (!recipients.contains(id))
            recipients.append(id);
    };
    for (const DocumentAssignment &assignment : assignments) {
        // An allDrivers assignment is expanded from the driver list and takes in active drivers
        // only. A single assignment is added as it stands, even when its driver is not in the
        // list.
        if (assignment.scope == DocumentAssignmentScope::allDrivers) {
            for (const AppUser &user : drivers) {
                if (user.isActive)
                    addRecipient(user.id);
            }
        } else if (assignment.driverId) {
            addRecipient(*assignment.driverId);
        }
    }

    for (const QString &recipient : std::as_const(recipients)) {
        const std::optional<DocumentReceipt> receipt
            = co_await receiptOf(report.document.id, recipient);
        const DriverDocumentStatus status
            = DocumentStatusCalculator::statusFor(report.document, now, receipt);
        // May be null for a recipient assigned by id who is not in the driver list; the id is then
        // shown in place of a name.
        const AppUser *known = driverIn(drivers, recipient);
        const bool viewedOnce = receipt && receipt->firstViewedAt;
        // Expired and acknowledged recipients are counted once, under that status alone. The other
        // two statuses share a branch that goes by the receipt's first view and can raise two
        // counters.
        switch (status) {
        case DriverDocumentStatus::expired:
            ++report.expiredCount;
            break;
        case DriverDocumentStatus::acknowledged:
            ++report.acknowledgedCount;
            break;
        case DriverDocumentStatus::newDocument:
        case DriverDocumentStatus::viewed:
            if (viewedOnce)
                ++report.viewedCount;
            // A recipient who has viewed a document that requires acknowledgement counts as both
            // viewed and outstanding. If none is required, a viewed one counts only as viewed and
            // an unviewed one only as outstanding. The counters can therefore add up to more than
            // assignedCount.
            if (report.document.requiresAcknowledgement || !viewedOnce)
                ++report.outstandingCount;
            break;
        }
        report.recipients.append(DocumentRecipientStatus{
            known ? known->displayName : recipient,
            status,
            receipt ? receipt->acknowledgedAt : std::nullopt,
        });
    }
    report.assignedCount = static_cast<int>(recipients.size());
    co_return report;
}

// Not a coroutine itself: an exception from companyId() leaves this call directly, while one from
// the read arrives through the returned task.
QCoro::Task<QList<CompanyDocument>> SupabaseCompanyDocumentRepository::getOfficeDocuments()
{
    return officeDocuments(companyId());
}

// Narrows the workplace's documents to those published and not archived, fetches their assignments
// and the driver's receipts in bulk, then joins them in memory. The result keeps the order of
// officeDocuments, newest publication first.
QCoro::Task<QList<DriverDocumentItem>>
SupabaseCompanyDocumentRepository::getDriverDocuments(QString driverId, platform::DateTime now)
{
    const QString company = companyId();
    const QList<AppUser> drivers = m_drivers;
    const QList<CompanyDocument> documents = co_await officeDocuments(company);
    QList<CompanyDocument> shown;
    QStringList familyIds;
    QStringList documentIds;
    for (const CompanyDocument &document : documents) {
        // Filtering before the bulk reads keeps the ids of hidden documents out of both requests.
        if (document.archivedAt || document.publishedAt.isAfter(now))
            continue;
        shown.append(document);
        if (!familyIds.contains(document.familyId))
            familyIds.append(document.familyId);
        documentIds.append(document.id);
    }
    QList<DriverDocumentItem> items;
    if (shown.isEmpty())
        co_return items;
    // Every document's assignments and the driver's receipts come in two reads asked for
    // together, not two per document one after another.
    QCoro::Task<platform::Settled<QList<DocumentAssignment>>> assignmentsRead
        = platform::settle(assignmentsOfFamilies(company, familyIds));
    // QCoro tasks start running when created, so this read is under way before the first one is
    // awaited. Awaiting each where it is created would put them back in sequence.
    QCoro::Task<platform::Settled<QList<DocumentReceipt>>> receiptsRead
        = platform::settle(receiptsOf(documentIds, driverId));
    platform::Settled<QList<DocumentAssignment>> assignments = co_await std::move(assignmentsRead);
    platform::Settled<QList<DocumentReceipt>> receipts = co_await std::move(receiptsRead);
    // settle keeps a failure as a value, so both reads have finished before either failure is
    // raised. This must come before the take() calls, which need successful results.
    platform::raiseFirstFailure(assignments, receipts);
    QHash<QString, QList<DocumentAssignment>> assignmentsByFamily;
    for (const DocumentAssignment &assignment : assignments.take())
        assignmentsByFamily[assignment.familyId].append(assignment);
    QHash<QString, DocumentReceipt> receiptByDocument;
    for (const DocumentReceipt &receipt : receipts.take()) {
        // Should a document have several receipts, the first one received is kept.
        if (!receiptByDocument.contains(receipt.documentId))
            receiptByDocument.insert(receipt.documentId, receipt);
    }
    for (const CompanyDocument &document : std::as_const(shown)) {
        bool assigned = false;
        // A family without assignments yields an empty list here, so its document stays unassigned
        // and is left out.
        for (const DocumentAssignment &assignment : assignmentsByFamily.value(document.familyId)) {
            if (assignment.scope == DocumentAssignmentScope::allDrivers
                || assignment.driverId == driverId) {
                const AppUser *known = driverIn(drivers, driverId);
                // Whichever assignment matches, the driver must also be in the list and active.
                // The answer does not depend on the assignment, so the first match settles it and
                // the loop can stop.
                assigned = known && known->isActive;
                break;
            }
        }
        if (!assigned)
            continue;
        const auto found = receiptByDocument.constFind(document.id);
        // The explicit optional gives both branches a common type. A missing receipt is passed on
        // as none, and statusFor decides what that means.
        const std::optional<DocumentReceipt> receipt = found == receiptByDocument.constEnd()
            ? std::nullopt
            : std::optional<DocumentReceipt>(*found);
        items.append(DriverDocumentItem{
            document, DocumentStatusCalculator::statusFor(document, now, receipt)});
    }
    co_return items;
}

// Returns the receipt as the server answers it, so the caller needs no second read. The parameters
// built here name the document but no driver.
QCoro::Task<DocumentReceipt> SupabaseCompanyDocumentRepository::markViewed(QString documentId)
{
    Json params{{"p_document_id", documentId}};
    const DocumentReceipt receipt
        = co_await writeCall(QStringLiteral("mark_document_viewed"),
                             RepositoryCall::inWorkplace(m_scope, std::move(params)),
                             &SupabaseRowMappers::documentReceiptFromRow);
    co_return receipt;
}

// The acknowledgement text is sent along exactly as the caller passed it, and the receipt returned
// is again the server's own.
QCoro::Task<DocumentReceipt>
SupabaseCompanyDocumentRepository::acknowledge(QString documentId, QString acknowledgementText)
{
    Json params{{"p_document_id", documentId}, {"p_acknowledgement_text", acknowledgementText}};
    const DocumentReceipt receipt
        = co_await writeCall(QStringLiteral("acknowledge_company_document"),
                             RepositoryCall::inWorkplace(m_scope, std::move(params)),
                             &SupabaseRowMappers::documentReceiptFromRow);
    co_return receipt;
}
