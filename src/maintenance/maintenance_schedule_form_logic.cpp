/*
 * Holds the rules behind the schedule form: ready-made fillings, checks and due-value arithmetic.
 * A form starts from applyPreset, which copies one table row, or from fromItem, which copies a
 * stored item; copyWith merges edits, withCalculatedNextDue refreshes the due values and validate
 * reports errors and warnings. None of these steps calls another, so the caller has to recalculate
 * after an edit and validate the result. The limit in longestCalendarInterval is shared by
 * validate and computeNextDueDate, so an interval refused as too long gets no due date either.
 */
#include "maintenance/maintenance_schedule_form_logic.h"

#include <limits>

// Becomes the customTypeKey of a form whose preset row has pmiKey set; applyPreset leaves the key
// empty for the other rows.
const QString MaintenanceScheduleFormLogic::kPmiTypeKey
    = QStringLiteral("preventative_maintenance_inspection");

namespace {

using Preset = MaintenanceScheduleFormPreset;
using Trigger = MaintenanceIntervalTrigger;
using Type = MaintenanceScheduleType;

// One row is one filling of the form. An empty interval or mileageInterval reaches the form as
// none, so a row should fill what its trigger needs in validate: a calendar interval, a mileage
// interval, or both for whicheverComesFirst. The custom row fills neither, nor a title, and so
// stays invalid until the user enters them.
struct FormPresetRow
{
    Preset preset;
    Type type;
    const char *title;
    Trigger trigger;
    std::optional<int> interval;
    std::optional<qint64> mileageInterval;
    int reminderDays;
    qint64 reminderMileage;
    bool pmiKey;
};

// The row order is the order that MaintenanceScheduleFormPresetX::values() returns. A new preset
// needs a row here: without one it is absent from that list, and applyPreset answers with a
// default form that lacks even the vehicle. As an example, majorService falls due after 365 days
// or 10000 on the odometer, with reminders 30 days or 1000 ahead.
const FormPresetRow kFormPresets[] = {
    {Preset::custom, Type::custom, "", Trigger::calendarDays, {}, {}, 7, 500, false},
    {Preset::pmi28Days,
     Type::preventativeMaintenanceInspection,
     "PMI",
     Trigger::calendarDays,
     28,
     {},
     7,
     500,
     true},
    {Preset::pmi42Days,
     Type::preventativeMaintenanceInspection,
     "PMI",
     Trigger::calendarDays,
     42,
     {},
     7,
     500,
     true},
    {Preset::pmi91Days,
     Type::preventativeMaintenanceInspection,
     "PMI",
     Trigger::calendarDays,
     91,
     {},
     14,
     500,
     true},
    {Preset::pmiCustom,
     Type::preventativeMaintenanceInspection,
     "PMI",
     Trigger::calendarDays,
     28,
     {},
     7,
     500,
     true},
    {Preset::pmiMileage,
     Type::preventativeMaintenanceInspection,
     "PMI",
     Trigger::mileage,
     {},
     6000,
     7,
     500,
     true},
    {Preset::pmiWhicheverFirst, Type::preventativeMaintenanceInspection, "PMI",
     Trigger::whicheverComesFirst, 28, 6000, 7, 500, true},
    {Preset::mot, Type::mot, "MOT", Trigger::calendarMonths, 12, {}, 30, 500, false},
    {Preset::majorService, Type::majorService, "Major Service", Trigger::whicheverComesFirst, 365,
     10000, 30, 1000, false},
    {Preset::minorService,
     Type::minorService,
     "Minor Service",
     Trigger::mileage,
     {},
     6000,
     7,
     500,
     false},
    {Preset::oilAndFilterService,
     Type::oilAndFilterService,
     "Oil and Filter Service",
     Trigger::mileage,
     {},
     10000,
     7,
     500,
     false},
    {Preset::gearboxService,
     Type::gearboxService,
     "Gearbox Service",
     Trigger::calendarMonths,
     24,
     {},
     30,
     500,
     false},
    {Preset::customService,
     Type::custom,
     "Custom Service",
     Trigger::calendarMonths,
     12,
     {},
     30,
     500,
     false},
    {Preset::safetyInspection,
     Type::safetyInspection,
     "Safety Inspection",
     Trigger::calendarMonths,
     6,
     {},
     14,
     500,
     false},
    {Preset::tachographCalibration,
     Type::tachographCalibration,
     "Tachograph Calibration",
     Trigger::calendarMonths,
     24,
     {},
     30,
     500,
     false},
    {Preset::insurance,
     Type::insurance,
     "Insurance",
     Trigger::calendarMonths,
     12,
     {},
     30,
     500,
     false},
    {Preset::tax, Type::tax, "Tax", Trigger::calendarMonths, 12, {}, 30, 500, false},
    {Preset::loler, Type::loler, "LOLER", Trigger::calendarMonths, 6, {}, 30, 500, false},
};

bool maintenanceFormBlank(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

bool maintenanceFormPositive(const std::optional<qint64> &value)
{
    // None, zero and negative values all fail, which lets validate treat a missing interval and a
    // useless one alike.
    return value && *value >= 1;
}

// The shortest span the interval can cover, in days, to weigh the reminder lead against; none
// where days do not measure it (engine hours).
std::optional<qint64> maintenanceIntervalMinimumDays(Trigger trigger, int interval)
{
    // The units must match computeNextDueDate; whicheverComesFirst counts its interval in days
    // there too.
    switch (trigger) {
    case Trigger::calendarDays:
    case Trigger::whicheverComesFirst:
        return interval;
    case Trigger::calendarWeeks:
        // Widened before multiplying, since validate asks for this figure even after it has
        // refused the interval as too long, and a huge int times 7 would overflow.
        return qint64(interval) * 7;
    case Trigger::calendarMonths:
        // A month can be as short as 28 days: warn whenever a reminder may start at once.
        return qint64(interval) * 28;
    case Trigger::mileage:
    case Trigger::engineHoursFuture:
    case Trigger::manualOnly:
        break;
    }
    return std::nullopt;
}

} // namespace

const QList<MaintenanceScheduleFormPreset> &MaintenanceScheduleFormPresetX::values()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QList<MaintenanceScheduleFormPreset> all = [] {
        QList<MaintenanceScheduleFormPreset> list;
        for (const FormPresetRow &row : kFormPresets)
            list.append(row.preset);
        return list;
    }();
    return all;
}

