/*
 * Declares the Supabase side of DefectRepository. The changing methods return the defect as read
 * back after the server call, so a caller can replace its old copy with the result. The methods
 * are coroutines that use the members after they suspend, so the repository must stay alive until
 * its running tasks have finished.
 */
#pragma once

#include <memory>

#include "backend/company_scope.h"
#include "backend/storage_gateway.h"
#include "checks/defect_repository.h"

// The defect tables and server functions over the caller's scope, with a storage gateway for
// the photos.
class SupabaseDefectRepository final : public DefectRepository
{
public:
    // The refusal text in attachPhoto spells out the number 5, so the two must change together.
    static constexpr int maxPhotosPerDefect = 5;

    SupabaseDefectRepository(CompanyScope scope, std::unique_ptr<StorageGateway> storage);

    QCoro::Task<Defect> reportDefect(Report report) override;
    // The file name identifies a photo within its defect: a name already registered returns the
    // stored record, and an empty one is replaced by a generated name.
    QCoro::Task<DefectAttachment> attachPhoto(QByteArray bytes, std::optional<QString> checkId,
                                              Defect defect, QString fileName) override;
    QCoro::Task<Defect> acknowledge(QString defectId) override;
    QCoro::Task<Defect> updateStatus(QString defectId, DefectStatus status,
                                     std::optional<QString> notes) override;
    QCoro::Task<Defect> updateSeverity(QString defectId, DefectSeverity severity) override;
    QCoro::Task<Defect> assign(QString defectId, QString assignedTo) override;
    QCoro::Task<Defect> addOfficeNote(QString defectId, QString note) override;
    QCoro::Task<Defect> updateVehicleStatusOnDefect(QString defectId,
                                                    VehicleOperationalStatus status) override;

    QCoro::Task<std::optional<Defect>> getDefectById(QString defectId) override;
    QCoro::Task<QList<Defect>> getDefects(std::optional<QString> driverId,
                                          std::optional<QString> vehicleId) override;
    QCoro::Task<QList<Defect>> getOpenDefects() override;
    // Takes in defects reported, resolved or closed from start up to but not including end, plus
    // those still open.
    QCoro::Task<QList<Defect>> getDefectsForReportPeriod(platform::DateTime start,
                                                         platform::DateTime end) override;
    QCoro::Task<QList<DefectEvent>> getEventsForDefect(QString defectId) override;
    QCoro::Task<QList<DefectAttachment>> getAttachmentsForDefect(QString defectId) override;

private:
    // Calls the server function, then reads the defect it names.
    QCoro::Task<Defect> changeAndReload(QString function, Json params);
    QCoro::Task<Defect> reloadAfterRpc(Json answer);
    QCoro::Task<DefectAttachment> storeAndRegister(QByteArray bytes, std::optional<QString> checkId,
                                                   Defect defect, QString fileName,
                                                   QString companyId);

    CompanyScope m_scope;
    // Owned by this repository alone; it uploads photos and supplies their readable links.
    std::unique_ptr<StorageGateway> m_storage;
};
