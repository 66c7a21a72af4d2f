#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "availability/availability_attachment.h"
#include "availability/availability_calendar_entry.h"
#include "availability/availability_conflict.h"
#include "availability/availability_dashboard_summary.h"
#include "availability/availability_history_entry.h"
#include "availability/availability_type.h"
#include "availability/driver_availability_request.h"
#include "availability/driver_availability_settings.h"
#include "availability/driver_availability_summary.h"
#include "availability/driver_holiday_allowance.h"
#include "platform/time/date_time.h"

// A new or edited availability type; the defaults are what every caller sends.
struct AvailabilityTypeDraft
{
    std::optional<QString> id;
    QString name;
    std::optional<QString> description;
    AvailabilityPayCategory payCategory = AvailabilityPayCategory::notApplicable;
    bool requiresApproval = true;
    bool requiresAttachment = false;
    bool countsAsSickness = false;
    bool countsAgainstHolidayAllowance = false;
    bool active = true;
    int displayOrder = 0;
};

// A request as the driver or the office saves it before submission.
struct DriverAvailabilityRequestDraft
{
    std::optional<QString> id;
    QString driverId;
    QString availabilityTypeId;
    platform::DateTime startAt;
    platform::DateTime endAt;
    bool allDay = false;
    std::optional<QString> driverReason;
    std::optional<QString> officeNotes;
    AvailabilityRequestStatus status = AvailabilityRequestStatus::draft;
    std::optional<bool> returnToWorkRequired;
    std::optional<bool> returnToWorkCompleted;
    bool openEnded = false;
};

// The office's request list filters; absent ones do not narrow the list.
struct DriverAvailabilityRequestFilter
{
    std::optional<QString> driverId;
    std::optional<QString> depotId;
    std::optional<QString> availabilityTypeId;
    std::optional<AvailabilityRequestStatus> status;
    std::optional<platform::DateTime> from;
    std::optional<platform::DateTime> to;
    std::optional<bool> hasConflict;
    std::optional<bool> returnToWorkOutstanding;
    std::optional<bool> hasAttachment;
    bool includeArchived = false;
};

// Drivers' leave, sickness and other unavailability and the office's review of it. Every
// operation is one server function, which scopes the data to the signed-in user and the active
// workplace it is sent.
// Office operations check the caller's profile first and fail before anything is sent. Writes,
// single-record answers and the type list fail with a StateError carrying the sentence to show;
// the other reads pass failures on as raised.
class DriverAvailabilityRepository
{
public:
    virtual ~DriverAvailabilityRepository() = default;

    virtual QCoro::Task<QList<AvailabilityType>> listAvailabilityTypes(bool includeInactive) = 0;
    // Office only.
    virtual QCoro::Task<AvailabilityType> upsertAvailabilityType(AvailabilityTypeDraft type) = 0;

    virtual QCoro::Task<DriverAvailabilityRequest>
    upsertRequest(DriverAvailabilityRequestDraft request) = 0;
    virtual QCoro::Task<DriverAvailabilityRequest> submitRequest(QString requestId) = 0;
    virtual QCoro::Task<DriverAvailabilityRequest> cancelRequest(QString requestId) = 0;
    // The three office decisions.
    virtual QCoro::Task<DriverAvailabilityRequest>
    approveRequest(QString requestId, std::optional<QString> officeResponse,
                   std::optional<QString> conflictOverrideReason)
        = 0;
    virtual QCoro::Task<DriverAvailabilityRequest> rejectRequest(QString requestId,
                                                                 QString officeResponse)
        = 0;
    virtual QCoro::Task<DriverAvailabilityRequest> requestMoreInformation(QString requestId,
                                                                          QString officeResponse)
        = 0;

    virtual QCoro::Task<DriverAvailabilityRequest> getRequest(QString requestId) = 0;
    virtual QCoro::Task<QList<DriverAvailabilityRequest>>
    listMyRequests(std::optional<AvailabilityRequestStatus> status,
                   std::optional<platform::DateTime> from, std::optional<platform::DateTime> to)
        = 0;
    // Office only.
    virtual QCoro::Task<QList<DriverAvailabilityRequest>>
    listRequests(DriverAvailabilityRequestFilter filter) = 0;

    virtual QCoro::Task<AvailabilityAttachment>
    registerAttachment(QString requestId, QString storagePath, QString originalFileName,
                       QString mimeType, qint64 fileSizeBytes, bool replaceExisting)
        = 0;
    virtual QCoro::Task<QList<AvailabilityConflict>> listConflicts(QString requestId) = 0;
    virtual QCoro::Task<QList<AvailabilityHistoryEntry>> listHistory(QString requestId) = 0;
    // Office only.
    virtual QCoro::Task<QList<AvailabilityCalendarEntry>>
    listCalendar(platform::DateTime from, platform::DateTime to,
                 std::optional<QString> availabilityTypeId, std::optional<QString> driverId,
                 std::optional<QString> depotId, std::optional<AvailabilityRequestStatus> status)
        = 0;
    // Office only; both absent: the whole workplace.
    virtual QCoro::Task<AvailabilityDashboardSummary>
    getDashboardSummary(std::optional<QString> driverId, std::optional<QString> depotId) = 0;
    virtual QCoro::Task<DriverAvailabilitySummary> getDriverSummary() = 0;
    virtual QCoro::Task<DriverHolidayAllowance> getHolidayAllowance(QString driverId,
                                                                    std::optional<int> holidayYear)
        = 0;

    // Drivers and office staff alike read the settings.
    virtual QCoro::Task<DriverAvailabilitySettings> getSettings() = 0;
    // Office only.
    virtual QCoro::Task<DriverAvailabilitySettings>
    upsertSettings(DriverAvailabilitySettings settings) = 0;
};
