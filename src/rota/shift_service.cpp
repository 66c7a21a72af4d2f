/*
 * Reads and writes shifts through a repository and reports creations, updates and cancellations to
 * a notification hook once the write has succeeded. Driver reads pass two filters when enforcement
 * is on: the visibility horizon, which also drops cancelled shifts and collects the weeks
 * concerned, and then the publication of those weeks. Publication is read as one span beside the
 * shifts when their dates are known in advance, and week by week otherwise or when the span read
 * fails. The general reads hand on the repository's answer without these filters. Repositories and
 * tasks are held in the coroutine frames that await them, and that order of lifetimes must be
 * kept.
 */
#include "rota/shift_service.h"

#include <QSet>
#include <utility>
#include <vector>

#include "backend/repository_factory.h"
#include "backend/supabase_ids.h"
#include "comms/driver_notification_service.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "rota/driver_rota_visibility_policy.h"
#include "workplace/company.h"

namespace {

constexpr qint64 kShiftDaySeconds = 86'400;

// The one sentence serves both the result of validateTimes() and the error thrown by createShift()
// and updateShift().
const QString kInvalidRange = QStringLiteral("Shift end must be after the start time.");

bool isCancelled(const Shift &shift)
{
    return shift.status == ShiftStatus::cancelled;
}

// The shifts of the read that geofence monitoring watches: those expecting attendance and not
// cancelled. The repository lives as long as its read.
QCoro::Task<QList<Shift>> watchedOf(std::unique_ptr<ShiftRepository> repository,
                                    platform::DateTime start, platform::DateTime end,
                                    QString driverId)
{
    const QList<Shift> candidates = co_await repository->getShiftsInRange(start, end, driverId);
    // The selection is part of the read itself, so it holds even when _visibleWithSpan() passes
    // the list on with enforcement off.
    QList<Shift> watched;
    for (const Shift &shift : candidates) {
        if (shift.expectsAttendance() && !isCancelled(shift))
            watched.append(shift);
    }
    co_return watched;
}

// The driver's shifts for the notification hook, by its own service: the hook may outlive the
// service that told it.
QCoro::Task<QList<Shift>> loadDriverShifts(CompanyScope scope, CompanyClock clock, QString driverId)
{
    ShiftServiceOptions options;
    options.companyScope = std::move(scope);
    options.clock = std::move(clock);
    ShiftService service(std::move(options));
    // Awaiting here keeps the local service alive until its read is over; handing the task back
    // unawaited would leave it using a destroyed service.
    QList<Shift> shifts = co_await service.getShiftsForDriver(driverId);
    co_return shifts;
}

} // namespace

ShiftService::ShiftService()
    : ShiftService(ShiftServiceOptions{})
{ }

// An absent scope or clock gets a default here, but the rota week repository may stay null: the
// publication reads then obtain their own from the factory.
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
    // Scope and clock have to be set before this line, since both are dereferenced to build the
    // repository. It is shared so that a read's frame can hold it too.
    options.rotaWeekRepository = std::shared_ptr<RotaWeekRepository>(
        RepositoryFactory::rotaWeek(*options.clock, *options.companyScope));
    options.driverRotaVisibilityDays = company.driverRotaVisibilityDays;
    options.enforceDriverVisibility = true;
    return ShiftService(std::move(options));
}

int ShiftService::driverRotaVisibilityDays() const
{
    // Only a configured number of days is clamped; without one the policy's default is used as it
    // stands.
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
    // The caller owns the result and has to keep it in a local until the read or write on it has
    // been awaited.
    return RepositoryFactory::shift(m_scope);
}

// The list of weeks is both input and output: Mondays already in it stay, and each new week is
// appended once. The outlook relies on this when it runs two shift lists against the same weeks.
QList<Shift> ShiftService::_withinHorizon(const QList<Shift> &shifts,
                                          QList<platform::DateTime> &weeks) const
{
    const int days = driverRotaVisibilityDays();
    QList<Shift> visible;
    QSet<QString> weekKeys;
    for (const platform::DateTime &monday : std::as_const(weeks))
        weekKeys.insert(m_clock.dateKey(monday));
    for (const Shift &shift : shifts) {
        // The start alone decides whether a shift lies within the cutoff; when it ends plays no
        // part.
        if (isCancelled(shift)
            || !DriverRotaVisibilityPolicy::isShiftDateWithinCutoff(m_clock, days,
                                                                    shift.scheduledStart))
            continue;
        visible.append(shift);
        // Weeks are told apart by the date key of their Monday, so a shift on Tuesday and one on
        // Friday of the same week add a single entry.
        const platform::DateTime monday = m_clock.mondayOfWeek(shift.scheduledStart).instant();
        const QString key = m_clock.dateKey(monday);
        if (!weekKeys.contains(key)) {
            weekKeys.insert(key);
            weeks.append(monday);
        }
    }
    return visible;
}

