#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/time/date_time.h"

// Notices that office staff write for drivers. The records are built from server-function
// answers only: every change goes through a server function that answers fresh records, so none
// of them has a copy-with or an equality of its own.
//
// The parsers compare the exact wire text; anything else, the first value's own wire value
// included, is the first value. Value order matters: severity rises from info to critical, and
// screens pick labels and colours by position.

enum class AnnouncementSeverity {
    info,
    important,
    urgent,
    critical,
};

enum class AnnouncementPublicationStatus {
    draft,
    scheduled,
    published,
    expired,
    archived,
};

enum class AnnouncementRecipientScopeType {
    allActiveDrivers,
    selectedDrivers,
    selectedDepots,
    selectedShifts,
};

// Only ever read, never sent.
enum class DriverAnnouncementReadState {
    unread,
    read,
    acknowledged,
    expired,
};

namespace AnnouncementSeverityX {
QString wireValue(AnnouncementSeverity severity);
} // namespace AnnouncementSeverityX
namespace AnnouncementPublicationStatusX {
QString wireValue(AnnouncementPublicationStatus status);
} // namespace AnnouncementPublicationStatusX
namespace AnnouncementRecipientScopeTypeX {
QString wireValue(AnnouncementRecipientScopeType type);
} // namespace AnnouncementRecipientScopeTypeX

AnnouncementSeverity announcementSeverityFromString(const QString &text);
AnnouncementPublicationStatus announcementPublicationStatusFromString(const QString &text);
AnnouncementRecipientScopeType announcementRecipientScopeTypeFromString(const QString &text);
DriverAnnouncementReadState driverAnnouncementReadStateFromString(const QString &text);

// One announcement as the lists answer it, with the wording of its current version flattened in.
struct Announcement
{
    QString id;
    QString companyId;
    QString categoryId;
    AnnouncementPublicationStatus status = AnnouncementPublicationStatus::draft;
    std::optional<platform::DateTime> publishAt;
    // After this it counts as expired.
    std::optional<platform::DateTime> expiresAt;
    bool requiresAcknowledgement = false;
    std::optional<QString> currentVersionId;
    std::optional<platform::DateTime> archivedAt;
    QString createdBy;
    std::optional<QString> publishedBy;
    platform::DateTime createdAt;
    platform::DateTime updatedAt;
    std::optional<QString> title;
    std::optional<QString> summary;
    std::optional<QString> body;
    // None when the list gives none.
    std::optional<AnnouncementSeverity> severity;
    std::optional<QString> categoryName;
    std::optional<int> currentVersionNumber;
    bool hasAttachment = false;
    std::optional<AnnouncementRecipientScopeType> recipientScopeType;
    // The signed-in driver's state, where the list gives it.
    std::optional<DriverAnnouncementReadState> driverReadState;
};

// One numbered wording of an announcement.
struct AnnouncementVersion
{
    QString id;
    QString companyId;
    QString announcementId;
    int versionNumber = 1;
    QString title;
    std::optional<QString> summary;
    QString body;
    AnnouncementSeverity severity = AnnouncementSeverity::info;
    std::optional<bool> requiresAcknowledgement;
    bool isCurrent = false;
    QString createdBy;
    platform::DateTime createdAt;
};

// The file attached to a version, kept in object storage.
struct AnnouncementAttachment
{
    QString id;
    QString companyId;
    QString versionId;
    QString storagePath;
    QString originalFilename;
    QString mimeType;
    qint64 fileSizeBytes = 0;
    platform::DateTime uploadedAt;
};

// Who receives an announcement; one without a stored scope goes to all active drivers.
struct AnnouncementRecipientScope
{
    QString announcementId;
    AnnouncementRecipientScopeType scopeType = AnnouncementRecipientScopeType::allActiveDrivers;
    QStringList driverIds;
    QStringList depotIds;
    QStringList shiftIds;
};

// Everything one detail page needs.
struct AnnouncementDetail
{
    Announcement announcement;
    AnnouncementVersion currentVersion;
    AnnouncementRecipientScope recipientScope;
    std::optional<AnnouncementAttachment> attachment;
    // As the backend orders them; may be empty.
    QList<AnnouncementVersion> versions;
};

// One driver's record for one version viewed or acknowledged.
struct AnnouncementReceipt
{
    QString id;
    QString companyId;
    QString announcementId;
    QString announcementVersionId;
    QString driverId;
    std::optional<platform::DateTime> firstViewedAt;
    std::optional<platform::DateTime> lastViewedAt;
    std::optional<platform::DateTime> acknowledgedAt;
    // The exact confirmation sentence the driver agreed to.
    std::optional<QString> acknowledgementWordingSnapshot;
    platform::DateTime updatedAt;
    std::optional<QString> driverName;
};

// One line of the office's recipient list.
struct AnnouncementRecipientStatusRow
{
    QString driverId;
    QString driverName;
    std::optional<bool> assigned;
    bool viewed = false;
    bool acknowledged = false;
    std::optional<bool> outstanding;
    std::optional<bool> expired;
    std::optional<platform::DateTime> firstViewedAt;
    std::optional<platform::DateTime> acknowledgedAt;
};

// Built-in categories come with every workplace; others are the workplace's own.
struct AnnouncementCategory
{
    QString id;
    QString companyId;
    QString categoryKey;
    QString name;
    std::optional<QString> description;
    AnnouncementSeverity defaultSeverity = AnnouncementSeverity::info;
    bool defaultRequiresAcknowledgement = false;
    bool isBuiltin = false;
    bool active = true;
    int displayOrder = 0;
    platform::DateTime createdAt;
    platform::DateTime updatedAt;
};

// The office dashboard's counts.
struct AnnouncementDashboardSummary
{
    int published = 0;
    int scheduled = 0;
    int drafts = 0;
    std::optional<int> unread;
    int acknowledgementsOutstanding = 0;
    int urgentActive = 0;
    int criticalActive = 0;
    std::optional<int> expiringSoon;
    QMap<QString, int> byCategory;
    QMap<QString, int> byDepot;
    QMap<QString, int> byDriver;
};

// The signed-in driver's counts for the driver home, computed on the device from the driver's
// list. An announcement without a read state counts in none of the unread figures, and as
// owing an acknowledgement when it requires one.
struct DriverAnnouncementSummary
{
    int unreadCount = 0;
    int urgentUnreadCount = 0;
    int acknowledgementOutstandingCount = 0;
    // In list order.
    QStringList criticalUnreadIds;

    static DriverAnnouncementSummary fromAnnouncements(const QList<Announcement> &announcements);
};