MaintenanceScheduleFormData
MaintenanceScheduleFormData::copyWith(const MaintenanceScheduleFormChanges &changes) const
{
    MaintenanceScheduleFormData copy = *this;
    // For fields that are not optional themselves: the change is unwrapped before it is assigned.
    // The optional fields are assigned as they are, behind the same test for presence.
    const auto keep = [](auto &field, const auto &change) {
        if (change)
            field = *change;
    };
    if (changes.vehicleId)
        copy.vehicleId = changes.vehicleId;
    keep(copy.scheduleType, changes.scheduleType);
    keep(copy.title, changes.title);
    if (changes.customTypeKey)
        copy.customTypeKey = changes.customTypeKey;
    // Changes the unit, not the number: an interval of 30 entered as days becomes 30 months under
    // calendarMonths unless the same changes carry a new interval. The due values are not
    // refreshed here either; that takes a call to withCalculatedNextDue.
    keep(copy.triggerMethod, changes.triggerMethod);
    if (changes.intervalValue)
        copy.intervalValue = changes.intervalValue;
    if (changes.mileageInterval)
        copy.mileageInterval = changes.mileageInterval;
    if (changes.lastCompletedDate)
        copy.lastCompletedDate = changes.lastCompletedDate;
    if (changes.mileageAtLastCompletion)
        copy.mileageAtLastCompletion = changes.mileageAtLastCompletion;
    if (changes.nextDueDate)
        copy.nextDueDate = changes.nextDueDate;
    if (changes.nextDueMileage)
        copy.nextDueMileage = changes.nextDueMileage;
    keep(copy.reminderDays, changes.reminderDays);
    keep(copy.reminderMileage, changes.reminderMileage);
    if (changes.notes)
        copy.notes = changes.notes;
    if (changes.externalProviderId)
        copy.externalProviderId = changes.externalProviderId;
    keep(copy.autoCalculateNextDue, changes.autoCalculateNextDue);
    return copy;
}

