#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "attendance/attendance_record.h"
#include "availability/driver_availability_request.h"
#include "comms/announcement.h"
#include "documents/company_document.h"
#include "documents/driver_compliance.h"
#include "fleet/driver_vehicle_job.h"
#include "fleet/shift_vehicle_usage.h"
#include "incidents/incident.h"
#include "platform/time/date_time.h"
#include "rota/driver_task.h"
#include "rota/shift.h"
#include "workplace/company.h"

// Where the driver's tasks come from. Each member answers its records in its facade's order;
// any member may fail, synchronously or not, and the collector carries on without it.
struct DriverTaskSources
{
    std::function<QCoro::Task<QList<Announcement>>()> announcements;
    std::function<QCoro::Task<QList<DriverDocumentItem>>()> documents;
    std::function<QCoro::Task<QList<DriverComplianceRecord>>()> compliance;
    std::function<QCoro::Task<QList<Incident>>()> incidents;
    std::function<QCoro::Task<QList<DriverAvailabilityRequest>>()> availability;
    // The route that starts today's walkaround while one is still due; none otherwise.
    std::function<QCoro::Task<std::optional<QString>>()> plimsorraCheck;
    std::function<QCoro::Task<QList<DriverVehicleJob>>()> vehicleJobs;
    // What a cleaning job's due time is compared with.
    std::function<platform::DateTime()> now;

    // The service facades over the process-wide session, made once for this set.
    static DriverTaskSources overSession();
};

// What a screen has just read of the driver's day and jobs: the collection takes it as it
// stands instead of reading it again.
struct DriverTaskKnownReads
{
    struct Day
    {
        Company company;
        QList<Shift> today;
        QList<AttendanceRecord> attendance; // of today's shifts (more do no harm)
        std::optional<ShiftVehicleUsage> activeUsage;
    };
    std::optional<Day> day;
    std::optional<QList<DriverVehicleJob>> openJobs;
};

// The driver's inbox, gathered afresh from every source on each call; nothing is stored.
class DriverTaskCollector
{
public:
    // Over the process-wide session.
    DriverTaskCollector();
    explicit DriverTaskCollector(DriverTaskSources sources);

    // The same collector, its walkaround check and open jobs answered by what is known.
    DriverTaskCollector withKnown(DriverTaskKnownReads known) const;

    // All sources at once; a failing source only loses its own tasks (those it had turned out
    // before failing stay). Sorted by compareDriverTasks; an id seen twice keeps its first task.
    // Never fails.
    QCoro::Task<QList<DriverTask>> collect() const;

private:
    DriverTaskSources m_sources;
};

// How each source's records become tasks; none for a record that asks nothing of the driver.
namespace DriverTaskRules {

std::optional<DriverTask> fromAnnouncement(const Announcement &announcement);
std::optional<DriverTask> fromDocument(const DriverDocumentItem &item);
std::optional<DriverTask> fromComplianceRecord(const DriverComplianceRecord &record);
std::optional<DriverTask> fromIncident(const Incident &incident);
std::optional<DriverTask> fromAvailabilityRequest(const DriverAvailabilityRequest &request);
std::optional<DriverTask> fromVehicleJob(const DriverVehicleJob &job,
                                         const platform::DateTime &now);
DriverTask plimsorraCheck(const QString &route);
// Whether the day asks for a walkaround and the driver is clocked in to one of its shifts.
bool isClockedInToday(const DriverTaskKnownReads::Day &day);
// The route that starts today's walkaround of the driver's clocked-in shift while one is due.
std::optional<QString> plimsorraRouteOf(const DriverTaskKnownReads::Day &day);

} // namespace DriverTaskRules
