#pragma once

#include <QDate>
#include <QMap>
#include <QString>
#include <optional>

#include "platform/time/date_time.h"

class CompanyClock;
class CompanyDateTime;

enum class OperationsCalendarCategory {
    drivers,
    fleet,
    maintenance,
    compliance,
    jobs,
    attendance,
    notifications,
};

enum class OperationsCalendarViewMode { agenda, day, week, month };

enum class OperationsCalendarEventKind {
    shift,
    pmi,
    mot,
    majorService,
    minorService,
    oilService,
    service,
    inspection,
    repair,
    vehicleUnavailable,
    holiday,
    sickness,
    availability,
    training,
    cpcExpiry,
    medicalExpiry,
    licenceExpiry,
    complianceExpiry,
    insuranceExpiry,
    taxExpiry,
    vehicleDocumentExpiry,
    companyDocumentExpiry,
    announcement,
    broadcast,
    reminder,
    vehicleAllocation,
    depotEvent,
    other,
    job,
};

// One entry of the office operations calendar, built on the device and never stored.
struct OperationsCalendarEvent
{
    QString id; // a source prefix and the source record's id, e.g. "shift:" + shift id
    OperationsCalendarEventKind kind = OperationsCalendarEventKind::other;
    OperationsCalendarCategory category = OperationsCalendarCategory::drivers;
    QString title;
    platform::DateTime start;
    std::optional<platform::DateTime> end; // none for point events
    bool allDay = false;
    std::optional<QString> subtitle;
    std::optional<QString> driverName;
    std::optional<QString> vehicleRegistration;
    std::optional<QString> status;
    std::optional<QString> sourceId;
    std::optional<QString> route;
    QMap<QString, QString> metadata;

    // The day runs 86,400 seconds from company-local midnight of the date, even when the clocks
    // change that day; a point event counts as ending when it starts. The date is read by its
    // own calendar fields.
    bool overlapsDay(const QDate &date, const CompanyClock &clock) const;
    bool overlapsDay(const platform::DateTime &date, const CompanyClock &clock) const;
    bool overlapsDay(const CompanyDateTime &date, const CompanyClock &clock) const;

    bool operator==(const OperationsCalendarEvent &) const = default;
};
