#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "checks/defect.h"
#include "fleet/vehicle.h"
#include "platform/time/date_time.h"

// Defects of the active workplace, their history and photos. Every change goes through a
// server function and answers the defect as stored afterwards; a failed change is a
// DefectException carrying the sentence shown. Reads let the backend's failure through.
class DefectRepository
{
public:
    virtual ~DefectRepository() = default;

    struct Report
    {
        QString category;
        // The caller's idempotency key for this report, sent unchanged.
        QString clientOperationId;
        QString description; // sent trimmed
        std::optional<QString> driverNotes;
        DefectSeverity severity = DefectSeverity::minor;
        std::optional<QString> shiftId;
        Vehicle vehicle;
        std::optional<QString> checkId;
        std::optional<QString> checklistItemId;
    };

    virtual QCoro::Task<Defect> reportDefect(Report report) = 0;
    // At most five photos per defect. A photo already registered on the defect under the same
    // file name is not stored again: its record is answered, so a retry is harmless. An empty
    // name becomes "photo_<uuid>.jpg".
    virtual QCoro::Task<DefectAttachment>
    attachPhoto(QByteArray bytes, std::optional<QString> checkId, Defect defect, QString fileName)
        = 0;
    virtual QCoro::Task<Defect> acknowledge(QString defectId) = 0;
    virtual QCoro::Task<Defect> updateStatus(QString defectId, DefectStatus status,
                                             std::optional<QString> notes = std::nullopt)
        = 0;
    virtual QCoro::Task<Defect> updateSeverity(QString defectId, DefectSeverity severity) = 0;
    virtual QCoro::Task<Defect> assign(QString defectId, QString assignedTo) = 0;
    virtual QCoro::Task<Defect> addOfficeNote(QString defectId, QString note) = 0;
    virtual QCoro::Task<Defect> updateVehicleStatusOnDefect(QString defectId,
                                                            VehicleOperationalStatus status)
        = 0;

    // None for the empty id (without traffic) and for a defect of another workplace.
    virtual QCoro::Task<std::optional<Defect>> getDefectById(QString defectId) = 0;
    // Newest reported first; an empty id does not filter.
    virtual QCoro::Task<QList<Defect>> getDefects(std::optional<QString> driverId = std::nullopt,
                                                  std::optional<QString> vehicleId = std::nullopt)
        = 0;
    // Open, acknowledged, in progress or awaiting parts; newest reported first.
    virtual QCoro::Task<QList<Defect>> getOpenDefects() = 0;
    // Open now, or reported, resolved or closed in [start, end); each once, newest reported
    // first.
    virtual QCoro::Task<QList<Defect>> getDefectsForReportPeriod(platform::DateTime start,
                                                                 platform::DateTime end)
        = 0;
    // Oldest first.
    virtual QCoro::Task<QList<DefectEvent>> getEventsForDefect(QString defectId) = 0;
    // Oldest first, each with a readable link when one could be made.
    virtual QCoro::Task<QList<DefectAttachment>> getAttachmentsForDefect(QString defectId) = 0;
};
