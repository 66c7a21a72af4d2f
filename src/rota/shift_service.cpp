#include "rota/shift_service.h"

#include <QSet>

#include "backend/repository_factory.h"
#include "comms/driver_notification_service.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "rota/driver_rota_visibility_policy.h"
#include "workplace/company.h"

namespace {

constexpr qint64 kShiftDaySeconds = 86'400;

const QString kInvalidRange = QStringLiteral("Shift end must be after the start time.");

bool isCancelled(const Shift &shift)
{
    return shift.status == ShiftStatus::cancelled;
}

// The driver's shifts for the notification hook, by its own service: the hook may outlive the
// service that told it.
QCoro::Task<QList<Shift>> loadDriverShifts(CompanyScope scope, CompanyClock clock, QString driverId)
{
    ShiftServiceOptions options;
    options.companyScope = std::move(scope);
    options.clock = std::move(clock);
    ShiftService service(std::move(options));
    QList<Shift> shifts = co_await service.getShiftsForDriver(driverId);
    co_return shifts;
}

} // namespace

ShiftService::ShiftService()
    : ShiftService(ShiftServiceOptions{})
{ }

ShiftService::ShiftService(ShiftServiceOptions options)
    : m_scope(options.companyScope.value_or(CompanyScope()))
    , m_clock(options.clock.value_or(CompanyClock::forTimezone()))
    , m_rotaWeekRepository(std::move(options.rotaWeekRepository))
    , m_driverRotaVisibilityDays(options.driverRotaVisibilityDays)
    , m_enforceDriverVisibility(options.enforceDriverVisibility)
    , m_onShiftMutation(std::move(options.onShiftMutation))
{ }

ShiftService ShiftService::forDriver(const Company &company)
{
    ShiftServiceOptions options;
    options.companyScope = CompanyScope();
    options.clock = CompanyClock::forCompany(&company);
    options.rotaWeekRepository = std::shared_ptr<RotaWeekRepository>(
        RepositoryFactory::rotaWeek(*options.clock, *options.companyScope));
    options.driverRotaVisibilityDays = company.driverRotaVisibilityDays;
    options.enforceDriverVisibility = true;
    return ShiftService(std::move(options));
}

int ShiftService::driverRotaVisibilityDays() const
{
    if (!m_driverRotaVisibilityDays)
        return DriverRotaVisibilityPolicy::kDefaultDays;
    return DriverRotaVisibilityPolicy::clampedDays(*m_driverRotaVisibilityDays);
}

QString ShiftService::currentDriverId() const
{
    return m_scope.currentDriverId();
}

std::unique_ptr<ShiftRepository> ShiftService::_repository() const
{
    return RepositoryFactory::shift(m_scope);
}

QCoro::Task<QList<Shift>> ShiftService::_applyDriverVisibility(QList<Shift> shifts)
{
    if (!m_enforceDriverVisibility || shifts.isEmpty())
        co_return shifts;
    const CompanyClock clock = m_clock;
    const int days = driverRotaVisibilityDays();
    QList<Shift> visible;
    QList<platform::DateTime> weeks; // first-seen order
    QSet<QString> weekKeys;
    for (const Shift &shift : shifts) {
        if (isCancelled(shift)
            || !DriverRotaVisibilityPolicy::isShiftDateWithinCutoff(clock, days,
                                                                    shift.scheduledStart))
            continue;
        visible.append(shift);
        const platform::DateTime monday = clock.mondayOfWeek(shift.scheduledStart).instant();
        const QString key = clock.dateKey(monday);
        if (!weekKeys.contains(key)) {
            weekKeys.insert(key);
            weeks.append(monday);
        }
    }
    if (visible.isEmpty())
        co_return visible;

    std::shared_ptr<RotaWeekRepository> repository = m_rotaWeekRepository;
    if (!repository)
        repository = RepositoryFactory::rotaWeek(clock, m_scope);
    QSet<QString> published;
    for (const platform::DateTime &monday : weeks) {
        const std::optional<RotaWeek> week = co_await repository->getRotaWeek(monday);
        if (week && week->published)
            published.insert(clock.dateKey(monday));
    }
    QList<Shift> kept;
    for (const Shift &shift : visible) {
        if (published.contains(clock.dateKey(clock.mondayOfWeek(shift.scheduledStart))))
            kept.append(shift);
    }
    co_return kept;
}

