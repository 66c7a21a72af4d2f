#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

#include "availability/availability_calendar_entry.h"
#include "backend/company_scope.h"
#include "comms/announcement.h"
#include "documents/company_document.h"
#include "documents/driver_compliance.h"
#include "fleet/driver_vehicle_job.h"
#include "fleet/vehicle_document_calendar_entry.h"
#include "maintenance/vehicle_maintenance_item.h"
#include "maintenance/vehicle_repair.h"
#include "platform/time/date_time.h"
#include "rota/operations_calendar_event.h"
#include "rota/operations_calendar_logic.h"
#include "rota/shift.h"
#include "rota/shift_note_preset.h"
#include "time/company_clock.h"
#include "workplace/company.h"

// The places the office calendar gathers its events from, in the order their events are
// joined.
enum class OperationsCalendarSource {
    shifts,
    availability,
    compliance,
    maintenance,
    repairs,
    vehicleDocuments,
    companyDocuments,
    announcements,
    jobs,
};

namespace OperationsCalendarSourceX {
// "shifts", "availability", ..., "vehicleDocuments": the value's name, for logs.
QString name(OperationsCalendarSource source);
} // namespace OperationsCalendarSourceX

// The reads behind the calendar, one per record kind. The ranged ones take the calendar's range
// start and exclusive end. A missing read counts as a failing one.
struct OperationsCalendarSources
{
    template <typename T> using Read = std::function<QCoro::Task<QList<T>>()>;
    template <typename T>
    using RangeRead
        = std::function<QCoro::Task<QList<T>>(platform::DateTime start, platform::DateTime end)>;

    RangeRead<Shift> shifts;
    Read<ShiftNotePreset> shiftNotePresets; // active ones; a failure here means no presets
    RangeRead<AvailabilityCalendarEntry> availability;
    RangeRead<ComplianceCalendarEntry> compliance;
    Read<VehicleMaintenanceItem> maintenanceItems; // all vehicles, archived items left out
    Read<VehicleRepair> repairs;
    RangeRead<VehicleDocumentCalendarEntry> vehicleDocuments;
    Read<CompanyDocument> companyDocuments;
    std::function<QCoro::Task<QList<Announcement>>(AnnouncementPublicationStatus status,
                                                   platform::DateTime publishFrom,
                                                   platform::DateTime publishTo)>
        announcements;
    Read<DriverVehicleJob> jobs; // every job of the company, of every kind and status
    std::function<QCoro::Task<Company>()> currentCompany;

    // Through the office facades, each created once here; the company and the jobs over the
    // given workplace scope.
    static OperationsCalendarSources fromServices(CompanyScope scope = CompanyScope());
};

// One load of the calendar: what could be read, and what could not.
struct OperationsCalendarLoad
{
    QList<OperationsCalendarEvent> events; // earliest first
    QList<OperationsCalendarSource> failedSources; // in source order; empty when all answered

    bool isComplete() const { return failedSources.isEmpty(); }
};

// Everything with a date the office plans around, for a range of the office calendar and the
// dashboard's snapshot: shifts, availability, compliance and document expiries, maintenance
// due dates, repairs, announcements and jobs. Only reads; events are rebuilt on every load.
//
// The sources are read at the same time and joined in a fixed order once all have answered, so
// the result does not depend on which answers first. A source that fails adds no events and
// never hides the others; the load names it, so a screen can say the calendar is incomplete
// instead of passing a gap off as a quiet day.
class OperationsCalendarService
{
public:
    // Over the office facades on the process's session.
    OperationsCalendarService();
    explicit OperationsCalendarService(OperationsCalendarSources sources);

    // The current company's clock (Europe/London without a company). Fails as the company read
    // fails.
    QCoro::Task<CompanyClock> companyClock();

    // The events from start (inclusive) to end (exclusive) that also pass the filter, whose own
    // range is replaced by this one. Never fails. The service may be dropped while it runs.
    QCoro::Task<OperationsCalendarLoad> loadCalendar(platform::DateTime start,
                                                     platform::DateTime end,
                                                     OperationsCalendarFilter filter = {});
    // loadCalendar's events alone.
    QCoro::Task<QList<OperationsCalendarEvent>> loadEvents(platform::DateTime start,
                                                           platform::DateTime end,
                                                           OperationsCalendarFilter filter = {});

    // A run-out or cleaning job as its calendar event: at its due time, or all day on the day
    // it was made when it has none.
    static OperationsCalendarEvent eventFromDriverJob(const DriverVehicleJob &job);

private:
    OperationsCalendarSources m_sources;
};
