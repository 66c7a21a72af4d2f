/*
 * Gives the office and the drivers their views of a workplace's documents, with each operation
 * returned as a QCoro task. The workplace scope, the storage gateway and the driver list are all
 * set at construction. File contents and URLs go through the gateway, while rows and server
 * functions go through the shared Supabase client.
 */
#pragma once

#include <QList>
#include <memory>

#include "backend/company_scope.h"
#include "backend/storage_gateway.h"
#include "documents/company_document_repository.h"
#include "workplace/app_user.h"

// The company_documents, document_assignments and document_receipts tables, the document
// server functions and the "company-documents" bucket. The driver list is the caller's view of
// the workplace's active drivers: who "all drivers" means, and the names in family reports.
class SupabaseCompanyDocumentRepository final : public CompanyDocumentRepository
{
public:
    // Takes ownership of the gateway, which must not be null once a file is uploaded or a URL
    // requested.
    SupabaseCompanyDocumentRepository(CompanyScope scope, std::unique_ptr<StorageGateway> storage,
                                      QList<AppUser> drivers);

    QCoro::Task<CompanyDocument> uploadDocument(DocumentUploadRequest request) override;
    QCoro::Task<> assignDocument(QString familyId, DocumentAssignmentScope scope,
                                 QStringList driverIds) override;
    QCoro::Task<> archiveFamily(QString familyId) override;
    QCoro::Task<std::optional<QString>> getSignedUrl(QString storagePath) override;
    QCoro::Task<std::optional<CompanyDocument>> getDocumentById(QString documentId) override;
    QCoro::Task<QList<DocumentAssignment>> getAssignmentsForFamily(QString familyId) override;
    // The moment comes from the caller, so every recipient's status is judged against the same
    // now.
    QCoro::Task<DocumentFamilyReport> getFamilyReport(QString familyId,
                                                      platform::DateTime now) override;
    QCoro::Task<QList<CompanyDocument>> getOfficeDocuments() override;
    // Here now also decides which documents count as published.
    QCoro::Task<QList<DriverDocumentItem>> getDriverDocuments(QString driverId,
                                                              platform::DateTime now) override;
    QCoro::Task<DocumentReceipt> markViewed(QString documentId) override;
    QCoro::Task<DocumentReceipt> acknowledge(QString documentId,
                                             QString acknowledgementText) override;

private:
    QCoro::Task<std::optional<DocumentReceipt>> _receipt(QString documentId, QString driverId);
    QString companyId() const { return m_scope.requiredCompanyId(); }

    CompanyScope m_scope;
    std::unique_ptr<StorageGateway> m_storage;
    // Not refreshed after construction: a driver who joins later is missing from "all drivers"
    // until a new repository is built.
    QList<AppUser> m_drivers;
};
