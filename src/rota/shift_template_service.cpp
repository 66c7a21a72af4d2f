/*
 * Loads, checks and saves shift templates through a repository, and turns a template into shifts
 * for drivers. Assigning goes through the users in turn: filter, build the shift, search for
 * overlaps, create, and note the result. Shift work goes through a ShiftService that shares this
 * object's scope, clock and mutation hook. The methods that return tasks are coroutines reading
 * these members, in the assignment's case after it has been suspended, so the service must outlive
 * its running tasks.
 */
#include "rota/shift_template_service.h"

#include <exception>

#include "backend/repository_factory.h"
#include "platform/errors/errors.h"
#include "rota/shift_template_repository.h"

ShiftTemplateService::ShiftTemplateService(CompanyScope scope, CompanyClock clock,
                                           ShiftMutationHook onShiftMutation)
    : m_scope(std::move(scope))
    , m_clock(std::move(clock))
    , m_onShiftMutation(std::move(onShiftMutation))
{ }

// The members are copied, not moved, into the options, since later calls need them again.
ShiftService ShiftTemplateService::_shifts() const
{
    ShiftServiceOptions options;
    options.companyScope = m_scope;
    options.clock = m_clock;
    options.onShiftMutation = m_onShiftMutation;
    return ShiftService(std::move(options));
}

QCoro::Task<QList<ShiftTemplate>> ShiftTemplateService::getAllTemplates()
{
    // Held in a local of the coroutine, so the repository stays alive until the awaited call has
    // finished.
    const std::unique_ptr<ShiftTemplateRepository> repository
        = RepositoryFactory::shiftTemplate(m_scope);
    QList<ShiftTemplate> templates = co_await repository->getTemplates(false);
    co_return templates;
}

QCoro::Task<QList<ShiftTemplate>> ShiftTemplateService::getActiveTemplates()
{
    const std::unique_ptr<ShiftTemplateRepository> repository
        = RepositoryFactory::shiftTemplate(m_scope);
    QList<ShiftTemplate> templates = co_await repository->getTemplates(true);
    co_return templates;
}

// Reports one problem at a time, the name first. Break length and non-working window are not
// looked at here; the editor checks them in submitEditor.
std::optional<QString> ShiftTemplateService::validationProblem(const ShiftTemplate &shiftTemplate)
{
    if (shiftTemplate.name.trimmed().isEmpty())
        return QStringLiteral("Template name is required.");
    // A template lies within one day: an end before the start (a night) is refused as one of
    // no length is. Night shifts are planned one by one.
    const int start = shiftTemplate.startHour * 60 + shiftTemplate.startMinute;
    const int end = shiftTemplate.endHour * 60 + shiftTemplate.endMinute;
    if (start >= end)
        return QStringLiteral("End time must be after the start time.");
    return std::nullopt;
}

QCoro::Task<ShiftTemplate> ShiftTemplateService::saveTemplate(ShiftTemplate shiftTemplate)
{
    // Thrown inside a coroutine, so the error reaches the caller when the task is awaited, not at
    // the call itself.
    if (const std::optional<QString> problem = validationProblem(shiftTemplate))
        throw platform::ArgumentError(*problem);
    const std::unique_ptr<ShiftTemplateRepository> repository
        = RepositoryFactory::shiftTemplate(m_scope);
    // The argument is moved away here; the caller should go on with the returned template, as a
    // new one had no id before.
    ShiftTemplate saved = co_await repository->saveTemplate(std::move(shiftTemplate));
    co_return saved;
}

QCoro::Task<> ShiftTemplateService::deactivateTemplate(QString templateId)
{
    const std::unique_ptr<ShiftTemplateRepository> repository
        = RepositoryFactory::shiftTemplate(m_scope);
    // Only the active flag is switched, so the template can be brought back by reactivateTemplate.
    co_await repository->setTemplateActive(false, templateId);
}

QCoro::Task<> ShiftTemplateService::reactivateTemplate(QString templateId)
{
    const std::unique_ptr<ShiftTemplateRepository> repository
        = RepositoryFactory::shiftTemplate(m_scope);
    co_await repository->setTemplateActive(true, templateId);
}

