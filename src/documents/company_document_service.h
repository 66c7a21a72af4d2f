#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "backend/company_scope.h"
#include "documents/company_document.h"
#include "documents/document_receipt_outbox.h"
#include "platform/storage/preferences_store.h"
#include "workplace/app_user.h"
#include "workplace/user_service.h"

class CompanyDocumentRepository;

// The screens' way to company documents: the office publishes, replaces and archives families
// and reads their reports; a driver lists what is meant for them, opens it and records views
// and acknowledgements. While the device is offline those receipts wait in the document receipt
// queue until drainReceiptOutbox sends them. Repository failures arrive as StateErrors
// carrying the sentence to show.
class CompanyDocumentService
{
public:
    using OnlineCheck = std::function<bool()>;

    // Over the process's session, preferences store and connectivity.
    CompanyDocumentService();
    CompanyDocumentService(std::shared_ptr<platform::PreferencesStore> preferences,
                           OnlineCheck isOnline, CompanyScope scope = CompanyScope());

    QCoro::Task<QList<CompanyDocument>> getOfficeDocuments();
    // Empty when nobody is signed in.
    QCoro::Task<QList<DriverDocumentItem>> getDriverDocuments();
    QCoro::Task<std::optional<CompanyDocument>> getDocumentById(QString documentId);
    // A link valid for one hour, or none.
    QCoro::Task<std::optional<QString>> getSignedUrl(CompanyDocument document);
    QCoro::Task<CompanyDocument> uploadDocument(DocumentUploadRequest request);
    // The file becomes the family's next version.
    QCoro::Task<CompanyDocument> replaceDocument(QString familyId, DocumentUploadRequest request);
    QCoro::Task<> archiveFamily(QString familyId);
    QCoro::Task<DocumentFamilyReport> getFamilyReport(QString familyId);
    // Who the family is assigned to now, as the backend holds it.
    QCoro::Task<QList<DocumentAssignment>> getAssignmentsForFamily(QString familyId);

    // Online: records the view with the backend and drops a queued one; a failure is not
    // queued. Offline: queues it and answers a provisional receipt with id "offline".
    QCoro::Task<DocumentReceipt> markViewed(CompanyDocument document);
    QCoro::Task<DocumentReceipt> acknowledge(CompanyDocument document);
    // Sends the signed-in driver's queued receipts of the active workplace in order, removing
    // each once sent; other drivers' and other workplaces' stay for when they are signed in. A
    // receipt the backend refuses for good (the document is gone) is dropped and the drain goes
    // on; any other failure ends the drain with that failure and leaves the rest queued.
    // Nothing is done offline or with nobody signed in, and a sign-out or a switch of workplace
    // during the drain ends it. Answers how many were sent.
    QCoro::Task<int> drainReceiptOutbox();

    const QList<AppUser> &activeDrivers() const { return m_activeDrivers; }

private:
    QCoro::Task<> _ensureActiveDrivers();
    std::unique_ptr<CompanyDocumentRepository> repository() const;
    std::optional<QString> signedInUserId() const;

    CompanyScope m_scope;
    DocumentReceiptOutbox m_outbox;
    OnlineCheck m_isOnline;
    UserService m_users;
    QList<AppUser> m_activeDrivers;
};
