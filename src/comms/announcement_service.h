#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "backend/company_scope.h"
#include "comms/announcement.h"
#include "comms/announcement_receipt_outbox.h"
#include "platform/time/date_time.h"

class AnnouncementRepository;

// Announcements for both sides: the office drafts, publishes and archives them and reads who saw
// them; a driver lists those meant for them, opens one and acknowledges it. Failures arrive as
// the repository raises them. A view or acknowledgement that fails is kept in the receipt queue
// before the failure is passed on, so the device remembers what the driver saw.
class AnnouncementService
{
public:
    // Over the process-wide session and the shared preferences store.
    AnnouncementService();
    AnnouncementService(std::unique_ptr<AnnouncementRepository> repository,
                        std::shared_ptr<platform::PreferencesStore> store);
    ~AnnouncementService();
    AnnouncementService(AnnouncementService &&) noexcept;
    AnnouncementService &operator=(AnnouncementService &&) noexcept;

    QCoro::Task<QList<Announcement>>
    listOfficeAnnouncements(std::optional<AnnouncementPublicationStatus> status,
                            std::optional<platform::DateTime> publishFrom = std::nullopt,
                            std::optional<platform::DateTime> publishTo = std::nullopt);
    QCoro::Task<QList<AnnouncementCategory>> listCategories(bool includeInactive = false);
    QCoro::Task<AnnouncementDetail> getOfficeAnnouncement(QString announcementId);
    QCoro::Task<QList<AnnouncementRecipientStatusRow>> listRecipientStatus(QString announcementId);
    QCoro::Task<AnnouncementDashboardSummary> getDashboardSummary();
    QCoro::Task<DriverAnnouncementSummary> getDriverSummary();
    QCoro::Task<QList<Announcement>> listDriverAnnouncements(std::optional<QString> filter
                                                             = std::nullopt);
    QCoro::Task<AnnouncementDetail> getDriverAnnouncement(QString announcementId);
    // Severity info, for all active drivers: a new draft, or with a draft id that draft edited
    // (the id an AnnouncementAudienceError carried, so a retry makes no second draft).
    QCoro::Task<AnnouncementDetail> upsertDraft(QString body, QString categoryId,
                                                bool requiresAcknowledgement, QString title,
                                                std::optional<QString> draftId = std::nullopt);
    QCoro::Task<Announcement> publishAnnouncement(QString announcementId);
    QCoro::Task<Announcement> archiveAnnouncement(QString announcementId);

    // Without a workplace or driver nothing is queued; the failure is passed on either way.
    QCoro::Task<AnnouncementReceipt> recordView(QString announcementId,
                                                std::optional<QString> companyId,
                                                std::optional<QString> driverId, QString versionId,
                                                bool queueOnFailure = true);
    QCoro::Task<AnnouncementReceipt> acknowledge(QString announcementId,
                                                 std::optional<QString> companyId,
                                                 std::optional<QString> driverId,
                                                 QString versionId);

    // Sends the driver's queued receipts of the workplace in the order queued, removing each
    // once the backend has it, while the process's session still names that driver in that
    // workplace (a switch during the drain ends it). Receipts another driver or another
    // workplace left on the device stay queued for when they are signed in. A receipt the backend
    // refuses for good (the announcement changed or is gone) is dropped and the drain goes on; any
    // other failure stops it with that receipt and the later ones queued, and is raised. Answers
    // how many were sent.
    QCoro::Task<int> drainReceiptOutbox(QString driverId, QString companyId);

    AnnouncementReceiptOutbox &receiptOutbox() { return m_outbox; }

private:
    QCoro::Task<> queueReceipt(PendingAnnouncementReceiptAction action, QString announcementId,
                               QString companyId, QString driverId, QString versionId);

    std::unique_ptr<AnnouncementRepository> m_repository;
    AnnouncementReceiptOutbox m_outbox;
    // The process's session, which the repository's calls act for.
    CompanyScope m_scope;
};
