/*
 * Plain value types for the finished rows of six reports, so that showing or exporting a report
 * doesn't need the source records. Each report wraps one row list, and the headline counts are
 * const methods rather than stored fields, so a report has no second number to keep in step with
 * its rows. Optional fields mean the source had no value, and the presentation code chooses the
 * fallback text or leaves the part out. Defaulted equality compares rows field by field, so a new
 * field joins the comparison without further work.
 */
#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "availability/driver_availability_request.h"
#include "checks/walkaround_check.h"
#include "documents/driver_compliance.h"
#include "fleet/driver_vehicle_job.h"
#include "incidents/incident.h"
#include "platform/time/date_time.h"

// The reports of the office modules that keep dated records. Made only by ModuleReportBuilders;
// each keeps its rows in the order its builder states.

struct ComplianceExpiryReportRow
{
    QString recordId;
    QString driverName;
    QString typeName;
    platform::DateTime expiryDate;
    ComplianceRecordStatus status = ComplianceRecordStatus::valid;

    bool operator==(const ComplianceExpiryReportRow &) const = default;
};

struct ComplianceExpiryReport
{
    QList<ComplianceExpiryReportRow> rows; // earliest expiry first

    // Shown as the "expired" caption beside the total number of rows.
    int expiredCount() const;
};

struct IncidentReportRow
{
    QString incidentId;
    QString typeLabel;
    IncidentStatus status = IncidentStatus::draft;
    platform::DateTime occurredAt;
    // Reads as "Unknown" in the incident list when there is none.
    std::optional<QString> reporterName;
    std::optional<QString> location;
    std::optional<QString> description;

    bool operator==(const IncidentReportRow &) const = default;
};

struct IncidentReport
{
    QList<IncidentReportRow> rows; // newest first

    // Drafts count: anything not yet resolved, closed or archived is open.
    int openCount() const;
};

struct TyreTreadReportRow
{
    QString checkId;
    QString vehicleRegistration;
    QString driverName;
    platform::DateTime capturedAt;
    // Feeds both the count of depths below the limit and the summary text of the row.
    QList<TyreTreadReading> readings;
    double mileage = 0;

    bool operator==(const TyreTreadReportRow &) const = default;
};

struct TyreTreadReport
{
    QList<TyreTreadReportRow> rows; // newest first
};

struct FuelLogReportRow
{
    QString checkId;
    QString vehicleRegistration;
    QString driverName;
    platform::DateTime capturedAt;
    QString source; // "walkaround", "fuel_check" or "usage_end"
    // Fuel and AdBlue are independent: the list adds a part for each label that is present.
    std::optional<QString> fuelLabel;
    std::optional<QString> adblueLabel;
    double mileage = 0;

    bool operator==(const FuelLogReportRow &) const = default;
};

struct FuelLogReport
{
    QList<FuelLogReportRow> rows; // newest first
};

struct JobsReportRow
{
    QString jobId;
    DriverVehicleJobKind kind = DriverVehicleJobKind::cleaning;
    DriverVehicleJobStatus status = DriverVehicleJobStatus::open;
    QString driverName;
    QString vehicleRegistration;
    platform::DateTime createdAt;
    // When none, createdAt stands in for it, both in the sort order and in the date shown.
    std::optional<platform::DateTime> dueAt;
    std::optional<platform::DateTime> completedAt;
    std::optional<QString> notes;
    // The six readings from here on are optional one by one, so a reader must test each rather
    // than infer it from another.
    std::optional<double> startMileage;
    std::optional<QString> startFuel;
    std::optional<QString> startAdblue;
    std::optional<double> endMileage;
    std::optional<QString> endFuel;
    std::optional<QString> endAdblue;

    bool operator==(const JobsReportRow &) const = default;
};

struct JobsReport
{
    QList<JobsReportRow> rows; // newest due (else creation) time first

    int openCount() const;
};

struct HolidayReportRow
{
    QString requestId;
    QString driverName;
    QString typeName;
    AvailabilityRequestStatus status = AvailabilityRequestStatus::draft;
    platform::DateTime startAt;
    platform::DateTime endAt;
    bool allDay = true;
    std::optional<double> days; // none for an open-ended request
    std::optional<QString> reason;

    bool operator==(const HolidayReportRow &) const = default;
};

struct HolidayReport
{
    QList<HolidayReportRow> rows; // newest start first

    int pendingCount() const;
};