QCoro::Task<QHash<QString, ShiftService::WeekPublication>>
ShiftService::_readPublication(QList<platform::DateTime> weeks)
{
    // Clock and repository are held by this frame, so the code after the awaits does not read them
    // from the service.
    const CompanyClock clock = m_clock;
    std::shared_ptr<RotaWeekRepository> repository = m_rotaWeekRepository;
    if (!repository)
        repository = RepositoryFactory::rotaWeek(clock, m_scope);
    // Every week at once, each awaited whatever the others answer, so that none outlives the
    // repository this frame holds.
    std::vector<QCoro::Task<std::optional<RotaWeek>>> reads;
    reads.reserve(static_cast<std::size_t>(weeks.size()));
    for (const platform::DateTime &monday : std::as_const(weeks))
        reads.push_back(repository->getRotaWeek(monday));
    QHash<QString, WeekPublication> publication;
    for (qsizetype index = 0; index < weeks.size(); ++index) {
        WeekPublication week;
        // A failure is stored with its week instead of being thrown, so the loop goes on to await
        // the remaining reads and _ofPublishedWeeks() can decide whether that week matters.
        try {
            QCoro::Task<std::optional<RotaWeek>> &read = reads[static_cast<std::size_t>(index)];
            const std::optional<RotaWeek> row = co_await std::move(read);
            // A week without a row is simply unpublished, not an error.
            week.published = row && row->published;
        } catch (...) {
            week.failure = std::current_exception();
        }
        // Every week asked for gets an entry, failed ones included; a week left out would make its
        // shifts vanish without the error being raised.
        publication.insert(clock.dateKey(weeks.at(index)), week);
    }
    co_return publication;
}

QCoro::Task<std::optional<QHash<QString, bool>>>
ShiftService::_readPublicationBetween(platform::DateTime first, platform::DateTime last)
{
    std::shared_ptr<RotaWeekRepository> repository = m_rotaWeekRepository;
    if (!repository)
        repository = RepositoryFactory::rotaWeek(m_clock, m_scope);
    QList<RotaWeek> stored;
    // None means that the read failed and makes the callers ask for the weeks singly. An empty
    // hash is different: the read worked and found no stored week.
    try {
        stored = co_await repository->getRotaWeeksBetween(first, last);
    } catch (...) {
        co_return std::nullopt;
    }
    QHash<QString, bool> published;
    // These keys come from the stored week's date, while the callers look them up by the clock's
    // date key of a Monday. Both have to yield the same text, or a published week would count as
    // unpublished.
    for (const RotaWeek &week : std::as_const(stored))
        published.insert(SupabaseIds::dateKey(week.weekStartDate), week.published);
    co_return published;
}

QList<Shift> ShiftService::_ofPublishedWeeks(const QList<Shift> &shifts,
                                             const QHash<QString, WeekPublication> &weeks) const
{
    QList<Shift> kept;
    for (const Shift &shift : shifts) {
        const auto week
            = weeks.constFind(m_clock.dateKey(m_clock.mondayOfWeek(shift.scheduledStart)));
        // A week with no entry hides its shifts instead of showing them unchecked.
        if (week == weeks.constEnd())
            continue;
        // The first shift in a failed week ends the whole call with that week's error, so a
        // shortened list is not taken for a full one. A failed week in which none of these shifts
        // lies goes unraised.
        if (week->failure)
            std::rethrow_exception(week->failure);
        if (week->published)
            kept.append(shift);
    }
    return kept;
}

QCoro::Task<QList<Shift>> ShiftService::_applyDriverVisibility(QList<Shift> shifts)
{
    // With enforcement off the list goes back as it came, cancelled shifts included.
    if (!m_enforceDriverVisibility || shifts.isEmpty())
        co_return shifts;
    QList<platform::DateTime> weeks; // first-seen order
    const QList<Shift> visible = _withinHorizon(shifts, weeks);
    // The horizon is applied first, so when it leaves nothing no publication is asked for.
    if (visible.isEmpty())
        co_return visible;
    const QHash<QString, WeekPublication> publication = co_await _readPublication(weeks);
    co_return _ofPublishedWeeks(visible, publication);
}

