#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "backend/company_scope.h"
#include "checks/defect.h"
#include "fleet/vehicle.h"
#include "platform/time/date_time.h"

// Vehicle defects for the screens. A driver's report is always minor and carries at most five
// photos, named photo_0.jpg onwards; everything else forwards to the workplace's repository,
// built on every call.
class DefectService
{
public:
    static constexpr int maxReportPhotos = 5;

    DefectService() = default;
    explicit DefectService(CompanyScope scope);

    // A failing photo fails the call with the defect already reported; later photos are not
    // sent, and a retry under the same operation id skips the photos already stored.
    QCoro::Task<Defect> reportDefect(Vehicle vehicle, QString category, QString description,
                                     std::optional<QString> driverNotes, QList<QByteArray> photos,
                                     QString clientOperationId);

    QCoro::Task<QList<Defect>> getDefects(std::optional<QString> vehicleId = std::nullopt,
                                          std::optional<QString> driverId = std::nullopt);
    QCoro::Task<QList<Defect>> getOpenDefects();
    // Everything but repaired, verified and closed; no traffic for an empty id.
    QCoro::Task<QList<Defect>> getOpenDefectsForVehicle(QString vehicleId);
    QCoro::Task<QList<Defect>> getDefectsForReportPeriod(platform::DateTime start,
                                                         platform::DateTime end);
    QCoro::Task<std::optional<Defect>> getDefectById(QString defectId);
    QCoro::Task<QList<DefectAttachment>> getAttachmentsForDefect(QString defectId);
    QCoro::Task<QList<DefectEvent>> getEventsForDefect(QString defectId);

    QCoro::Task<Defect> acknowledge(QString defectId);
    QCoro::Task<Defect> assign(QString defectId, QString assignedTo);
    QCoro::Task<Defect> addOfficeNote(QString defectId, QString note);
    QCoro::Task<Defect> updateSeverity(QString defectId, DefectSeverity severity);
    QCoro::Task<Defect> updateStatus(QString defectId, DefectStatus status,
                                     std::optional<QString> notes = std::nullopt);
    QCoro::Task<Defect> updateVehicleStatusOnDefect(QString defectId,
                                                    VehicleOperationalStatus status);

    static bool isOpen(DefectStatus status);
    static QString photoFileName(int index);

private:
    CompanyScope m_scope;
};
