#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

#include "documents/company_document.h"

// Company documents as the office publishes them and the drivers read them. Uploads,
// assignments, archiving and the receipts turn backend failures into StateErrors carrying the
// sentence to show; the reads pass failures on as raised.
class CompanyDocumentRepository
{
public:
    static inline const QString defaultAcknowledgementText
        = QStringLiteral("I confirm that I have read and understood this document.");

    virtual ~CompanyDocumentRepository() = default;

    // Checks the file (nothing is sent for a refused one), stores it under a new document id,
    // registers the version and assigns the family. The stored file stays when registering or
    // assigning fails.
    virtual QCoro::Task<CompanyDocument> uploadDocument(DocumentUploadRequest request) = 0;
    // The driver ids go only with selectedDrivers.
    virtual QCoro::Task<> assignDocument(QString familyId, DocumentAssignmentScope scope,
                                         QStringList driverIds)
        = 0;
    virtual QCoro::Task<> archiveFamily(QString familyId) = 0;
    // A link valid for one hour, or none when the storage service gives none.
    virtual QCoro::Task<std::optional<QString>> getSignedUrl(QString storagePath) = 0;
    virtual QCoro::Task<std::optional<CompanyDocument>> getDocumentById(QString documentId) = 0;
    virtual QCoro::Task<QList<DocumentAssignment>> getAssignmentsForFamily(QString familyId) = 0;
    // Who the family's newest version reached and where each recipient stands at now.
    virtual QCoro::Task<DocumentFamilyReport> getFamilyReport(QString familyId,
                                                              platform::DateTime now)
        = 0;

    // The newest version of each family of the workplace, newest publication first.
    virtual QCoro::Task<QList<CompanyDocument>> getOfficeDocuments() = 0;
    // The published, unarchived documents meant for the driver, with the driver's status.
    virtual QCoro::Task<QList<DriverDocumentItem>> getDriverDocuments(QString driverId,
                                                                      platform::DateTime now)
        = 0;
    // The signed-in driver's receipts; the backend knows the driver from the session.
    virtual QCoro::Task<DocumentReceipt> markViewed(QString documentId) = 0;
    virtual QCoro::Task<DocumentReceipt>
    acknowledge(QString documentId, QString acknowledgementText = defaultAcknowledgementText) = 0;
};
