#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "availability/driver_availability_repository.h"
#include "availability/driver_availability_submission_outbox.h"
#include "platform/storage/preferences_store.h"

class StorageGateway;

// Drivers' leave, sickness and other absences for both sides: drivers create, submit and
// cancel requests and attach evidence; the office reviews requests and keeps the types and
// settings. Every operation forwards to the repository, fixing some of its arguments; its
// failures pass through unchanged.
class DriverAvailabilityService
{
public:
    // Over the process's session; only the driver's request form gives a storage gateway.
    explicit DriverAvailabilityService(std::unique_ptr<StorageGateway> storage = nullptr);
    DriverAvailabilityService(std::unique_ptr<DriverAvailabilityRepository> repository,
                              std::unique_ptr<StorageGateway> storage,
                              std::shared_ptr<platform::PreferencesStore> preferences);
    ~DriverAvailabilityService();

    QCoro::Task<QList<DriverAvailabilityRequest>>
    listMyRequests(std::optional<AvailabilityRequestStatus> status = std::nullopt,
                   std::optional<platform::DateTime> from = std::nullopt,
                   std::optional<platform::DateTime> to = std::nullopt);
    // Archived requests are left out.
    QCoro::Task<QList<DriverAvailabilityRequest>>
    listRequests(std::optional<AvailabilityRequestStatus> status = std::nullopt,
                 std::optional<platform::DateTime> from = std::nullopt,
                 std::optional<platform::DateTime> to = std::nullopt,
                 std::optional<bool> hasConflict = std::nullopt,
                 std::optional<bool> returnToWorkOutstanding = std::nullopt);
    QCoro::Task<QList<AvailabilityCalendarEntry>>
    listCalendar(platform::DateTime from, platform::DateTime to,
                 std::optional<QString> availabilityTypeId = std::nullopt);
    QCoro::Task<DriverAvailabilityRequest> getRequest(QString requestId);
    QCoro::Task<QList<AvailabilityHistoryEntry>> listHistory(QString requestId);
    QCoro::Task<QList<AvailabilityConflict>> listConflicts(QString requestId);
    QCoro::Task<AvailabilityDashboardSummary> getDashboardSummary();
    QCoro::Task<DriverAvailabilitySummary> getDriverSummary();
    QCoro::Task<DriverHolidayAllowance> getHolidayAllowance(QString driverId);
    QCoro::Task<DriverAvailabilitySettings> getSettings();
    QCoro::Task<DriverAvailabilitySettings> upsertSettings(DriverAvailabilitySettings settings);
    QCoro::Task<QList<AvailabilityType>> listAvailabilityTypes(bool includeInactive = false);
    // A new active type that requires approval and nothing else.
    QCoro::Task<AvailabilityType> upsertAvailabilityType(QString name);

    // A new draft request, or with an id the changes of that stored draft.
    QCoro::Task<DriverAvailabilityRequest>
    upsertRequest(bool allDay, QString availabilityTypeId, QString driverId,
                  std::optional<QString> driverReason, platform::DateTime endAt,
                  platform::DateTime startAt, std::optional<QString> id = std::nullopt);
    QCoro::Task<DriverAvailabilityRequest> submitRequest(QString requestId);
    QCoro::Task<DriverAvailabilityRequest> cancelRequest(QString requestId);
    QCoro::Task<DriverAvailabilityRequest>
    approveRequest(QString requestId, std::optional<QString> conflictOverrideReason = std::nullopt);
    QCoro::Task<DriverAvailabilityRequest> rejectRequest(QString officeResponse, QString requestId);
    QCoro::Task<DriverAvailabilityRequest> requestMoreInformation(QString officeResponse,
                                                                  QString requestId);

    // Stores the evidence under the request's folder and registers it beside earlier ones. Fails
    // with "Storage is not configured." without a storage gateway. A failed upload registers
    // nothing; a failed registration leaves the stored file.
    QCoro::Task<AvailabilityAttachment> uploadAttachment(QByteArray bytes, QString companyId,
                                                         QString driverId, QString fileName,
                                                         QString mimeType, QString requestId);

private:
    std::unique_ptr<DriverAvailabilityRepository> m_repository;
    std::unique_ptr<StorageGateway> m_storage;
    // Kept for the offline availability changes; nothing queues them yet.
    DriverAvailabilitySubmissionOutbox m_outbox;
};
