/*
 * Offers the driver availability operations as coroutines, each backed by one server function
 * call. Arguments are taken by value because a coroutine keeps its own copies across a suspension,
 * whereas a reference could outlive what it points to. The class caches nothing, so two reads make
 * two calls, and its one member serves both the workplace parameters and the office checks.
 */
#pragma once

#include "availability/driver_availability_repository.h"
#include "backend/company_scope.h"
#include "platform/json/json.h"

// The driver availability server functions, with the scope used for the office checks.
class SupabaseDriverAvailabilityRepository final : public DriverAvailabilityRepository
{
public:
    // Explicit, so a CompanyScope is not silently turned into a repository.
    explicit SupabaseDriverAvailabilityRepository(CompanyScope scope);

    // Open to both profiles as far as this class is concerned; changing a type is for the office.
    QCoro::Task<QList<AvailabilityType>> listAvailabilityTypes(bool includeInactive) override;
    QCoro::Task<AvailabilityType> upsertAvailabilityType(AvailabilityTypeDraft type) override;
    QCoro::Task<DriverAvailabilityRequest>
    upsertRequest(DriverAvailabilityRequestDraft request) override;
    QCoro::Task<DriverAvailabilityRequest> submitRequest(QString requestId) override;
    QCoro::Task<DriverAvailabilityRequest> cancelRequest(QString requestId) override;
    // The three office decisions take the request id first and return the stored request, so a
    // caller can handle their results alike.
    QCoro::Task<DriverAvailabilityRequest>
    approveRequest(QString requestId, std::optional<QString> officeResponse,
                   std::optional<QString> conflictOverrideReason) override;
    QCoro::Task<DriverAvailabilityRequest> rejectRequest(QString requestId,
                                                         QString officeResponse) override;
    QCoro::Task<DriverAvailabilityRequest> requestMoreInformation(QString requestId,
                                                                  QString officeResponse) override;
    QCoro::Task<DriverAvailabilityRequest> getRequest(QString requestId) override;
    // An unset argument is passed on as null and is not replaced by a default here.
    QCoro::Task<QList<DriverAvailabilityRequest>>
    listMyRequests(std::optional<AvailabilityRequestStatus> status,
                   std::optional<platform::DateTime> from,
                   std::optional<platform::DateTime> to) override;
    QCoro::Task<QList<DriverAvailabilityRequest>>
    listRequests(DriverAvailabilityRequestFilter filter) override;
    // Takes the details of a file, not its content.
    QCoro::Task<AvailabilityAttachment> registerAttachment(QString requestId, QString storagePath,
                                                           QString originalFileName,
                                                           QString mimeType, qint64 fileSizeBytes,
                                                           bool replaceExisting) override;
    QCoro::Task<QList<AvailabilityConflict>> listConflicts(QString requestId) override;
    QCoro::Task<QList<AvailabilityHistoryEntry>> listHistory(QString requestId) override;
    QCoro::Task<QList<AvailabilityCalendarEntry>>
    listCalendar(platform::DateTime from, platform::DateTime to,
                 std::optional<QString> availabilityTypeId, std::optional<QString> driverId,
                 std::optional<QString> depotId,
                 std::optional<AvailabilityRequestStatus> status) override;
    QCoro::Task<AvailabilityDashboardSummary>
    getDashboardSummary(std::optional<QString> driverId, std::optional<QString> depotId) override;
    QCoro::Task<DriverAvailabilitySummary> getDriverSummary() override;
    // An unset year is sent as null, leaving the choice of year to the server function.
    QCoro::Task<DriverHolidayAllowance>
    getHolidayAllowance(QString driverId, std::optional<int> holidayYear) override;
    QCoro::Task<DriverAvailabilitySettings> getSettings() override;
    QCoro::Task<DriverAvailabilitySettings>
    upsertSettings(DriverAvailabilitySettings settings) override;

private:
    // Read before the await in each method and never changed after construction, so a different
    // workplace needs a new repository.
    CompanyScope m_scope;
};
