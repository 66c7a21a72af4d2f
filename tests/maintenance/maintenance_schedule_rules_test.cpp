/*
 * Pins down the rules for maintenance schedules from form to list. A preset fills the form data,
 * validation returns ordered errors and separate warnings, and the next due values are worked out
 * from the last completion, the interval and the trigger. Further tests cover how list items are
 * sorted, filtered and counted, and how a completed service yields the next due date and mileage.
 * The list tests run in a fixture that holds the clock at a fixed moment, because how long an item
 * is overdue depends on today.
 */
#include <QSet>
#include <gtest/gtest.h>

#include "maintenance/maintenance_hub_logic.h"
#include "maintenance/maintenance_schedule_completion.h"
#include "maintenance/maintenance_schedule_form_logic.h"
#include "platform/time/clock.h"

namespace maintenance_schedule_rules_test {

using platform::DateTime;
using Preset = MaintenanceScheduleFormPreset;
using Trigger = MaintenanceIntervalTrigger;
using Type = MaintenanceScheduleType;
using Status = VehicleMaintenanceStatus;

// Gives the first ten characters of the ISO text, the yyyy-mm-dd part, so a comparison ignores the
// time of day. An empty value becomes `none`, which lets a table state that no date is expected.
QString dayText(const std::optional<DateTime> &value)
{
    return value ? value->toIso8601String().left(10) : QStringLiteral("none");
}

// Keeps the message of each field error and drops the field, in the order validation produced
// them. Comparisons against this list therefore check the order as well as the wording.
QStringList errorMessages(const MaintenanceScheduleFormValidation &validation)
{
    QStringList messages;
    for (const auto &error : validation.fieldErrors)
        messages.append(error.second);
    return messages;
}

TEST(MaintenanceScheduleFormLogic, EveryPresetFillsTheFormFromItsRow)
{
    // An empty `interval` or `mileage` means the preset must leave that field unset, which is
    // different from zero. `pmiKey` tells whether a custom type key must be present; its text is
    // not compared.
    struct Case
    {
        Preset preset;
        Type type;
        const char *title;
        Trigger trigger;
        std::optional<int> interval;
        std::optional<qint64> mileage;
        int reminderDays;
        qint64 reminderMileage;
        bool pmiKey;
    };
    // The reminder columns deserve care when a preset changes: 7 days go with the short inspection
    // intervals, 14 with the 91-day one, and a major service warns 1000 miles ahead where the
    // other rows have 500.
    const Case cases[] = {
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
        {Preset::majorService, Type::majorService, "Major Service", Trigger::whicheverComesFirst,
         365, 10000, 30, 1000, false},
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
    // A preset added to the enumeration without a row here stops the test, so the table has to
    // grow along with it.
    ASSERT_EQ(MaintenanceScheduleFormPresetX::values().size(), std::size(cases));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        const auto data
            = MaintenanceScheduleFormLogic::applyPreset(c.preset, QStringLiteral("veh-1"));
        EXPECT_EQ(data.vehicleId, QStringLiteral("veh-1"));
        // An empty id marks a schedule that has not been saved yet; a form made from an existing
        // item carries that item's id instead.
        EXPECT_FALSE(data.id.has_value());
        EXPECT_EQ(data.scheduleType, c.type);
        EXPECT_EQ(data.title, QString::fromUtf8(c.title));
        EXPECT_EQ(data.triggerMethod, c.trigger);
        EXPECT_EQ(data.intervalValue, c.interval);
        EXPECT_EQ(data.mileageInterval, c.mileage);
        EXPECT_EQ(data.reminderDays, c.reminderDays);
        EXPECT_EQ(data.reminderMileage, c.reminderMileage);
        EXPECT_EQ(data.customTypeKey.has_value(), c.pmiKey);
        EXPECT_TRUE(data.autoCalculateNextDue);
        // One expectation covers five optional fields: the expression is true as soon as one of
        // them holds a value. A preset describes the rhythm of a schedule and must not invent a
        // date, a mileage, notes or a provider.
        EXPECT_FALSE(data.lastCompletedDate || data.nextDueDate || data.nextDueMileage || data.notes
                     || data.externalProviderId);
    }
}

TEST(MaintenanceScheduleFormLogic, AFreshCustomScheduleHasItsFourErrorsInOrder)
{
    // The custom preset without a vehicle leaves four gaps: no vehicle, a blank title, the type
    // still custom, and a calendar trigger without an interval. The messages must come in exactly
    // this order.
    const auto validation = MaintenanceScheduleFormLogic::validate(
        MaintenanceScheduleFormLogic::applyPreset(Preset::custom, std::nullopt));
    EXPECT_FALSE(validation.isValid());
    EXPECT_EQ(errorMessages(validation),
              QStringList({"Select a vehicle.", "Enter a custom title.",
                           "Select a maintenance type.", "Enter a positive interval."}));
    // With a vehicle, the MOT preset is valid at once, although it has no last completed or next
    // due date. Missing dates are thus not errors.
    EXPECT_TRUE(MaintenanceScheduleFormLogic::validate(
                    MaintenanceScheduleFormLogic::applyPreset(Preset::mot, QStringLiteral("v")))
                    .isValid());
}

TEST(MaintenanceScheduleFormLogic, TheIntervalRulesFollowTheTrigger)
{
    // `interval` and `mileage` are both set in the form even where the trigger ignores one of
    // them, so a case can show that the unused field neither causes an error nor makes up for a
    // missing one.
    struct Case
    {
        const char *name;
        Trigger trigger;
        std::optional<int> interval;
        std::optional<qint64> mileage;
        QStringList errors;
    };
    // Zero counts as missing: `weeks of zero` fails although a mileage of 6000 is present. The
    // ceilings are a hundred years in the trigger's own unit, 100 × 365 = 36,500 days, 100 × 52 =
    // 5,200 weeks and 100 × 12 = 1,200 months, and the limit itself is allowed, as 36,500 passes
    // and 36,501 does not. The combined trigger measures its interval in days and words its
    // messages differently.
    const Case cases[] = {
        {"mileage without one", Trigger::mileage, 28, {}, {"Enter a positive mileage interval."}},
        {"whichever, both missing",
         Trigger::whicheverComesFirst,
         {},
         0,
         {"Enter a positive calendar interval.", "Enter a positive mileage interval."}},
        {"weeks of zero", Trigger::calendarWeeks, 0, 6000, {"Enter a positive interval."}},
        {"manual only, nothing", Trigger::manualOnly, {}, {}, {}},
        // A hundred years at most, so every due date lies within the dates held.
        {"days, a hundred years", Trigger::calendarDays, 36500, {}, {}},
        {"days past a hundred years",
         Trigger::calendarDays,
         36501,
         {},
         {"Enter an interval of at most 36,500 days."}},
        {"weeks past a hundred years",
         Trigger::calendarWeeks,
         5201,
         {},
         {"Enter an interval of at most 5,200 weeks."}},
        {"months, twelve million",
         Trigger::calendarMonths,
         12000000,
         {},
         {"Enter an interval of at most 1,200 months."}},
        {"whichever, past a hundred years",
         Trigger::whicheverComesFirst,
         40000,
         6000,
         {"Enter a calendar interval of at most 36,500 days."}},
        {"engine hours count no calendar", Trigger::engineHoursFuture, 40000, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The MOT preset with a vehicle is valid by itself, so the errors found can come only from
        // the trigger and the two intervals replaced below.
        auto data = MaintenanceScheduleFormLogic::applyPreset(Preset::mot, QStringLiteral("v"));
        data.triggerMethod = c.trigger;
        data.intervalValue = c.interval;
        data.mileageInterval = c.mileage;
        // A last completed date gives the calculation a starting point. Without it the check below
        // would say little about huge intervals such as twelve million months.
        data.lastCompletedDate = DateTime::utc(2026, 3, 2);
        EXPECT_EQ(errorMessages(MaintenanceScheduleFormLogic::validate(data)), c.errors);
        // Working the due date out never throws, whatever was typed.
        EXPECT_NO_THROW(MaintenanceScheduleFormLogic::withCalculatedNextDue(data));
    }
}

TEST(MaintenanceScheduleFormLogic, EqualDueValuesPassAndEarlierOnesAreErrors)
{
    // Both due values start out equal to the last completion, which is the lowest value that
    // passes.
    auto data = MaintenanceScheduleFormLogic::applyPreset(Preset::mot, QStringLiteral("v"));
    data.lastCompletedDate = DateTime::utc(2025, 5, 10);
    data.nextDueDate = DateTime::utc(2025, 5, 10);
    data.mileageAtLastCompletion = 40000;
    data.nextDueMileage = 40000;
    EXPECT_TRUE(MaintenanceScheduleFormLogic::validate(data).isValid());
    // Now both lie one step too low, by a day and by a mile. The two checks are independent, so
    // both messages appear, mileage first.
    data.nextDueDate = DateTime::utc(2025, 5, 9);
    data.nextDueMileage = 39999;
    EXPECT_EQ(errorMessages(MaintenanceScheduleFormLogic::validate(data)),
              QStringList({"Next due mileage cannot be below last completed mileage.",
                           "Next due date cannot be before last completed date."}));
}

TEST(MaintenanceScheduleFormLogic, RemindersLongerThanTheIntervalWarn)
{
    const QString days
        = QStringLiteral("Reminder days exceed the calendar interval — reminders may show "
                         "immediately.");
    const QString miles = QStringLiteral(
        "Reminder mileage exceeds the mileage interval — reminders may show immediately.");
    // A reminder that reaches back further than the interval would be showing as soon as the
    // schedule restarts. These findings are warnings, kept apart from the field errors.
    struct Case
    {
        const char *name;
        Trigger trigger;
        int interval;
        int reminderDays;
        qint64 mileageInterval;
        qint64 reminderMileage;
        QStringList warnings;
    };
    // The comparison is strict, so 6000 against 6000 raises nothing. Calendar intervals are first
    // turned into days: two weeks are 14, so 15 reminder days warn, and a month counts as its
    // shortest length, 28, so 29 warn and 28 do not. With the combined trigger both checks apply,
    // 8 over 7 days and 101 over 100 miles, and the days warning comes first.
    const Case cases[] = {
        {"30 days before a 28-day interval", Trigger::calendarDays, 28, 30, 6000, 500, {days}},
        {"equal mileages", Trigger::whicheverComesFirst, 28, 28, 6000, 6000, {}},
        {"zero reminders", Trigger::calendarDays, 1, 0, 100, 0, {}},
        {"both", Trigger::whicheverComesFirst, 7, 8, 100, 101, {days, miles}},
        {"a mileage trigger never weighs days", Trigger::mileage, 1, 30, 6000, 500, {}},
        {"two weeks are fourteen days", Trigger::calendarWeeks, 2, 15, 6000, 500, {days}},
        {"a month may be 28 days", Trigger::calendarMonths, 1, 29, 6000, 500, {days}},
        {"within a month", Trigger::calendarMonths, 1, 28, 6000, 500, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto data = MaintenanceScheduleFormLogic::applyPreset(Preset::mot, QStringLiteral("v"));
        data.triggerMethod = c.trigger;
        data.intervalValue = c.interval;
        data.reminderDays = c.reminderDays;
        data.mileageInterval = c.mileageInterval;
        data.reminderMileage = c.reminderMileage;
        EXPECT_EQ(MaintenanceScheduleFormLogic::validate(data).warnings, c.warnings);
    }
}

TEST(MaintenanceStatusCalculator, NextDueDatesFollowCalendarArithmetic)
{
    struct Case
    {
        DateTime last;
        int interval;
        Trigger trigger;
        const char *expected;
    };
    // A month is added to the month number, and a day that does not exist runs over into the next
    // month. 31 January 2025 plus one month is 31 February, three days past the 28th, hence 3
    // March; in the leap year 2024 it is two days past the 29th, hence 2 March. The due day is not
    // clamped to the month's end. An interval of zero, or a trigger without a calendar part, gives
    // no date.
    const Case cases[] = {
        {DateTime::utc(2025, 1, 31), 1, Trigger::calendarMonths, "2025-03-03"},
        {DateTime::utc(2025, 1, 31), 13, Trigger::calendarMonths, "2026-03-03"},
        {DateTime::utc(2024, 1, 31), 1, Trigger::calendarMonths, "2024-03-02"},
        {DateTime::utc(2025, 3, 15), 12, Trigger::calendarMonths, "2026-03-15"},
        {DateTime::utc(2025, 5, 10), 2, Trigger::calendarWeeks, "2025-05-24"},
        {DateTime::utc(2025, 6, 1), 28, Trigger::whicheverComesFirst, "2025-06-29"},
        // A picked local date keeps its calendar day, whatever the device's offset.
        {DateTime::local(2025, 6, 1, 0, 30), 1, Trigger::calendarDays, "2025-06-02"},
        {DateTime::utc(2025, 5, 10), 0, Trigger::calendarDays, "none"},
        {DateTime::utc(2025, 5, 10), 12, Trigger::mileage, "none"},
        {DateTime::utc(2025, 5, 10), 12, Trigger::manualOnly, "none"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(
            dayText(MaintenanceStatusCalculator::computeNextDueDate(c.last, c.interval, c.trigger)),
            QLatin1String(c.expected));
    }
}

TEST(MaintenanceScheduleFormLogic, RecalculationFollowsTheTriggerAndOnlyWhenAutomatic)
{
    // This preset brings 28 days and 6000 miles. From 1 June and 50000 miles that leads to 29 June
    // and 56000, so one call fills both due values.
    auto data
        = MaintenanceScheduleFormLogic::applyPreset(Preset::pmiWhicheverFirst, QStringLiteral("v"));
    data.lastCompletedDate = DateTime::utc(2025, 6, 1);
    data.mileageAtLastCompletion = 50000;
    const auto whichever = MaintenanceScheduleFormLogic::withCalculatedNextDue(data);
    EXPECT_EQ(dayText(whichever.nextDueDate), QStringLiteral("2025-06-29"));
    EXPECT_EQ(whichever.nextDueMileage, 56000);

    // A manual trigger leaves the typed date alone, yet the mileage is still worked out when its
    // parts are there: 20000 + 5000 = 25000.
    auto manual = data;
    manual.triggerMethod = Trigger::manualOnly;
    manual.intervalValue.reset();
    manual.mileageInterval = 5000;
    manual.mileageAtLastCompletion = 20000;
    manual.nextDueDate = DateTime::utc(2025, 7, 7);
    const auto manualResult = MaintenanceScheduleFormLogic::withCalculatedNextDue(manual);
    EXPECT_EQ(manualResult.nextDueMileage, 25000);
    EXPECT_EQ(dayText(manualResult.nextDueDate), QStringLiteral("2025-07-07"));

    // The copy still holds the 28-day interval and the last completed date, which would give 29
    // June. Under a mileage trigger they are ignored and the typed 9 September stays.
    auto byMileage = data;
    byMileage.triggerMethod = Trigger::mileage;
    byMileage.nextDueDate = DateTime::utc(2025, 9, 9);
    EXPECT_EQ(dayText(MaintenanceScheduleFormLogic::withCalculatedNextDue(byMileage).nextDueDate),
              QStringLiteral("2025-09-09"));

    // With automatic calculation off the data comes back unchanged, even though its inputs would
    // suffice to fill in both due values.
    auto stored = data;
    stored.autoCalculateNextDue = false;
    EXPECT_EQ(MaintenanceScheduleFormLogic::withCalculatedNextDue(stored), stored);
}

TEST(MaintenanceScheduleFormLogic, AnEditedItemKeepsItsStoredDueValues)
{
    VehicleMaintenanceItem item;
    item.id = QStringLiteral("item-1");
    item.vehicleId = QStringLiteral("veh-1");
    item.scheduleType = Type::mot;
    item.title = QStringLiteral("MOT");
    // The item has a value in `mileageDue` and none in `nextDueMileage`; the form takes the former
    // as its next due mileage.
    item.mileageDue = 90000;
    item.reminderDays = 21;
    const auto data = MaintenanceScheduleFormLogic::fromItem(item);
    EXPECT_EQ(data.id, QStringLiteral("item-1"));
    EXPECT_EQ(data.nextDueMileage, 90000);
    EXPECT_EQ(data.reminderMileage, 500);
    EXPECT_EQ(data.reminderDays, 21);
    // Calculation is switched off for an existing item, so recalculating leaves the stored due
    // values as they are until it is switched on again.
    EXPECT_FALSE(data.autoCalculateNextDue);
    EXPECT_FALSE(data.externalProviderId.has_value());

    // An unset member of the change set means leave as it is, so a copy with a new title keeps the
    // id and the due mileage.
    MaintenanceScheduleFormChanges changes;
    changes.title = QStringLiteral("MOT test");
    const auto copy = data.copyWith(changes);
    EXPECT_EQ(copy.title, QStringLiteral("MOT test"));
    EXPECT_EQ(copy.nextDueMileage, 90000) << "an absent change keeps the value";
    EXPECT_EQ(copy.id, data.id);
}

// Builds an item with just the fields that the list rules look at. The archive time, mileages and
// trigger are left for a test to set, and the shared vehicle id can be replaced when the vehicle
// matters.
VehicleMaintenanceItem hubItem(const char *id, Type type, Status status,
                               std::optional<DateTime> due = std::nullopt)
{
    VehicleMaintenanceItem item;
    item.id = QString::fromLatin1(id);
    item.vehicleId = QStringLiteral("veh-1");
    item.scheduleType = type;
    item.status = status;
    item.nextDueDate = due;
    return item;
}

// Reduces a result to its ids in list order, which lets one comparison check both membership and
// sequence.
QStringList idsOf(const QList<VehicleMaintenanceItem> &items)
{
    QStringList ids;
    for (const VehicleMaintenanceItem &item : items)
        ids.append(item.id);
    return ids;
}

// The clock is process-wide, so it is pinned before a test and reset afterwards. Without the
// reset, the fixed day would leak into tests that run later in the same process.
class MaintenanceHubLogicTest : public ::testing::Test
{
protected:
    void SetUp() override { platform::Clock::setFixedNow(DateTime::utc(2026, 12, 16, 10)); }
    void TearDown() override { platform::Clock::reset(); }
};

TEST_F(MaintenanceHubLogicTest, MostOverdueComesFirstThenTheRestByDueDate)
{
    // Today is 16 December 2026, so the dated overdue items are ten, one and zero days late and
    // must come in that order. The others follow by due date, 20 December before 1 January. The
    // input is deliberately out of order, so returning it untouched would fail.
    const QList<VehicleMaintenanceItem> items = {
        hubItem("later", Type::mot, Status::current, DateTime::utc(2027, 1, 1)),
        hubItem("undated-overdue", Type::mot, Status::overdue),
        hubItem("due-today", Type::mot, Status::overdue, DateTime::utc(2026, 12, 16)),
        hubItem("undated", Type::mot, Status::current),
        hubItem("ten-days", Type::mot, Status::overdue, DateTime::utc(2026, 12, 6)),
        hubItem("one-day", Type::mot, Status::overdue, DateTime::utc(2026, 12, 15)),
        hubItem("soon", Type::mot, Status::dueSoon, DateTime::utc(2026, 12, 20)),
    };
    const QStringList sorted
        = idsOf(MaintenanceHubLogic::sortItems(items, MaintenanceHubSort::mostOverdue, {}));
    // The size is asserted first because the lines below index up to element 6.
    ASSERT_EQ(sorted.size(), 7);
    EXPECT_EQ(sorted.mid(0, 5), QStringList({"ten-days", "one-day", "due-today", "soon", "later"}));
    // Items without a date go last, even one whose status is overdue, since there are no days to
    // count. Comparing sets leaves the order between the two open.
    EXPECT_TRUE(QSet<QString>({sorted[5], sorted[6]})
                == QSet<QString>({"undated-overdue", "undated"}));
}

TEST_F(MaintenanceHubLogicTest, FiltersKeepWhatEveryChoiceAllows)
{
    // Exactly at the ceiling of 1000, which must still be let through.
    auto atLimit = hubItem("at-limit", Type::mot, Status::current);
    atLimit.nextDueMileage = 1000;
    auto byMileageDue = hubItem("mileage-due", Type::mot, Status::current);
    byMileageDue.mileageDue = 900;
    // `nextDueMileage` takes precedence: 1001 is over the ceiling, and the low `mileageDue` of 10
    // must not rescue the item.
    auto over = hubItem("over", Type::mot, Status::current);
    over.nextDueMileage = 1001;
    over.mileageDue = 10;
    // An item with no mileage at all passes the ceiling, as there is nothing to exceed it.
    const auto neither = hubItem("neither", Type::mot, Status::current);
    MaintenanceHubFilters ceiling;
    ceiling.dueMileageCeiling = 1000;
    EXPECT_EQ(
        idsOf(MaintenanceHubLogic::filterItems({atLimit, byMileageDue, over, neither}, ceiling)),
        QStringList({"at-limit", "mileage-due", "neither"}));

    // The date filter treats gaps the other way round: an undated item is dropped, whereas one
    // without a mileage passed the ceiling above. Dates long past still count as due by the chosen
    // day.
    MaintenanceHubFilters dueBy;
    dueBy.dueBy = DateTime::utc(2026, 12, 23);
    EXPECT_EQ(idsOf(MaintenanceHubLogic::filterItems(
                  {hubItem("past", Type::mot, Status::overdue, DateTime::utc(2026, 11, 1)),
                   hubItem("undated", Type::mot, Status::current),
                   hubItem("far", Type::mot, Status::current, DateTime::utc(2027, 2, 1))},
                  dueBy)),
              QStringList({"past"}));

    // An empty id means no choice was made. The item belongs to `veh-1`, so comparing ids
    // literally would drop it, and the provider callback answers false, so calling it would drop
    // the item as well. The counter proves that it is not consulted.
    int calls = 0;
    MaintenanceHubFilters emptyIds;
    emptyIds.vehicleId = QString();
    emptyIds.providerId = QString();
    emptyIds.providerMatches = [&calls](const VehicleMaintenanceItem &) {
        ++calls;
        return false;
    };
    EXPECT_EQ(MaintenanceHubLogic::filterItems({neither}, emptyIds).size(), 1);
    EXPECT_EQ(calls, 0);

    // The type falls under the chosen category, so the archive rule alone decides: hidden at
    // first, shown once `includeArchived` is set.
    auto archived = hubItem("archived", Type::loler, Status::archived);
    archived.archivedAt = DateTime::utc(2026, 1, 1);
    MaintenanceHubFilters other;
    other.category = MaintenanceHubCategoryFilter::other;
    EXPECT_TRUE(MaintenanceHubLogic::filterItems({archived}, other).isEmpty());
    other.includeArchived = true;
    EXPECT_EQ(MaintenanceHubLogic::filterItems({archived}, other).size(), 1);
}

TEST_F(MaintenanceHubLogicTest, CountsLeaveOutArchivedAndCompletedItems)
{
    // The status and date here say overdue, so nothing but the archive time can keep this item out
    // of the counts.
    auto archived = hubItem("archived", Type::mot, Status::overdue, DateTime::utc(2026, 1, 1));
    archived.archivedAt = DateTime::utc(2026, 2, 1);
    auto byMileage = hubItem("by-mileage", Type::mot, Status::current);
    byMileage.nextDueMileage = 50000;
    auto onlyMileageDue = hubItem("mileage-due", Type::mot, Status::dueSoon);
    onlyMileageDue.mileageDue = 50000;
    const QList<VehicleMaintenanceItem> items = {
        archived,
        hubItem("completed", Type::mot, Status::completed, DateTime::utc(2027, 1, 1)),
        hubItem("overdue", Type::mot, Status::overdue, DateTime::utc(2026, 12, 1)),
        byMileage,
        onlyMileageDue,
    };
    const MaintenanceHubSummaryCounts counts = MaintenanceHubLogic::summarize(items, 3);
    // The last figure is the second argument handed through, 3 here and 4 below, and does not
    // depend on the items. With an empty list the other four are zero.
    EXPECT_EQ(counts, (MaintenanceHubSummaryCounts{1, 1, 2, 1, 3}));
    EXPECT_EQ(MaintenanceHubLogic::summarize({}, 4), (MaintenanceHubSummaryCounts{0, 0, 0, 0, 4}));
}

TEST_F(MaintenanceHubLogicTest, TypeAndRegistrationOrdersAreByCodeUnit)
{
    // By code unit, capitals sort before small letters. The expected order fits names spelled
    // LOLER, MOT and Major Service: O (79) comes before a (97), so MOT precedes Major, while an
    // order blind to case would swap them.
    const QList<VehicleMaintenanceItem> items = {
        hubItem("major", Type::majorService, Status::current),
        hubItem("mot", Type::mot, Status::current),
        hubItem("loler", Type::loler, Status::current),
    };
    EXPECT_EQ(idsOf(MaintenanceHubLogic::sortItems(items, MaintenanceHubSort::maintenanceType, {})),
              QStringList({"loler", "mot", "major"}));

    auto lower = hubItem("lower", Type::mot, Status::current);
    lower.vehicleId = QStringLiteral("v-lower");
    auto upper = hubItem("upper", Type::mot, Status::current);
    upper.vehicleId = QStringLiteral("v-upper");
    // Looks a registration up from the vehicle id. The plates are chosen so that case decides: A
    // (65) sorts before a (97), which puts AB2 ahead of ab12, whereas ignoring case would put ab12
    // first because 1 is below 2.
    const auto registration = [](const QString &id) {
        return id == QLatin1String("v-lower") ? QStringLiteral("ab12") : QStringLiteral("AB2");
    };
    EXPECT_EQ(idsOf(MaintenanceHubLogic::sortItems(
                  {lower, upper}, MaintenanceHubSort::vehicleRegistration, registration)),
              QStringList({"upper", "lower"}));
    // These types have no category of their own and must be found under `other`, or the category
    // filter would have no place for them.
    for (const Type type : {Type::custom, Type::tyres, Type::tax})
        EXPECT_TRUE(MaintenanceHubLogic::matchesCategory(hubItem("x", type, Status::current),
                                                         MaintenanceHubCategoryFilter::other));
}

TEST(MaintenanceScheduleCompletion, AServiceCompletionWorksOutTheNextDueFromThePickedDay)
{
    // The item starts with an old due mileage of 118000, which makes it visible below whether a
    // value was worked out anew, kept or cleared.
    VehicleMaintenanceItem item = hubItem("svc", Type::minorService, Status::overdue);
    item.triggerMethod = Trigger::whicheverComesFirst;
    item.intervalValue = 90;
    item.mileageInterval = 6000;
    item.nextDueMileage = 118000;
    MaintenanceCompletionEntry entry;
    // A local afternoon time must not shift the day. Counting 90 days from 2 November gives 28 to
    // the end of November, 31 for December and 31 more, so 31 January.
    entry.date = DateTime::local(2026, 11, 2, 15, 40);
    entry.odometer = 120000;
    const auto withReading
        = MaintenanceScheduleCompletion::serviceDraft(item, entry, QStringLiteral("passed"));
    // 120000 read plus the interval of 6000; the old 118000 is replaced.
    EXPECT_EQ(withReading.nextDueMileage, 126000);
    EXPECT_EQ(dayText(withReading.nextDueDate), QStringLiteral("2027-01-31"));
    EXPECT_EQ(withReading.result, QStringLiteral("passed"));

    // Without a reading there is nothing to add the interval to, so the item's earlier due mileage
    // is carried over.
    entry.odometer.reset();
    EXPECT_EQ(MaintenanceScheduleCompletion::serviceDraft(item, entry, QStringLiteral("passed"))
                  .nextDueMileage,
              118000);
    // Here a reading exists but no mileage interval, and the result is empty: the old 118000 is
    // not carried over in this case.
    item.mileageInterval.reset();
    entry.odometer = 120000;
    EXPECT_FALSE(MaintenanceScheduleCompletion::serviceDraft(item, entry, QStringLiteral("passed"))
                     .nextDueMileage);
    // The 90-day interval is still set, but a manual trigger yields no next date.
    item.triggerMethod = Trigger::manualOnly;
    EXPECT_FALSE(MaintenanceScheduleCompletion::serviceDraft(item, entry, QStringLiteral("passed"))
                     .nextDueDate);
}

} // namespace maintenance_schedule_rules_test