QCoro::Task<QList<Shift>> ShiftService::getTodayShiftsForCurrentDriver()
{
    const QString driverId = currentDriverId();
    QList<Shift> today = co_await getTodayShiftsForDriver(driverId);
    QList<Shift> visible = co_await _applyDriverVisibility(std::move(today));
    co_return visible;
}

QCoro::Task<QList<Shift>> ShiftService::getTodayShiftsForDriver(QString driverId)
{
    const platform::DateTime startOfToday = m_clock.startOfDay(platform::Clock::nowUtc()).instant();
    const platform::DateTime endOfToday = startOfToday.addSeconds(kShiftDaySeconds);
    const std::unique_ptr<ShiftRepository> repository = _repository();
    const QList<Shift> candidates = co_await repository->getShiftsInRange(
        startOfToday.addSeconds(-2 * kShiftDaySeconds), endOfToday, driverId);
    QList<Shift> today;
    for (const Shift &shift : candidates) {
        if (shift.scheduledStart.isBefore(endOfToday) && shift.scheduledEnd.isAfter(startOfToday))
            today.append(shift);
    }
    co_return today;
}

QCoro::Task<QList<Shift>> ShiftService::getUpcomingShiftsForCurrentDriver()
{
    QList<Shift> upcoming = co_await getUpcomingShiftsForDriver(currentDriverId());
    co_return upcoming;
}

QCoro::Task<QList<Shift>> ShiftService::getUpcomingShiftsForDriver(QString driverId)
{
    const platform::DateTime now = platform::Clock::nowUtc();
    const platform::DateTime startOfToday = m_clock.startOfDay(now).instant();
    const platform::DateTime horizon
        = startOfToday.addSeconds((driverRotaVisibilityDays() + 1) * kShiftDaySeconds);
    const std::unique_ptr<ShiftRepository> repository = _repository();
    const QList<Shift> candidates = co_await repository->getShiftsInRange(now, horizon, driverId);
    QList<Shift> live;
    for (const Shift &shift : candidates) {
        if (!isCancelled(shift))
            live.append(shift);
    }
    QList<Shift> visible = co_await _applyDriverVisibility(std::move(live));
    co_return visible;
}

QCoro::Task<QList<Shift>> ShiftService::getDriverShiftsInRange(QString driverId,
                                                               platform::DateTime start,
                                                               platform::DateTime end)
{
    const std::unique_ptr<ShiftRepository> repository = _repository();
    QList<Shift> shifts = co_await repository->getShiftsInRange(start, end, driverId);
    QList<Shift> visible = co_await _applyDriverVisibility(std::move(shifts));
    co_return visible;
}

QCoro::Task<std::optional<Shift>> ShiftService::getDriverShiftById(QString shiftId)
{
    const std::unique_ptr<ShiftRepository> repository = _repository();
    const std::optional<Shift> shift = co_await repository->getShiftById(shiftId);
    if (!shift)
        co_return std::nullopt;
    QList<Shift> candidates{*shift};
    const QList<Shift> visible = co_await _applyDriverVisibility(std::move(candidates));
    if (visible.isEmpty())
        co_return std::nullopt;
    co_return visible.front();
}

QCoro::Task<QList<Shift>> ShiftService::getShiftsForGeofenceMonitoring(QString driverId)
{
    const platform::DateTime now = platform::Clock::nowUtc();
    const std::unique_ptr<ShiftRepository> repository = _repository();
    const QList<Shift> candidates = co_await repository->getShiftsInRange(
        now.addSeconds(-3'600), now.addSeconds(91'800), driverId);
    QList<Shift> watched;
    for (const Shift &shift : candidates) {
        if (shift.expectsAttendance() && !isCancelled(shift))
            watched.append(shift);
    }
    QList<Shift> visible = co_await _applyDriverVisibility(std::move(watched));
    co_return visible;
}