// The shift read arrives as a task that is already running, and the publication read is started
// before the first await, so the two proceed side by side. The first and last instants must
// describe the starts that the read can return; weeks outside them cost an extra request.
QCoro::Task<QList<Shift>> ShiftService::_visibleWithSpan(QCoro::Task<QList<Shift>> read,
                                                         platform::DateTime first,
                                                         platform::DateTime last)
{
    if (!m_enforceDriverVisibility) {
        QList<Shift> shifts = co_await std::move(read);
        co_return shifts;
    }
    // Both are awaited whatever either answers, so that neither outlives this frame.
    QCoro::Task<std::optional<QHash<QString, bool>>> spanRead
        = _readPublicationBetween(first, last);
    QList<Shift> shifts;
    // The error is kept for later because the span read has to be awaited first, and C++ allows no
    // co_await inside a catch block.
    std::exception_ptr readFailure;
    try {
        shifts = co_await std::move(read);
    } catch (...) {
        readFailure = std::current_exception();
    }
    const std::optional<QHash<QString, bool>> span = co_await std::move(spanRead);
    if (readFailure)
        std::rethrow_exception(readFailure);
    QList<platform::DateTime> weeks;
    const QList<Shift> visible = _withinHorizon(shifts, weeks);
    if (visible.isEmpty())
        co_return visible;
    QHash<QString, WeekPublication> publication;
    QList<platform::DateTime> unanswered;
    // The span counts from the Monday of its first week. If it runs from Wednesday the 5th to
    // Friday the 7th, the week of Monday the 3rd is answered by it, while Monday the 10th lies
    // after the end and is asked for separately.
    const platform::DateTime firstMonday = m_clock.mondayOfWeek(first).instant();
    for (const platform::DateTime &monday : std::as_const(weeks)) {
        const QString key = m_clock.dateKey(monday);
        // A week the span covers and holds no row for is a week never published.
        if (span && !monday.isBefore(firstMonday) && !monday.isAfter(last))
            publication.insert(key, {span->value(key), {}});
        else
            unanswered.append(monday);
    }
    // Reached for weeks outside the span, and for all the weeks when the span read failed. The two
    // sets of keys do not overlap, so the insert replaces no earlier answer.
    if (!unanswered.isEmpty()) {
        const QHash<QString, WeekPublication> asked = co_await _readPublication(unanswered);
        publication.insert(asked);
    }
    co_return _ofPublishedWeeks(visible, publication);
}

QCoro::Task<QList<Shift>> ShiftService::getTodayShiftsForCurrentDriver()
{
    const QString driverId = currentDriverId();
    // Today's shifts start from two days before today to its end: their weeks are known before
    // the read answers.
    const platform::DateTime startOfToday = m_clock.startOfDay(platform::Clock::nowUtc()).instant();
    const platform::DateTime endOfToday = startOfToday.addSeconds(kShiftDaySeconds);
    // The span has to match the range that getTodayShiftsForDriver() reads. That range excludes
    // its end while the span includes its last instant, hence the second taken off: on a Sunday,
    // the following Monday's week is not asked for.
    QList<Shift> visible = co_await _visibleWithSpan(getTodayShiftsForDriver(driverId),
                                                     startOfToday.addSeconds(-2 * kShiftDaySeconds),
                                                     endOfToday.addSeconds(-1));
    co_return visible;
}

