#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "backend/company_scope.h"
#include "platform/time/date_time.h"
#include "rota/depot_co_shift.h"
#include "rota/rota_week_repository.h"
#include "rota/shift.h"
#include "rota/shift_note_preset.h"
#include "rota/shift_repository.h"
#include "time/company_clock.h"

struct Company;

// A driver's today and upcoming shifts as the two reads of each answer them.
struct DriverShiftOutlook
{
    QList<Shift> today;
    std::optional<QList<Shift>> upcoming; // none when their read failed
    // The stored attendance of the shifts the read met, today's and upcoming among them.
    QList<AttendanceRecord> attendance;
};

// Whether a scheduled range can be saved, and why not.
struct ShiftTimeValidation
{
    bool isValid = true;
    std::optional<QString> message; // none when valid

    bool operator==(const ShiftTimeValidation &) const = default;
};

// Told after a shift was created, updated or cancelled: the shift as saved and, when a standby
// became a working shift, the standby as it was stored before.
using ShiftMutationHook = std::function<QCoro::Task<>(Shift saved, std::optional<Shift> previous)>;

// How a ShiftService is made; every member has a default.
struct ShiftServiceOptions
{
    std::optional<CompanyScope> companyScope; // none: over the current session
    std::optional<CompanyClock> clock; // none: the default zone's clock
    // None: one is built from the clock and the scope whenever a week is read.
    std::shared_ptr<RotaWeekRepository> rotaWeekRepository;
    std::optional<int> driverRotaVisibilityDays;
    bool enforceDriverVisibility = false;
    // None: DriverNotificationService::handleShiftMutation.
    ShiftMutationHook onShiftMutation;
};

// The rota's shifts for the office (validated saves, cancellation, standby confirmation,
// overlap search, job type presets) and for drivers, who see only shifts of published weeks
// within the workplace's visibility horizon (when the service enforces it; office screens make
// one that does not). The shift repository is built on every call.
class ShiftService
{
public:
    ShiftService();
    explicit ShiftService(ShiftServiceOptions options);

    // What driver screens use: the company's clock and horizon, the visibility enforced.
    static ShiftService forDriver(const Company &company);

    // The stored horizon when it is 1..365; 14 when absent or below 1; 365 above.
    int driverRotaVisibilityDays() const;
    const CompanyClock &clock() const { return m_clock; }

    // Driver-facing reads.
    QCoro::Task<QList<Shift>> getTodayShiftsForCurrentDriver();
    // Every shift overlapping today in company time; never filtered.
    QCoro::Task<QList<Shift>> getTodayShiftsForDriver(QString driverId);
    QCoro::Task<QList<Shift>> getUpcomingShiftsForCurrentDriver();
    QCoro::Task<QList<Shift>> getUpcomingShiftsForDriver(QString driverId);
    // Both of the current driver's, with their attendance, in one read beside one read of the
    // rota weeks it can meet. A failure of the read or of a week today needs is raised; one of a
    // week only upcoming shifts need leaves those out.
    QCoro::Task<DriverShiftOutlook> getTodayAndUpcomingShiftsForCurrentDriver();
    QCoro::Task<QList<Shift>> getDriverShiftsInRange(QString driverId, platform::DateTime start,
                                                     platform::DateTime end);
    QCoro::Task<std::optional<Shift>> getDriverShiftById(QString shiftId);
    // Working shifts from an hour ago to 25.5 hours ahead, for the geofence engine.
    QCoro::Task<QList<Shift>> getShiftsForGeofenceMonitoring(QString driverId);

    // Office and general operations; never filtered.
    QCoro::Task<QList<Shift>> getShiftsInRange(platform::DateTime start, platform::DateTime end,
                                               std::optional<QString> driverId = std::nullopt);
    QCoro::Task<QList<Shift>>
    getShiftsForDriver(QString driverId, std::optional<platform::DateTime> start = std::nullopt,
                       std::optional<platform::DateTime> end = std::nullopt);
    QCoro::Task<std::optional<Shift>> getShiftById(QString shiftId);
    QCoro::Task<QList<DepotCoShift>> listDepotCoShifts(QString shiftId);
    QCoro::Task<Shift> createShift(Shift shift);
    QCoro::Task<Shift> updateShift(Shift shift);
    QCoro::Task<> cancelShift(QString shiftId, std::optional<QString> reason);
    QCoro::Task<> deleteCancelledShift(QString shiftId);
    // Answers the shift as it then stands; confirming twice changes nothing.
    QCoro::Task<Shift> confirmStandby(Shift shift);

    static ShiftTimeValidation validateTimes(const platform::DateTime &start,
                                             const platform::DateTime &end);
    QCoro::Task<QList<Shift>>
    findOverlappingShiftsForDriver(QString driverId, platform::DateTime start,
                                   platform::DateTime end,
                                   std::optional<QString> excludeShiftId = std::nullopt);
    // The driver's live working shifts in the list whose half-open range meets [start, end).
    static QList<Shift> findOverlaps(const QList<Shift> &shifts, const QString &driverId,
                                     const platform::DateTime &start, const platform::DateTime &end,
                                     const std::optional<QString> &excludeShiftId);

    QCoro::Task<QList<ShiftNotePreset>> listShiftNotePresets(bool includeInactive = false);
    QCoro::Task<ShiftNotePreset> upsertShiftNotePreset(ShiftNotePresetUpsert preset);
    // Keeps a typed note as a job type; a blank note does nothing.
    QCoro::Task<> rememberShiftNotePreset(std::optional<QString> note);

    // CompanyScope::currentDriverId: the signed-in user, the mock driver only in the demo.
    QString currentDriverId() const;

private:
    QCoro::Task<QList<Shift>> _applyDriverVisibility(QList<Shift> shifts);
    // Those the visibility horizon keeps, and the Mondays of their weeks in first-seen order.
    QList<Shift> _withinHorizon(const QList<Shift> &shifts, QList<platform::DateTime> &weeks) const;
    // Each week's publication by its date key, all asked for at once; a week whose read failed
    // holds its failure.
    struct WeekPublication
    {
        bool published = false;
        std::exception_ptr failure;
    };
    QCoro::Task<QHash<QString, WeekPublication>> _readPublication(QList<platform::DateTime> weeks);
    // Whether each stored week from the first instant's to the last's is published, by date key,
    // in one read; none when the read failed.
    QCoro::Task<std::optional<QHash<QString, bool>>>
    _readPublicationBetween(platform::DateTime first, platform::DateTime last);
    // The shifts of published weeks; the first failure of a week they need is raised.
    QList<Shift> _ofPublishedWeeks(const QList<Shift> &shifts,
                                   const QHash<QString, WeekPublication> &weeks) const;
    // The shifts the read answers that the driver may see, their weeks' publication from the
    // first instant's week to the last's asked for beside the read: a week outside that span
    // is asked for after it.
    QCoro::Task<QList<Shift>> _visibleWithSpan(QCoro::Task<QList<Shift>> read,
                                               platform::DateTime first, platform::DateTime last);
    QCoro::Task<QList<Shift>> _upcomingCandidates(QString driverId);
    QCoro::Task<> _notify(Shift saved, std::optional<Shift> previous);
    std::unique_ptr<ShiftRepository> _repository() const;

    CompanyScope m_scope;
    CompanyClock m_clock;
    std::shared_ptr<RotaWeekRepository> m_rotaWeekRepository;
    std::optional<int> m_driverRotaVisibilityDays;
    bool m_enforceDriverVisibility = false;
    ShiftMutationHook m_onShiftMutation;
};