QCoro::Task<QList<Shift>> ShiftService::getShiftsInRange(platform::DateTime start,
                                                         platform::DateTime end,
                                                         std::optional<QString> driverId)
{
    const std::unique_ptr<ShiftRepository> repository = _repository();
    QList<Shift> shifts = co_await repository->getShiftsInRange(start, end, driverId);
    co_return shifts;
}

QCoro::Task<QList<Shift>> ShiftService::getShiftsForDriver(QString driverId,
                                                           std::optional<platform::DateTime> start,
                                                           std::optional<platform::DateTime> end)
{
    const platform::DateTime from = start.value_or(platform::DateTime::utc(2000, 1, 1));
    const platform::DateTime to = end.value_or(platform::DateTime::utc(2100, 1, 1));
    QList<Shift> shifts = co_await getShiftsInRange(from, to, driverId);
    co_return shifts;
}

QCoro::Task<std::optional<Shift>> ShiftService::getShiftById(QString shiftId)
{
    const std::unique_ptr<ShiftRepository> repository = _repository();
    std::optional<Shift> shift = co_await repository->getShiftById(shiftId);
    co_return shift;
}

QCoro::Task<QList<DepotCoShift>> ShiftService::listDepotCoShifts(QString shiftId)
{
    const std::unique_ptr<ShiftRepository> repository = _repository();
    QList<DepotCoShift> coShifts = co_await repository->listDepotCoShifts(shiftId);
    co_return coShifts;
}

ShiftTimeValidation ShiftService::validateTimes(const platform::DateTime &start,
                                                const platform::DateTime &end)
{
    if (Shift::isValidRange(start, end))
        return {};
    return {false, kInvalidRange};
}

QCoro::Task<> ShiftService::_notify(Shift saved, std::optional<Shift> previous)
{
    if (m_onShiftMutation) {
        const ShiftMutationHook hook = m_onShiftMutation;
        co_await hook(std::move(saved), std::move(previous));
        co_return;
    }
    if (previous) {
        co_await DriverNotificationService::handleShiftMutation(std::move(saved),
                                                                std::move(*previous));
        co_return;
    }
    DriverNotificationService::ShiftLoader loader
        = std::bind_front(&loadDriverShifts, m_scope, m_clock);
    co_await DriverNotificationService::handleShiftMutation(std::move(saved), std::move(loader));
}

QCoro::Task<Shift> ShiftService::createShift(Shift shift)
{
    if (!validateTimes(shift.scheduledStart, shift.scheduledEnd).isValid)
        throw platform::ArgumentError(kInvalidRange);
    Shift::Changes stamp;
    stamp.companyId = m_scope.requiredCompanyId();
    const Shift stamped = shift.copyWith(stamp);
    const std::unique_ptr<ShiftRepository> repository = _repository();
    const Shift created = co_await repository->createShift(stamped);
    co_await _notify(created, std::nullopt);
    co_return created;
}

QCoro::Task<Shift> ShiftService::updateShift(Shift shift)
{
    if (!validateTimes(shift.scheduledStart, shift.scheduledEnd).isValid)
        throw platform::ArgumentError(kInvalidRange);
    const std::unique_ptr<ShiftRepository> repository = _repository();
    const std::optional<Shift> stored = co_await repository->getShiftById(shift.id);
    Shift::Changes stamp;
    stamp.companyId = m_scope.requiredCompanyId();
    const Shift stamped = shift.copyWith(stamp);
    const Shift saved = co_await repository->updateShift(stamped);
    co_await _notify(saved, std::nullopt);
    const bool standbyTurnedWorking = stored && stored->kind == ShiftKind::standby
        && saved.kind != ShiftKind::standby && !isCancelled(saved);
    if (standbyTurnedWorking)
        co_await _notify(saved, stored);
    co_return saved;
}