QCoro::Task<QList<Shift>> ShiftService::getTodayShiftsForDriver(QString driverId)
{
    const platform::DateTime startOfToday = m_clock.startOfDay(platform::Clock::nowUtc()).instant();
    const platform::DateTime endOfToday = startOfToday.addSeconds(kShiftDaySeconds);
    const std::unique_ptr<ShiftRepository> repository = _repository();
    // The repository selects by start time, so the read reaches back two days to find shifts that
    // began earlier and are still running today.
    const QList<Shift> candidates = co_await repository->getShiftsInRange(
        startOfToday.addSeconds(-2 * kShiftDaySeconds), endOfToday, driverId);
    QList<Shift> today;
    for (const Shift &shift : candidates) {
        // With today the 10th, a shift from 22:00 on the 9th to 06:00 is kept, and one that ended
        // at 00:00 on the 10th is not. Cancelled shifts stay in the list at this point.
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
    // Cancelled shifts are already gone from these candidates, so they stay out even when the
    // visibility step is switched off.
    QList<Shift> live = co_await _upcomingCandidates(std::move(driverId));
    QList<Shift> visible = co_await _applyDriverVisibility(std::move(live));
    co_return visible;
}

QCoro::Task<QList<Shift>> ShiftService::_upcomingCandidates(QString driverId)
{
    const platform::DateTime now = platform::Clock::nowUtc();
    const platform::DateTime startOfToday = m_clock.startOfDay(now).instant();
    // The extra day makes the last visible day count in full: with 7 days and today the 1st, the
    // horizon is the start of the 9th and the 8th is still included.
    const platform::DateTime horizon
        = startOfToday.addSeconds((driverRotaVisibilityDays() + 1) * kShiftDaySeconds);
    const std::unique_ptr<ShiftRepository> repository = _repository();
    // The range begins at the present moment and not at midnight, so a shift that has already
    // started is not upcoming.
    const QList<Shift> candidates = co_await repository->getShiftsInRange(now, horizon, driverId);
    QList<Shift> live;
    for (const Shift &shift : candidates) {
        if (!isCancelled(shift))
            live.append(shift);
    }
    co_return live;
}

QCoro::Task<DriverShiftOutlook> ShiftService::getTodayAndUpcomingShiftsForCurrentDriver()
{
    const QString driverId = currentDriverId();
    // One read spans both: from two days before today, as today's shifts may have started
    // then, to the end of the horizon, which today ends within.
    const platform::DateTime now = platform::Clock::nowUtc();
    const platform::DateTime startOfToday = m_clock.startOfDay(now).instant();
    const platform::DateTime endOfToday = startOfToday.addSeconds(kShiftDaySeconds);
    const platform::DateTime horizon
        = startOfToday.addSeconds((driverRotaVisibilityDays() + 1) * kShiftDaySeconds);
    // The later of the two limits is used, so today's list is read to its end even if the horizon
    // should fall before it.
    const platform::DateTime until = horizon.isBefore(endOfToday) ? endOfToday : horizon;
    const platform::DateTime from = startOfToday.addSeconds(-2 * kShiftDaySeconds);
    const std::unique_ptr<ShiftRepository> repository = _repository();
    // The read starts its shifts within [from, until), so the weeks it can meet are known before
    // it answers: their publication is asked for beside it. Both are awaited whatever either
    // answers, so that neither outlives this frame.
    std::optional<QCoro::Task<std::optional<QHash<QString, bool>>>> spanRead;
    // With enforcement off the optional stays empty and no publication is requested.
    if (m_enforceDriverVisibility)
        spanRead.emplace(_readPublicationBetween(from, until.addSeconds(-1)));
    ShiftsWithAttendance read;
    std::exception_ptr readFailure;
    try {
        read = co_await repository->getShiftsWithAttendanceInRange(from, until, driverId);
    } catch (...) {
        readFailure = std::current_exception();
    }
    std::optional<QHash<QString, bool>> span;
    if (spanRead)
        span = co_await std::move(*spanRead);
    if (readFailure)
        std::rethrow_exception(readFailure);

    QList<Shift> today;
    QList<Shift> upcoming;
    for (const Shift &shift : std::as_const(read.shifts)) {
        // The two tests are independent, so a shift can be in both lists: at 12:00, one starting
        // at 18:00 today is part of today and upcoming as well. Cancelled shifts are kept out of
        // upcoming here, but leave today's list only through _withinHorizon().
        if (shift.scheduledStart.isBefore(endOfToday) && shift.scheduledEnd.isAfter(startOfToday))
            today.append(shift);
        if (!shift.scheduledStart.isBefore(now) && shift.scheduledStart.isBefore(horizon)
            && !isCancelled(shift))
            upcoming.append(shift);
    }
    DriverShiftOutlook outlook;
    // The attendance of the whole read is handed over, so it can hold records of shifts that the
    // filters below leave out of both lists.
    outlook.attendance = std::move(read.attendance);
    if (!m_enforceDriverVisibility) {
        outlook.today = std::move(today);
        outlook.upcoming = std::move(upcoming);
        co_return outlook;
    }
    // A week both lists need counts once; one the span read did not answer (it failed) is asked
    // for on its own, so that its failure falls only on the shifts that need it.
    QList<platform::DateTime> weeks;
    const QList<Shift> todayVisible = _withinHorizon(today, weeks);
    const QList<Shift> upcomingVisible = _withinHorizon(upcoming, weeks);
    QHash<QString, WeekPublication> publication;
    QList<platform::DateTime> unanswered;
    for (const platform::DateTime &monday : std::as_const(weeks)) {
        // No range test is needed as in _visibleWithSpan(): these shifts start within the range
        // read, so their weeks lie in the span. A week without a row yields false and counts as
        // unpublished.
        if (span)
            publication.insert(m_clock.dateKey(monday), {span->value(m_clock.dateKey(monday)), {}});
        else
            unanswered.append(monday);
    }
    if (!unanswered.isEmpty()) {
        const QHash<QString, WeekPublication> asked = co_await _readPublication(unanswered);
        publication.insert(asked);
    }
    // This stands outside the try block on purpose of order: a failed week that today's shifts
    // need fails the whole call, while the same failure among the upcoming shifts costs that list
    // alone.
    outlook.today = _ofPublishedWeeks(todayVisible, publication);
    try {
        outlook.upcoming = _ofPublishedWeeks(upcomingVisible, publication);
    } catch (...) {
        // None says that the upcoming shifts could not be determined, which an empty list would
        // not tell; today's shifts are still returned.
        outlook.upcoming.reset();
    }
    co_return outlook;
}

QCoro::Task<QList<Shift>> ShiftService::getDriverShiftsInRange(QString driverId,
                                                               platform::DateTime start,
                                                               platform::DateTime end)
{
    const std::unique_ptr<ShiftRepository> repository = _repository();
    // The end of the range is exclusive, so the span stops one second before it. The repository
    // stays in this frame, which is suspended here until the read is done.
    QList<Shift> visible = co_await _visibleWithSpan(
        repository->getShiftsInRange(start, end, driverId), start, end.addSeconds(-1));
    co_return visible;
}

QCoro::Task<std::optional<Shift>> ShiftService::getDriverShiftById(QString shiftId)
{
    const std::unique_ptr<ShiftRepository> repository = _repository();
    const std::optional<Shift> shift = co_await repository->getShiftById(shiftId);
    if (!shift)
        co_return std::nullopt;
    // A list of one sends the shift through the same filters as the other driver reads. Under
    // enforcement a cancelled shift, one beyond the horizon and one in an unpublished week all
    // answer none, just like an unknown id.
    QList<Shift> candidates{*shift};
    const QList<Shift> visible = co_await _applyDriverVisibility(std::move(candidates));
    if (visible.isEmpty())
        co_return std::nullopt;
    co_return visible.front();
}

QCoro::Task<QList<Shift>> ShiftService::getShiftsForGeofenceMonitoring(QString driverId)
{
    const platform::DateTime now = platform::Clock::nowUtc();
    // The window runs from one hour before now to 25 and a half hours after it: at 12:00 it spans
    // 11:00 today to 13:30 tomorrow.
    const platform::DateTime start = now.addSeconds(-3'600);
    const platform::DateTime end = now.addSeconds(91'800);
    // The weeks' publication is asked for beside the shifts, from two days before the window
    // (a shift running into it started then at the latest).
    QList<Shift> visible = co_await _visibleWithSpan(watchedOf(_repository(), start, end, driverId),
                                                     start.addSeconds(-2 * kShiftDaySeconds), end);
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
    // A missing bound becomes a date far outside ordinary use, so a call without bounds returns
    // the driver's shifts from 2000 up to 2100.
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
        // The hook is copied into the frame so that the callable exists until its task is done,
        // even if the service goes away meanwhile. A hook that is set replaces the standard
        // notification entirely.
        const ShiftMutationHook hook = m_onShiftMutation;
        co_await hook(std::move(saved), std::move(previous));
        co_return;
    }
    // With an earlier record the notification can compare the two states itself; without one it is
    // given a loader to fetch the driver's shifts.
    if (previous) {
        co_await DriverNotificationService::handleShiftMutation(std::move(saved),
                                                                std::move(*previous));
        co_return;
    }
    // bind_front stores copies of scope and clock, so the loader holds no pointer to this service;
    // the driver id is the one argument left for the call.
    DriverNotificationService::ShiftLoader loader
        = std::bind_front(&loadDriverShifts, m_scope, m_clock);
    co_await DriverNotificationService::handleShiftMutation(std::move(saved), std::move(loader));
}

QCoro::Task<Shift> ShiftService::createShift(Shift shift)
{
    // The check comes before any repository exists, so an invalid range sends nothing.
    if (!validateTimes(shift.scheduledStart, shift.scheduledEnd).isValid)
        throw platform::ArgumentError(kInvalidRange);
    Shift::Changes stamp;
    // The company of the scope replaces whatever the given shift names.
    stamp.companyId = m_scope.requiredCompanyId();
    const Shift stamped = shift.copyWith(stamp);
    const std::unique_ptr<ShiftRepository> repository = _repository();
    const Shift created = co_await repository->createShift(stamped);
    // The hook receives the record the repository returned and not the caller's, whose id is not
    // part of the written row.
    co_await _notify(created, std::nullopt);
    co_return created;
}

QCoro::Task<Shift> ShiftService::updateShift(Shift shift)
{
    if (!validateTimes(shift.scheduledStart, shift.scheduledEnd).isValid)
        throw platform::ArgumentError(kInvalidRange);
    const std::unique_ptr<ShiftRepository> repository = _repository();
    // The old record must be read before the write, because afterwards the row no longer shows
    // that it was a standby. If none is found the update still goes ahead, and just the comparison
    // below falls away.
    const std::optional<Shift> stored = co_await repository->getShiftById(shift.id);
    Shift::Changes stamp;
    stamp.companyId = m_scope.requiredCompanyId();
    const Shift stamped = shift.copyWith(stamp);
    const Shift saved = co_await repository->updateShift(stamped);
    co_await _notify(saved, std::nullopt);
    // A standby saved as a timed shift is notified twice, first as an ordinary change and then
    // together with its earlier record. If the result is cancelled or still a standby, the first
    // notification is the only one.
    const bool standbyTurnedWorking = stored && stored->kind == ShiftKind::standby
        && saved.kind != ShiftKind::standby && !isCancelled(saved);
    if (standbyTurnedWorking)
        co_await _notify(saved, stored);
    co_return saved;
}

QCoro::Task<> ShiftService::cancelShift(QString shiftId, std::optional<QString> reason)
{
    const std::unique_ptr<ShiftRepository> repository = _repository();
    // Read before cancelling because the cancellation returns no record and the notification needs
    // one. For an unknown id the cancellation is still sent, but nobody is notified.
    const std::optional<Shift> shift = co_await repository->getShiftById(shiftId);
    co_await repository->cancelShift(shiftId, reason);
    if (!shift)
        co_return;
    // The copy repeats the cancellation in memory for the hook alone; it is not written, and its
    // time comes from the local clock.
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
    // The stored record takes precedence over the caller's copy. The update overwrites every
    // column, so starting from an outdated copy would undo changes saved since it was loaded.
    const Shift current = stored.value_or(shift);
    if (current.kind != ShiftKind::standby || isCancelled(current))
        throw platform::StateError(QStringLiteral("Only a scheduled standby can be confirmed."));
    // Confirming again returns the stored shift with its first confirmation time, without a write
    // or a notification.
    if (current.standbyConfirmedAt)
        co_return current;
    Shift::Changes confirmed;
    confirmed.standbyConfirmedAt = platform::Clock::nowUtc();
    // Going through updateShift() adds the range check, the company stamp and the notification.
    // The kind stays standby, so a single notification follows.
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
        // A standby does not block a timed shift, and the excluded id is that of the shift being
        // edited, which would otherwise be reported as overlapping itself.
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
    // The read selects by start, so it is widened by a day to catch shifts that began earlier. For
    // 06:00 to 14:00 on the 10th it begins at 06:00 on the 9th and finds a shift from 22:00 to
    // 07:00; findOverlaps() then drops the neighbours that do not touch the range.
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
    // An absent note and one of blanks both end up empty, and then no job type is stored.
    const QString name = note.value_or(QString()).trimmed();
    if (name.isEmpty())
        co_return;
    // No id is given, so the name's key decides whether an existing job type is used or a new one
    // is added. Neither update flag is set, which leaves an existing colour and clock-out zone as
    // they are.
    ShiftNotePresetUpsert preset;
    preset.name = name;
    preset.active = true;
    co_await upsertShiftNotePreset(std::move(preset));
}
