#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/time/date_time.h"

// Who a document family is for. Wire values "all_drivers" and "selected_drivers".
enum class DocumentAssignmentScope {
    allDrivers,
    selectedDrivers,
};

// Exactly "selected_drivers" is selectedDrivers; anything else, no text included, is allDrivers.
DocumentAssignmentScope documentAssignmentScopeFromString(const std::optional<QString> &text);
QString documentAssignmentScopeWireValue(DocumentAssignmentScope scope);

// Where one driver stands with one document. Worked out on the device, never stored.
enum class DriverDocumentStatus {
    newDocument,
    viewed,
    acknowledged,
    expired,
};

// One version of a document family; the family's newest version is the one shown. Replacing
// a document adds a version, so these are never changed in place.
struct CompanyDocument
{
    QString id;
    QString companyId;
    QString familyId;
    QString title;
    std::optional<QString> description;
    QString category = QStringLiteral("General");
    // Object path in the "company-documents" bucket.
    QString storagePath;
    QString originalFilename;
    QString mimeType;
    qint64 fileSizeBytes = 0;
    int version = 1;
    bool requiresAcknowledgement = false;
    // Drivers see the version only from then on.
    platform::DateTime publishedAt;
    std::optional<platform::DateTime> expiresAt;
    std::optional<platform::DateTime> archivedAt;
    QString createdBy;
    std::optional<platform::DateTime> createdAt;
    std::optional<platform::DateTime> updatedAt;

    // Expired from the instant of expiresAt on; never without an expiry.
    bool isExpiredAt(const platform::DateTime &now) const;

    // "<company id>/documents/<document id>/<file name>", the parts joined as given. Uploads
    // name the folder after a new document id, not the family.
    static QString storagePathFor(const QString &companyId, const QString &documentId,
                                  const QString &fileName);
};

// One driver's record for one document version.
struct DocumentReceipt
{
    QString id;
    QString companyId;
    QString documentId;
    QString driverId;
    std::optional<platform::DateTime> firstViewedAt;
    std::optional<platform::DateTime> lastViewedAt;
    std::optional<platform::DateTime> acknowledgedAt;
    std::optional<int> acknowledgedVersion;
    // The exact sentence the driver agreed to.
    std::optional<QString> acknowledgementTextSnapshot;
    std::optional<platform::DateTime> updatedAt;
};

// Who a family is assigned to: all drivers, or one selected driver per assignment.
struct DocumentAssignment
{
    QString id;
    QString companyId;
    QString familyId;
    DocumentAssignmentScope scope = DocumentAssignmentScope::allDrivers;
    // The selected driver; null for allDrivers.
    std::optional<QString> driverId;
    platform::DateTime assignedAt;
    QString assignedBy;
};

// What the office upload form hands over, for a new family or the next version of one.
struct DocumentUploadRequest
{
    QString title; // trimmed, not empty
    std::optional<QString> description; // trimmed; null when blank
    QString category; // trimmed, may be empty
    QByteArray bytes;
    QString fileName; // as picked
    QString mimeType;
    bool requiresAcknowledgement = false;
    platform::DateTime publishedAt;
    std::optional<platform::DateTime> expiresAt;
    DocumentAssignmentScope assignmentScope = DocumentAssignmentScope::allDrivers;
    // Used only with selectedDrivers.
    QStringList driverIds;
    // The family to add a version to; null starts a new family.
    std::optional<QString> familyId;
};

// One document as a driver's list shows it.
struct DriverDocumentItem
{
    CompanyDocument document;
    DriverDocumentStatus status = DriverDocumentStatus::newDocument;
};

// One recipient's line of a family report.
struct DocumentRecipientStatus
{
    // The driver's display name, or the id of a driver the workplace no longer lists.
    QString driverName;
    DriverDocumentStatus status = DriverDocumentStatus::newDocument;
    std::optional<platform::DateTime> acknowledgedAt;
};

// The office's report on the newest version of a family.
struct DocumentFamilyReport
{
    CompanyDocument document;
    int assignedCount = 0; // distinct recipients
    int viewedCount = 0;
    int acknowledgedCount = 0;
    int outstandingCount = 0;
    int expiredCount = 0;
    QList<DocumentRecipientStatus> recipients; // in recipient order
};