QCoro::Task<> ShiftService::cancelShift(QString shiftId, std::optional<QString> reason)
{
    const std::unique_ptr<ShiftRepository> repository = _repository();
    const std::optional<Shift> shift = co_await repository->getShiftById(shiftId);
    co_await repository->cancelShift(shiftId, reason);
    if (!shift)
        co_return;
    Shift::Changes cancelled;
    cancelled.status = ShiftStatus::cancelled;
    cancelled.cancelledAt = platform::Clock::nowUtc();
    cancelled.cancellationReason = reason;
    Shift copy = shift->copyWith(cancelled);
    // copyWith cannot clear a field: a cancellation without a reason drops the old one here.
    if (!reason)
        copy.cancellationReason.reset();
    co_await _notify(copy, std::nullopt);
}

QCoro::Task<> ShiftService::deleteCancelledShift(QString shiftId)
{
    const std::unique_ptr<ShiftRepository> repository = _repository();
    co_await repository->deleteCancelledShift(shiftId);
}

QCoro::Task<Shift> ShiftService::confirmStandby(Shift shift)
{
    const std::unique_ptr<ShiftRepository> repository = _repository();
    const std::optional<Shift> stored = co_await repository->getShiftById(shift.id);
    const Shift current = stored.value_or(shift);
    if (current.kind != ShiftKind::standby || isCancelled(current))
        throw platform::StateError(QStringLiteral("Only a scheduled standby can be confirmed."));
    if (current.standbyConfirmedAt)
        co_return current;
    Shift::Changes confirmed;
    confirmed.standbyConfirmedAt = platform::Clock::nowUtc();
    Shift saved = co_await updateShift(current.copyWith(confirmed));
    co_return saved;
}

QList<Shift> ShiftService::findOverlaps(const QList<Shift> &shifts, const QString &driverId,
                                        const platform::DateTime &start,
                                        const platform::DateTime &end,
                                        const std::optional<QString> &excludeShiftId)
{
    QList<Shift> overlapping;
    for (const Shift &shift : shifts) {
        if (shift.driverId != driverId || isCancelled(shift) || shift.kind == ShiftKind::standby
            || (excludeShiftId && shift.id == *excludeShiftId))
            continue;
        if (Shift::rangesOverlap(shift.scheduledStart, shift.scheduledEnd, start, end))
            overlapping.append(shift);
    }
    return overlapping;
}

QCoro::Task<QList<Shift>>
ShiftService::findOverlappingShiftsForDriver(QString driverId, platform::DateTime start,
                                             platform::DateTime end,
                                             std::optional<QString> excludeShiftId)
{
    const QList<Shift> nearby = co_await getShiftsForDriver(
        driverId, start.addSeconds(-kShiftDaySeconds), end.addSeconds(kShiftDaySeconds));
    co_return findOverlaps(nearby, driverId, start, end, excludeShiftId);
}

QCoro::Task<QList<ShiftNotePreset>> ShiftService::listShiftNotePresets(bool includeInactive)
{
    const std::unique_ptr<ShiftRepository> repository = _repository();
    QList<ShiftNotePreset> presets = co_await repository->listShiftNotePresets(includeInactive);
    co_return presets;
}

QCoro::Task<ShiftNotePreset> ShiftService::upsertShiftNotePreset(ShiftNotePresetUpsert preset)
{
    const std::unique_ptr<ShiftRepository> repository = _repository();
    ShiftNotePreset stored = co_await repository->upsertShiftNotePreset(std::move(preset));
    co_return stored;
}

QCoro::Task<> ShiftService::rememberShiftNotePreset(std::optional<QString> note)
{
    const QString name = note.value_or(QString()).trimmed();
    if (name.isEmpty())
        co_return;
    ShiftNotePresetUpsert preset;
    preset.name = name;
    preset.active = true;
    co_await upsertShiftNotePreset(std::move(preset));
}