Shift ShiftTemplateService::buildShiftFromTemplate(const ShiftTemplate &shiftTemplate,
                                                   const AppUser &user, const QDate &date,
                                                   const std::optional<QString> &rotaWeekId,
                                                   const std::optional<Depot> &depot) const
{
    Shift shift;
    shift.companyId = shiftTemplate.companyId;
    shift.driverId = user.id;
    shift.driverNameSnapshot = user.displayName;
    const int startMinutes = shiftTemplate.startHour * 60 + shiftTemplate.startMinute;
    const int endMinutes = shiftTemplate.endHour * 60 + shiftTemplate.endMinute;
    // The template holds wall-clock times, and the clock turns them into an instant for this very
    // date, so 06:00 stays 06:00 local on either side of a clock change.
    shift.scheduledStart
        = m_clock.combineLocal(date, shiftTemplate.startHour, shiftTemplate.startMinute).instant();
    // Templates are saved within a day now; a night one stored before still ends on the next
    // day rather than before it starts.
    const QDate endDate = endMinutes <= startMinutes ? date.addDays(1) : date;
    // For 22:00 to 06:00, 360 <= 1320 moves the end to the next day. Equal times move it as well,
    // since the test includes them.
    shift.scheduledEnd
        = m_clock.combineLocal(endDate, shiftTemplate.endHour, shiftTemplate.endMinute).instant();
    if (shiftTemplate.nonWorkingStartHour && shiftTemplate.nonWorkingStartMinute
        && shiftTemplate.nonWorkingEndHour && shiftTemplate.nonWorkingEndMinute) {
        // A window that starts before the template's start of day lies after midnight.
        const int windowMinutes
            = *shiftTemplate.nonWorkingStartHour * 60 + *shiftTemplate.nonWorkingStartMinute;
        // In a template starting at 22:00, a window at 02:00 gives 120 < 1320 and falls on the
        // next day; one at 23:00 stays on the first.
        const QDate windowDate = windowMinutes < startMinutes ? date.addDays(1) : date;
        const platform::DateTime start
            = m_clock
                  .combineLocal(windowDate, *shiftTemplate.nonWorkingStartHour,
                                *shiftTemplate.nonWorkingStartMinute)
                  .instant();
        // Tried on the window's own day first. For 23:45 to 00:15 that end lies before the start,
        // so it is combined again with the following date; adding 24 hours instead could miss the
        // local time when the clocks change.
        platform::DateTime end = m_clock
                                     .combineLocal(windowDate, *shiftTemplate.nonWorkingEndHour,
                                                   *shiftTemplate.nonWorkingEndMinute)
                                     .instant();
        // A window whose end is not after its start runs past midnight into the next day.
        if (!end.isAfter(start))
            end = m_clock
                      .combineLocal(windowDate.addDays(1), *shiftTemplate.nonWorkingEndHour,
                                    *shiftTemplate.nonWorkingEndMinute)
                      .instant();
        shift.nonWorkingStart = start;
        shift.nonWorkingEnd = end;
    }
    // Ids and mode are both taken from the normalized result, so that they stay a matching pair.
    const NormalizedVehicleAssignment vehicles = Shift::normalizeVehicleAssignment(
        shiftTemplate.assignedVehicleIds, shiftTemplate.vehicleAssignmentMode);
    shift.assignedVehicleIds = vehicles.vehicleIds;
    shift.vehicleAssignmentMode = vehicles.mode;
    // A depot handed in wins with its current name; otherwise the shift falls back on the name
    // stored with the template.
    if (depot) {
        shift.depotId = depot->id;
        shift.depotNameSnapshot = depot->name;
    } else {
        shift.depotId = shiftTemplate.depotId;
        shift.depotNameSnapshot = shiftTemplate.depotNameSnapshot;
    }
    shift.breakMinutes = shiftTemplate.breakMinutes;
    shift.notes = shiftTemplate.notes;
    shift.kind = ShiftKind::timed;
    shift.status = ShiftStatus::scheduled;
    shift.rotaWeekId = rotaWeekId;
    shift.shiftTemplateId = shiftTemplate.id;
    return shift;
}

// The parameters are taken by value because the coroutine still uses them after suspending, when
// references to a caller's temporaries could be gone.
QCoro::Task<ShiftTemplateAssignmentResult>
ShiftTemplateService::assignTemplateToDrivers(ShiftTemplate shiftTemplate, QList<AppUser> users,
                                              QDate date, std::optional<QString> rotaWeekId,
                                              QHash<QString, Depot> depotsById)
{
    ShiftTemplateAssignmentResult result;
    ShiftService shifts = _shifts();
    std::optional<Depot> depot;
    // Looked up once, since all shifts of this run share the template's depot. A depot missing
    // from the map leaves this empty, and the template's snapshot is used.
    if (shiftTemplate.depotId && depotsById.contains(*shiftTemplate.depotId))
        depot = depotsById.value(*shiftTemplate.depotId);
    for (const AppUser &user : users) {
        // Tested before anything is awaited, so no search is made for such a user. Another role
        // gets the same reason as an inactive driver.
        if (!user.isActive || user.role != UserRole::driver) {
            result.failures.append({user, QStringLiteral("Driver is not active.")});
            continue;
        }
        const Shift shift = buildShiftFromTemplate(shiftTemplate, user, date, rotaWeekId, depot);
        // Awaited outside the try below, so a failed search leaves the loop instead of becoming
        // this user's reason. Shifts created for earlier users are not taken back.
        const QList<Shift> overlaps = co_await shifts.findOverlappingShiftsForDriver(
            user.id, shift.scheduledStart, shift.scheduledEnd);
        if (!overlaps.isEmpty()) {
            result.failures.append({user, QStringLiteral("Overlapping shift already scheduled.")});
            continue;
        }
        std::optional<QString> failure;
        try {
            // Appended only once createShift has returned, so a user whose creation fails does not
            // also appear among the created.
            result.created.append(co_await shifts.createShift(shift));
        } catch (const platform::Error &error) {
            // Handlers are tried in order, so this one has to come before the general one for such
            // an error to give its own text.
            failure = error.textForm();
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        if (failure)
            result.failures.append({user, *failure});
    }
    co_return result;
}