bool MaintenanceScheduleFormData::isServiceType() const
{
    return MaintenanceScheduleFormLogic::isServiceScheduleType(scheduleType);
}

QString MaintenanceScheduleFormValidation::errorFor(const QString &field) const
{
    // The first match wins. An empty answer means no error, and validate relies on that to see
    // whether a field has failed already, so a message must not be empty.
    for (const auto &error : fieldErrors) {
        if (error.first == field)
            return error.second;
    }
    return {};
}

MaintenanceScheduleFormData
MaintenanceScheduleFormLogic::applyPreset(MaintenanceScheduleFormPreset preset,
                                          const std::optional<QString> &vehicleId)
{
    // Starts from a fresh form, so applying a preset also drops the id, the last completion, the
    // due values and the notes of whatever was being edited; a caller who wants them must put them
    // back.
    MaintenanceScheduleFormData data;
    for (const FormPresetRow &row : kFormPresets) {
        if (row.preset != preset)
            continue;
        data.vehicleId = vehicleId;
        data.scheduleType = row.type;
        data.title = QString::fromUtf8(row.title);
        data.triggerMethod = row.trigger;
        data.intervalValue = row.interval;
        data.mileageInterval = row.mileageInterval;
        data.reminderDays = row.reminderDays;
        data.reminderMileage = row.reminderMileage;
        if (row.pmiKey)
            data.customTypeKey = kPmiTypeKey;
        data.autoCalculateNextDue = true;
        break;
    }
    return data;
}

MaintenanceScheduleFormData
MaintenanceScheduleFormLogic::fromItem(const VehicleMaintenanceItem &item)
{
    MaintenanceScheduleFormData data;
    data.id = item.id;
    data.vehicleId = item.vehicleId;
    data.scheduleType = item.scheduleType;
    data.title = item.title;
    data.notes = item.notes;
    data.triggerMethod = item.triggerMethod;
    data.intervalValue = item.intervalValue;
    data.mileageInterval = item.mileageInterval;
    data.lastCompletedDate = item.lastCompletedDate;
    data.mileageAtLastCompletion = item.mileageAtLastCompletion;
    data.nextDueDate = item.nextDueDate;
    // The older-style value steps in only when the first is absent: no next due mileage and a
    // mileage due of 80000 opens the form with 80000.
    data.nextDueMileage = item.nextDueMileage ? item.nextDueMileage : item.mileageDue;
    data.customTypeKey = item.customTypeKey;
    data.reminderDays = item.reminderDays;
    // The same 500 that a new form starts with, so an item without a stored lead behaves like a
    // fresh one.
    data.reminderMileage = item.reminderMileage.value_or(500);
    // An edited schedule keeps its stored due values until what they follow from changes.
    data.autoCalculateNextDue = false;
    return data;
}

