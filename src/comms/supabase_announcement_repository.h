/*
 * Declares the announcement repository used by both sides: drivers list, view and acknowledge
 * announcements, while the office drafts, publishes, archives and follows them up. The public
 * methods build named parameters and rely on a few private helpers to send them and to turn the
 * answers into records, so the rules on answer shapes sit in one place. The company scope is the
 * only state an instance keeps.
 */
#pragma once

#include <functional>

#include "backend/company_scope.h"
#include "comms/announcement_repository.h"
#include "platform/json/json.h"

class SupabaseAnnouncementRepository final : public AnnouncementRepository
{
public:
    explicit SupabaseAnnouncementRepository(CompanyScope scope);

    QCoro::Task<QList<Announcement>> listDriverAnnouncements(std::optional<QString> filter
                                                             = std::nullopt) override;
    QCoro::Task<AnnouncementDetail> getDriverAnnouncement(QString announcementId) override;
    QCoro::Task<AnnouncementReceipt> recordView(QString announcementId, QString versionId) override;
    QCoro::Task<AnnouncementReceipt> acknowledge(QString announcementId, QString versionId,
                                                 QString wordingSnapshot) override;
    QCoro::Task<DriverAnnouncementSummary> getDriverSummary() override;

    QCoro::Task<QList<AnnouncementRecipientStatusRow>>
    listRecipientStatus(QString announcementId) override;
    QCoro::Task<AnnouncementDashboardSummary> getDashboardSummary() override;
    QCoro::Task<QList<Announcement>>
    listOfficeAnnouncements(OfficeAnnouncementFilter filter) override;
    QCoro::Task<AnnouncementDetail> getOfficeAnnouncement(QString announcementId) override;
    QCoro::Task<QList<AnnouncementCategory>> listCategories(bool includeInactive) override;

    QCoro::Task<AnnouncementDetail> upsertDraft(AnnouncementDraft draft) override;
    QCoro::Task<Announcement> publishAnnouncement(QString announcementId) override;
    QCoro::Task<Announcement> archiveAnnouncement(QString announcementId) override;

private:
    // One object (the label begins the sentence of any other shape), read as a detail.
    static AnnouncementDetail _detailFromRpc(const Json &result);
    // Null is no rows; anything but a list is "Expected a list of rows."; elements that are not
    // objects are skipped.
    template <typename Record>
    static QList<Record> _mapRows(const Json &result,
                                  const std::function<Record(const Json &)> &reader);

    // Shared by recordView and acknowledge, which check for a driver profile before calling; the
    // helper itself only adds the workplace parameters and maps the answer.
    QCoro::Task<AnnouncementReceipt> receipt(QString function, Json params);
    // The same for the office writes that answer with a detail. A new caller must call
    // requireOfficeProfile itself, as this does not.
    QCoro::Task<AnnouncementDetail> officeDetailWrite(QString function, Json params);

    CompanyScope m_scope;
};
