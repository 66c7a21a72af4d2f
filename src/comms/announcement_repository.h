#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

#include "comms/announcement.h"
#include "platform/errors/errors.h"
#include "platform/time/date_time.h"

// The office's list filters; what is not set goes as null.
struct OfficeAnnouncementFilter
{
    std::optional<AnnouncementPublicationStatus> status{};
    // Sent as the wall-clock time they hold, with its offset.
    std::optional<platform::DateTime> publishFrom{};
    std::optional<platform::DateTime> publishTo{};
    std::optional<QString> categoryId{};
    std::optional<QString> search{};
    std::optional<platform::DateTime> expiryFrom{};
    std::optional<platform::DateTime> expiryTo{};
};

// A draft as the office saves it, with its audience. The defaults are a new draft for all
// active drivers.
struct AnnouncementDraft
{
    // None creates a new draft.
    std::optional<QString> id;
    QString categoryId;
    QString title;
    std::optional<QString> summary;
    QString body;
    AnnouncementSeverity severity = AnnouncementSeverity::info;
    bool requiresAcknowledgement = false;
    std::optional<platform::DateTime> expiresAt;
    AnnouncementRecipientScopeType scopeType = AnnouncementRecipientScopeType::allActiveDrivers;
    QStringList driverIds;
    QStringList depotIds;
    QStringList shiftIds;
};

// Saving a draft stored it but could not set its audience. Saving again with the stored id
// edits that draft rather than making a second one.
class AnnouncementAudienceError : public platform::StateError
{
public:
    AnnouncementAudienceError(QString message, QString draftId);

    const QString &draftId() const noexcept { return m_draftId; }

private:
    QString m_draftId;
};

// Filters of the driver's list: none for the current announcements.
namespace DriverAnnouncementFilter {
inline const QString unread = QStringLiteral("unread");
inline const QString acknowledgementRequired = QStringLiteral("ack_required");
} // namespace DriverAnnouncementFilter

// Every announcement read and write goes through the backend's server functions. The driver
// operations refuse any other role with "Driver access is required for this operation.", the
// office writes any other with "Office access is required for this operation.", both before any
// request. Writes and receipts map every later failure to a StateError carrying the write-error
// mapper's sentence; reads pass failures through unchanged, and one bad row fails a whole list.
class AnnouncementRepository
{
public:
    // The sentence every driver agrees to when acknowledging.
    static inline const QString acknowledgementWording
        = QStringLiteral("I confirm that I have read and understood this announcement.");

    virtual ~AnnouncementRepository() = default;

    // Driver
    virtual QCoro::Task<QList<Announcement>> listDriverAnnouncements(std::optional<QString> filter
                                                                     = std::nullopt)
        = 0;
    virtual QCoro::Task<AnnouncementDetail> getDriverAnnouncement(QString announcementId) = 0;
    virtual QCoro::Task<AnnouncementReceipt> recordView(QString announcementId, QString versionId)
        = 0;
    virtual QCoro::Task<AnnouncementReceipt> acknowledge(QString announcementId, QString versionId,
                                                         QString wordingSnapshot)
        = 0;
    virtual QCoro::Task<DriverAnnouncementSummary> getDriverSummary() = 0;

    // Office reads
    virtual QCoro::Task<QList<AnnouncementRecipientStatusRow>>
    listRecipientStatus(QString announcementId) = 0;
    virtual QCoro::Task<AnnouncementDashboardSummary> getDashboardSummary() = 0;
    virtual QCoro::Task<QList<Announcement>>
    listOfficeAnnouncements(OfficeAnnouncementFilter filter) = 0;
    virtual QCoro::Task<AnnouncementDetail> getOfficeAnnouncement(QString announcementId) = 0;
    virtual QCoro::Task<QList<AnnouncementCategory>> listCategories(bool includeInactive) = 0;

    // Office writes
    // Two calls: the draft, then its audience. When the second fails the draft stays saved
    // without its audience and the second call's sentence is raised as an
    // AnnouncementAudienceError carrying the stored draft's id.
    virtual QCoro::Task<AnnouncementDetail> upsertDraft(AnnouncementDraft draft) = 0;
    virtual QCoro::Task<Announcement> publishAnnouncement(QString announcementId) = 0;
    virtual QCoro::Task<Announcement> archiveAnnouncement(QString announcementId) = 0;
};