MaintenanceScheduleFormValidation
MaintenanceScheduleFormLogic::validate(const MaintenanceScheduleFormData &data)
{
    MaintenanceScheduleFormValidation result;
    // Keeps one message per field, the first found, so the order of the rules below decides which
    // message the user sees.
    const auto fail = [&result](const char *field, const char *message) {
        const QString key = QString::fromLatin1(field);
        if (result.errorFor(key).isEmpty())
            result.fieldErrors.append({key, QString::fromUtf8(message)});
    };
    if (!data.vehicleId || data.vehicleId->isEmpty())
        fail("vehicleId", "Select a vehicle.");
    const bool custom = data.scheduleType == Type::custom;
    if (data.title.trimmed().isEmpty())
        fail("title", custom ? "Enter a custom title." : "Enter a schedule title.");
    // A title is enough to describe a custom schedule. Only when both key and title are blank does
    // this fail, and then next to the title error above.
    if (custom && maintenanceFormBlank(data.customTypeKey) && data.title.trimmed().isEmpty())
        fail("scheduleType", "Select a maintenance type.");

    // A plain number, none reading as 0 (never positive): an optional copied here trips
    // g++'s maybe-uninitialized warning in optimised builds.
    const std::optional<qint64> interval = data.intervalValue.value_or(0);
    const std::optional<int> longest
        = MaintenanceScheduleFormLogic::longestCalendarInterval(data.triggerMethod);
    // The interval can be read without a test because value_or gave it a number. Triggers without
    // a longest interval are never too long.
    const bool tooLong = longest && *interval > *longest;
    switch (data.triggerMethod) {
    case Trigger::mileage:
        if (!maintenanceFormPositive(data.mileageInterval))
            fail("mileageInterval", "Enter a positive mileage interval.");
        break;
    // The two halves are checked independently, so a form with neither interval gets both errors
    // at once.
    case Trigger::whicheverComesFirst:
        if (!maintenanceFormPositive(interval))
            fail("intervalValue", "Enter a positive calendar interval.");
        else if (tooLong)
            fail("intervalValue", "Enter a calendar interval of at most 36,500 days.");
        if (!maintenanceFormPositive(data.mileageInterval))
            fail("mileageInterval", "Enter a positive mileage interval.");
        break;
    case Trigger::calendarDays:
    case Trigger::calendarWeeks:
    case Trigger::calendarMonths:
    // Engine hours need a positive interval but have no upper limit, so the too-long messages
    // below are reached by days, weeks and months only.
    case Trigger::engineHoursFuture:
        if (!maintenanceFormPositive(interval))
            fail("intervalValue", "Enter a positive interval.");
        else if (tooLong)
            fail("intervalValue",
                 data.triggerMethod == Trigger::calendarDays
                     ? "Enter an interval of at most 36,500 days."
                     : data.triggerMethod == Trigger::calendarWeeks
                     ? "Enter an interval of at most 5,200 weeks."
                     : "Enter an interval of at most 1,200 months.");
        break;
    case Trigger::manualOnly:
        break;
    }
    // Equal readings pass: a last completion and a due mileage of 50000 are accepted. This rule
    // and the date rule below apply whatever the trigger, as stored due values may remain after it
    // changes.
    if (data.nextDueMileage && data.mileageAtLastCompletion
        && *data.nextDueMileage < *data.mileageAtLastCompletion)
        fail("nextDueMileage", "Next due mileage cannot be below last completed mileage.");
    if (data.nextDueDate && data.lastCompletedDate
        && data.nextDueDate->isBefore(*data.lastCompletedDate))
        fail("nextDueDate", "Next due date cannot be before last completed date.");

    // Warnings are worked out even when errors were found, so the interval is tested again here
    // instead of being taken as valid.
    if (data.reminderDays > 0 && data.triggerMethod != Trigger::mileage && data.intervalValue
        && *data.intervalValue > 0) {
        const std::optional<qint64> days
            = maintenanceIntervalMinimumDays(data.triggerMethod, *data.intervalValue);
        // Strictly greater: one month counts as 28 days, so a lead of 28 days is silent and one of
        // 30 warns. A 12-month interval counts as 336 days, far above the usual 30.
        if (days && data.reminderDays > *days)
            result.warnings.append(QStringLiteral(
                "Reminder days exceed the calendar interval — reminders may show immediately."));
    }
    // Compared in the same strict way: with an interval of 6000, a lead of 6000 is silent and 6001
    // warns.
    if (data.reminderMileage > 0 && maintenanceFormPositive(data.mileageInterval)
        && data.reminderMileage > *data.mileageInterval)
        result.warnings.append(QStringLiteral(
            "Reminder mileage exceeds the mileage interval — reminders may show immediately."));
    return result;
}

MaintenanceScheduleFormData
MaintenanceScheduleFormLogic::withCalculatedNextDue(const MaintenanceScheduleFormData &data)
{
    // Forms opened by fromItem come in with this switched off and pass through unchanged until the
    // caller turns it on.
    if (!data.autoCalculateNextDue)
        return data;
    MaintenanceScheduleFormData result = data;
    if (data.lastCompletedDate && data.triggerMethod != Trigger::mileage) {
        // A due date is replaced only by a computed one. When nothing can be computed, as for
        // manualOnly or a missing interval, the date already in the form stays.
        if (const auto due = MaintenanceStatusCalculator::computeNextDueDate(
                *data.lastCompletedDate, data.intervalValue, data.triggerMethod))
            result.nextDueDate = due;
    }
    // These triggers ignore the odometer, so their next due mileage is left alone even if a
    // mileage interval is filled in.
    const bool calendarOnly = data.triggerMethod == Trigger::calendarDays
        || data.triggerMethod == Trigger::calendarWeeks
        || data.triggerMethod == Trigger::calendarMonths;
    // Runs for the remaining triggers, manualOnly and engine hours included, provided a mileage
    // interval is set: 48000 at the last completion plus 10000 gives 58000. As with the date, no
    // result leaves the old value.
    if (data.mileageAtLastCompletion && !calendarOnly) {
        if (const auto due = MaintenanceStatusCalculator::computeNextDueMileage(
                data.mileageInterval, *data.mileageAtLastCompletion))
            result.nextDueMileage = due;
    }
    return result;
}

std::optional<int> MaintenanceScheduleFormLogic::longestCalendarInterval(Trigger trigger)
{
    // The three limits match in length: 1200 months are 100 years, 5200 weeks are 36400 days and
    // 36500 days are 100 times 365. The messages in validate spell these numbers out and must
    // change with them.
    switch (trigger) {
    case Trigger::calendarDays:
    case Trigger::whicheverComesFirst:
        return 36500;
    case Trigger::calendarWeeks:
        return 5200;
    case Trigger::calendarMonths:
        return 1200;
    case Trigger::mileage:
    case Trigger::engineHoursFuture:
    case Trigger::manualOnly:
        break;
    }
    return std::nullopt;
}

bool MaintenanceScheduleFormLogic::isServiceScheduleType(MaintenanceScheduleType type)
{
    switch (type) {
    case Type::service:
    case Type::majorService:
    case Type::minorService:
    case Type::oilAndFilterService:
    case Type::gearboxService:
    case Type::coolantService:
    case Type::dpfService:
    case Type::airConditioningService:
        return true;
    // A new service type must be added above, or it counts as a non-service schedule without any
    // notice from the compiler.
    default:
        return false;
    }
}

std::optional<platform::DateTime>
MaintenanceStatusCalculator::computeNextDueDate(const platform::DateTime &lastCompleted,
                                                std::optional<int> intervalValue,
                                                MaintenanceIntervalTrigger trigger)
{
    // Rejects a missing, zero or negative interval first, which makes the later reads of the value
    // valid and keeps the due date after the completion.
    if (!intervalValue || *intervalValue <= 0)
        return std::nullopt;
    // Past the longest interval the form takes, a due date would lie beyond any date held.
    const std::optional<int> longest
        = MaintenanceScheduleFormLogic::longestCalendarInterval(trigger);
    // This also bounds the arithmetic below: the month sum cannot exceed 12 + 1200.
    if (longest && *intervalValue > *longest)
        return std::nullopt;
    const int n = *intervalValue;
    // The calendar day as held (a picked date is a local date), taken at midnight UTC.
    const platform::DateTime base
        = platform::DateTime::utc(lastCompleted.year(), lastCompleted.month(), lastCompleted.day());
    switch (trigger) {
    case Trigger::calendarDays:
    case Trigger::whicheverComesFirst:
        // Plain day counting: 1 January plus 28 gives 29 January.
        return base.addDays(n);
    case Trigger::calendarWeeks:
        return base.addDays(qint64(n) * 7);
    case Trigger::calendarMonths:
        // The sum may pass 12 and the target month may lack the day, and both go on as they stand:
        // 10 November plus 3 asks for month 14. The code relies on DateTime::utc to turn such
        // values into a real date.
        return platform::DateTime::utc(lastCompleted.year(), lastCompleted.month() + n,
                                       lastCompleted.day());
    case Trigger::mileage:
    case Trigger::engineHoursFuture:
    case Trigger::manualOnly:
        break;
    }
    return std::nullopt;
}

std::optional<qint64>
MaintenanceStatusCalculator::computeNextDueMileage(std::optional<qint64> mileageInterval,
                                                   qint64 mileageAtLastCompletion)
{
    // Has to come before the range test: with a positive interval, the subtraction there cannot
    // overflow.
    if (!mileageInterval || *mileageInterval <= 0)
        return std::nullopt;
    // A sum past the range has no due mileage rather than an undefined one.
    if (mileageAtLastCompletion > std::numeric_limits<qint64>::max() - *mileageInterval)
        return std::nullopt;
    // For example, 50000 at the last completion with an interval of 6000 is due at 56000.
    return mileageAtLastCompletion + *mileageInterval;
}
