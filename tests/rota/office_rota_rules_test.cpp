/*
 * Checks the rules behind the office rota without any window: how editor fields become a shift,
 * and how shifts are judged and described on the weekly grid. The editor tests go from
 * ShiftEditorInputs through initialFields to submit, changing fields in between, and read either a
 * shift or an error from the outcome. The presentation tests pass shifts, days and a company clock
 * straight to the functions. The helpers at the top use one London clock, so dates and times are
 * company time throughout.
 */
#include <QTimeZone>
#include <gtest/gtest.h>

#include "platform/time/clock.h"
#include "rota/office_rota_presentation.h"
#include "rota/shift_editor_state.h"
#include "rota/shift_service.h"

namespace office_rota_rules_test {

using platform::DateTime;
namespace Rota = OfficeRotaPresentation;
namespace Editor = ShiftEditorRules;

namespace {

// The clock is built on first use and then shared, so the returned reference stays valid for the
// rest of the run.
const CompanyClock &rotaRulesClock()
{
    static const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    return clock;
}

// London wall clock in March 2025; Monday 3 March starts the week, Tuesday is the 4th.
DateTime rotaRulesAt(int day, int hour, int minute = 0)
{
    // Goes from London wall time to an instant. London is on UTC until the clocks change on 30
    // March, so 08:00 on the 4th is 08:00 UTC.
    return rotaRulesClock().combineLocal(QDate(2025, 3, day), hour, minute).instant();
}

// Sets just the id, driver and times. The kind, status, notes and company keep their defaults
// unless a test changes them.
Shift rotaRulesShift(const char *id, const char *driver, DateTime start, DateTime end)
{
    Shift shift;
    shift.id = QString::fromLatin1(id);
    shift.driverId = QString::fromLatin1(driver);
    shift.scheduledStart = start;
    shift.scheduledEnd = end;
    return shift;
}

Shift rotaRulesStandby(const char *id, const char *driver, int day,
                       std::optional<StandbyPeriod> period)
{
    // The times are 06:00 to 06:15 whatever the period, so a test that varies the period changes
    // that field alone.
    Shift shift = rotaRulesShift(id, driver, rotaRulesAt(day, 6), rotaRulesAt(day, 6, 15));
    shift.kind = ShiftKind::standby;
    shift.standbyPeriod = period;
    return shift;
}

AppUser rotaRulesDriver(const char *id, const char *name)
{
    AppUser user;
    user.id = QString::fromLatin1(id);
    user.displayName = QString::fromLatin1(name);
    return user;
}

// A preset without a colour is a valid job type; the chip then uses the default accent.
ShiftNotePreset rotaRulesPreset(const char *name, int order, std::optional<quint32> color)
{
    ShiftNotePreset preset;
    preset.name = QString::fromLatin1(name);
    preset.displayOrder = order;
    preset.calendarColor = color;
    return preset;
}

// Describes a new shift opened from Amy's cell on Tuesday 4 March. No existing shift is set, which
// is what makes the editor start from its defaults.
ShiftEditorInputs rotaRulesEditorInputs()
{
    ShiftEditorInputs inputs;
    inputs.clock = rotaRulesClock();
    inputs.drivers = {rotaRulesDriver("amy", "Amy Adams"), rotaRulesDriver("ben", "Ben Brown")};
    Depot depot;
    depot.id = QStringLiteral("depot-1");
    depot.name = QStringLiteral("Northside");
    inputs.depots = {depot};
    inputs.initialDate = QDate(2025, 3, 4);
    inputs.initialDriverId = QStringLiteral("amy");
    inputs.rotaWeekId = QStringLiteral("week-1");
    // The presets are listed out of their display order, so a test can tell sorting from keeping
    // the given order.
    inputs.jobTypes = {rotaRulesPreset("Trunking", 3, std::nullopt),
                       rotaRulesPreset("Early run", 1, 0xFF2563EB),
                       rotaRulesPreset("Shunting", 2, std::nullopt)};
    return inputs;
}

// The first 16 characters run to the minute, as in "2025-03-04T08:00", and leave out seconds and
// offset. A missing instant gives an empty string.
QString rotaRulesLocal(const std::optional<DateTime> &instant)
{
    return instant ? rotaRulesClock().toLocal(*instant).toIso8601String().left(16) : QString();
}

} // namespace

TEST(ShiftEditorRules, ANewShiftOpensOnTheCellsDayWithTheFirstDepotAndDefaultTimes)
{
    const ShiftEditorInputs inputs = rotaRulesEditorInputs();
    const ShiftEditorFields fields = Editor::initialFields(inputs);
    EXPECT_EQ(fields.startDate, QDate(2025, 3, 4));
    EXPECT_EQ(fields.endDate, QDate(2025, 3, 4));
    EXPECT_EQ(fields.driverId, QStringLiteral("amy"));
    EXPECT_EQ(fields.depotId, QStringLiteral("depot-1"));
    EXPECT_EQ(fields.start, QTime(8, 0));
    EXPECT_EQ(fields.end, QTime(16, 0));
    EXPECT_EQ(fields.breakText, QStringLiteral("30"));
    // No job type is chosen at first, which is why the submitted shift has no notes.
    EXPECT_FALSE(fields.jobTypeSelection);

    // The untouched fields must be valid as they stand, so a new shift can be saved straight away.
    const ShiftEditorOutcome outcome = Editor::submit(inputs, fields);
    ASSERT_TRUE(outcome.shift);
    EXPECT_EQ(rotaRulesLocal(outcome.shift->scheduledStart), QStringLiteral("2025-03-04T08:00"));
    EXPECT_EQ(rotaRulesLocal(outcome.shift->scheduledEnd), QStringLiteral("2025-03-04T16:00"));
    EXPECT_EQ(outcome.shift->breakMinutes, 30);
    // The names are looked up from the drivers and depots in the inputs, since the fields hold
    // only ids.
    EXPECT_EQ(outcome.shift->driverNameSnapshot, QStringLiteral("Amy Adams"));
    EXPECT_EQ(outcome.shift->depotNameSnapshot, QStringLiteral("Northside"));
    EXPECT_EQ(outcome.shift->rotaWeekId, QStringLiteral("week-1"));
    EXPECT_EQ(outcome.shift->status, ShiftStatus::scheduled);
    // A new shift has no id at this stage.
    EXPECT_TRUE(outcome.shift->id.isEmpty());
    EXPECT_FALSE(outcome.shift->notes);
}

TEST(ShiftEditorRules, TimedSubmitChecksTheRangeAndTheNonWorkingWindow)
{
    // The non-working window is entered as times without dates. It begins on the shift's start
    // date, and a finish earlier than its start falls on the next day. So 23:00 to 01:00 in a
    // shift from 20:00 on the 4th to 06:00 on the 5th is accepted, while 15:00 to 08:00 ends the
    // next morning, past a 16:00 finish. A window of 02:00 to 03:00 is read on the 4th, before a
    // 22:00 start, and is refused.
    const struct
    {
        const char *name;
        int endDay;
        QTime start;
        QTime end;
        std::optional<QTime> windowStart;
        std::optional<QTime> windowEnd;
        const char *error; // nullptr: accepted
        const char *savedWindow; // local start of the saved window
    } cases[] = {
        {"end before start on one date",
         4,
         QTime(20, 0),
         QTime(6, 0),
         {},
         {},
         "End date and time must be after the start.",
         nullptr},
        {"end equal to start",
         4,
         QTime(8, 0),
         QTime(8, 0),
         {},
         {},
         "End date and time must be after the start.",
         nullptr},
        {"night shift with a window over midnight", 5, QTime(20, 0), QTime(6, 0), QTime(23, 0),
         QTime(1, 0), nullptr, "2025-03-04T23:00"},
        {"night shift with a window read on the start date", 5, QTime(22, 0), QTime(6, 0),
         QTime(2, 0), QTime(3, 0), "Non-working time must sit inside the shift start and finish.",
         nullptr},
        {"window before the shift", 4, QTime(8, 0), QTime(16, 0), QTime(5, 0), QTime(7, 0),
         "Non-working time must sit inside the shift start and finish.", nullptr},
        {"window past the end", 4, QTime(8, 0), QTime(16, 0), QTime(15, 0), QTime(8, 0),
         "Non-working time must sit inside the shift start and finish.", nullptr},
        {"only a non-working start",
         4,
         QTime(8, 0),
         QTime(16, 0),
         QTime(12, 0),
         {},
         "Set both non-working start and finish, or clear them.",
         nullptr},
        {"only a non-working finish",
         4,
         QTime(8, 0),
         QTime(16, 0),
         {},
         QTime(12, 0),
         "Set both non-working start and finish, or clear them.",
         nullptr},
        {"window inside a day shift", 4, QTime(8, 0), QTime(16, 0), QTime(12, 0), QTime(12, 30),
         nullptr, "2025-03-04T12:00"},
    };
    const ShiftEditorInputs inputs = rotaRulesEditorInputs();
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        ShiftEditorFields fields = Editor::initialFields(inputs);
        // The start date stays on the 4th, so an end day of 5 makes a night shift and 4 keeps both
        // times on one date.
        fields.endDate = QDate(2025, 3, row.endDay);
        fields.start = row.start;
        fields.end = row.end;
        fields.nonWorkingStart = row.windowStart;
        fields.nonWorkingEnd = row.windowEnd;
        const ShiftEditorOutcome outcome = Editor::submit(inputs, fields);
        // A refused entry gives an error and no shift; the checks below are for accepted rows.
        if (row.error != nullptr) {
            EXPECT_EQ(outcome.error, QString::fromUtf8(row.error));
            EXPECT_FALSE(outcome.shift);
            continue;
        }
        ASSERT_TRUE(outcome.shift);
        EXPECT_FALSE(outcome.error);
        // Only the window's start is compared, which is enough to show the date it was placed on.
        EXPECT_EQ(rotaRulesLocal(outcome.shift->nonWorkingStart),
                  QString::fromLatin1(row.savedWindow));
    }
}

TEST(ShiftEditorRules, BreakAndDriverAreCheckedBeforeAnythingIsBuilt)
{
    // A negative whole number has its own message, apart from text that is no whole number. Spaces
    // around the number are ignored and zero is allowed, so " 0 " passes.
    const struct
    {
        const char *text;
        const char *error;
    } cases[] = {
        {"-5", "Cannot be negative"},
        {"1.5", "Enter a whole number"},
        {"", "Enter a whole number"},
        {" 0 ", nullptr},
        {"45", nullptr},
    };
    const ShiftEditorInputs inputs = rotaRulesEditorInputs();
    for (const auto &row : cases) {
        SCOPED_TRACE(row.text);
        ShiftEditorFields fields = Editor::initialFields(inputs);
        fields.breakText = QString::fromLatin1(row.text);
        const ShiftEditorOutcome outcome = Editor::submit(inputs, fields);
        if (row.error == nullptr) {
            EXPECT_TRUE(outcome.shift);
            EXPECT_FALSE(outcome.breakError);
        } else {
            // A bad break is reported in breakError, so it can be told apart from the general
            // error used for times.
            EXPECT_EQ(outcome.breakError, QString::fromLatin1(row.error));
            EXPECT_FALSE(outcome.shift);
        }
        // A standby has no break to check.
        fields.standby = true;
        // The refused texts are still in the field here, yet the standby is accepted.
        EXPECT_TRUE(Editor::submit(inputs, fields).shift);
    }
    ShiftEditorFields noDriver = Editor::initialFields(inputs);
    // With everything else valid, the missing driver alone stops the shift and is reported in
    // driverError.
    noDriver.driverId.reset();
    EXPECT_EQ(Editor::submit(inputs, noDriver).driverError, QStringLiteral("Select a driver"));
}

TEST(ShiftEditorRules, StandbysLastAQuarterHourFromTheirPeriodsStart)
{
    const struct
    {
        StandbyPeriod period;
        const char *start;
        const char *end;
    } cases[] = {
        {StandbyPeriod::morning, "2025-03-04T06:00", "2025-03-04T06:15"},
        {StandbyPeriod::afternoon, "2025-03-04T14:00", "2025-03-04T14:15"},
        {StandbyPeriod::evening, "2025-03-04T18:00", "2025-03-04T18:15"},
    };
    ShiftEditorInputs inputs = rotaRulesEditorInputs();
    // The standby choice is made in the inputs, and initialFields has to carry it into the fields.
    inputs.standby = true;
    for (const auto &row : cases) {
        SCOPED_TRACE(row.start);
        ShiftEditorFields fields = Editor::initialFields(inputs);
        ASSERT_TRUE(fields.standby);
        fields.period = row.period;
        // The job type and vehicle are filled in on purpose: a standby must drop both, as the
        // empty notes and vehicle list below confirm.
        fields.jobTypeSelection = QStringLiteral("Trunking");
        fields.vehicleId = QStringLiteral("van-1");
        const ShiftEditorOutcome outcome = Editor::submit(inputs, fields);
        ASSERT_TRUE(outcome.shift);
        EXPECT_EQ(rotaRulesLocal(outcome.shift->scheduledStart), QString::fromLatin1(row.start));
        EXPECT_EQ(rotaRulesLocal(outcome.shift->scheduledEnd), QString::fromLatin1(row.end));
        EXPECT_EQ(outcome.shift->kind, ShiftKind::standby);
        EXPECT_EQ(outcome.shift->standbyPeriod, row.period);
        // The break is 0 although the field keeps its default text, because a standby has no
        // break.
        EXPECT_EQ(outcome.shift->breakMinutes, 0);
        EXPECT_FALSE(outcome.shift->depotId);
        EXPECT_FALSE(outcome.shift->notes);
        EXPECT_TRUE(outcome.shift->assignedVehicleIds.isEmpty());
    }
}

TEST(ShiftEditorRules, ASwapKeepsTheStandbysIdAndDropsItsPeriodAndConfirmation)
{
    // The swap starts from a confirmed evening standby on the 6th, so the test can show which of
    // its values survive.
    Shift standby = rotaRulesStandby("standby-1", "ben", 6, StandbyPeriod::evening);
    standby.scheduledStart = rotaRulesAt(6, 18);
    standby.standbyConfirmedAt = rotaRulesAt(5, 9);
    standby.companyId = QStringLiteral("company-1");
    ShiftEditorInputs inputs = rotaRulesEditorInputs();
    inputs.shift = standby;
    inputs.swapStandby = true;
    const ShiftEditorFields fields = Editor::initialFields(inputs);
    // The existing record is a standby, but swapStandby makes the editor open in timed mode.
    EXPECT_FALSE(fields.standby);
    EXPECT_EQ(Editor::title(inputs, fields), QStringLiteral("Swap for shift"));
    // The date comes from the standby, not from the initial date of the 4th in the inputs.
    EXPECT_EQ(fields.startDate, QDate(2025, 3, 6));
    EXPECT_EQ(fields.endDate, QDate(2025, 3, 6));
    EXPECT_EQ(fields.breakText, QStringLiteral("30"));
    const ShiftEditorOutcome outcome = Editor::submit(inputs, fields);
    ASSERT_TRUE(outcome.shift);
    // The id and company stay, so the result still stands for the same record, now as a timed
    // shift.
    EXPECT_EQ(outcome.shift->id, QStringLiteral("standby-1"));
    EXPECT_EQ(outcome.shift->companyId, QStringLiteral("company-1"));
    EXPECT_EQ(outcome.shift->kind, ShiftKind::timed);
    // Period and confirmation belong to standbys only. If they stayed, the timed shift would carry
    // a confirmation given for something else.
    EXPECT_FALSE(outcome.shift->standbyPeriod);
    EXPECT_FALSE(outcome.shift->standbyConfirmedAt);
    // The times are the defaults for a new shift, 08:00 to 16:00, and not the standby's 18:00.
    EXPECT_EQ(rotaRulesLocal(outcome.shift->scheduledStart), QStringLiteral("2025-03-06T08:00"));
    EXPECT_EQ(rotaRulesLocal(outcome.shift->scheduledEnd), QStringLiteral("2025-03-06T16:00"));
}

TEST(ShiftEditorRules, NotesChooseAJobTypeOnlyByTheirExactName)
{
    const QList<ShiftNotePreset> presets = rotaRulesEditorInputs().jobTypes;
    // The match is exact in case and spacing: "Trunking" finds the preset, while "trunking" and
    // "Trunking " become custom text. Empty notes mean no selection at all, which differs from a
    // custom one.
    const struct
    {
        const char *notes;
        std::optional<QString> selection;
    } cases[] = {
        {"", std::nullopt},
        {"Trunking", QStringLiteral("Trunking")},
        {"trunking", Editor::kCustomJobType},
        {"Trunking ", Editor::kCustomJobType},
        {"Collect pallets", Editor::kCustomJobType},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.notes);
        EXPECT_EQ(Editor::selectionForNotes(QString::fromLatin1(row.notes), presets),
                  row.selection);
    }
    QStringList order;
    // Sorted by display order, the presets 3, 1, 2 come out as 1, 2, 3.
    for (const ShiftNotePreset &preset : Editor::orderedPresets(presets))
        order.append(preset.name);
    EXPECT_EQ(order, QStringList({"Early run", "Shunting", "Trunking"}));

    // An edited shift whose notes differ from a job type in case opens as a custom note, and the
    // custom text is what it saves.
    ShiftEditorInputs inputs = rotaRulesEditorInputs();
    Shift edited = rotaRulesShift("s-1", "amy", rotaRulesAt(4, 8), rotaRulesAt(4, 16));
    // The outer spaces go when the editor opens, but the lower-case initial still keeps the note
    // from matching the preset.
    edited.notes = QStringLiteral("  trunking ");
    inputs.shift = edited;
    ShiftEditorFields fields = Editor::initialFields(inputs);
    EXPECT_EQ(fields.jobTypeSelection, Editor::kCustomJobType);
    EXPECT_EQ(fields.customNote, QStringLiteral("trunking"));
    EXPECT_EQ(Editor::resolvedNotes(fields), QStringLiteral("trunking"));
    // Going from a preset to custom text takes the preset's name along as the starting text,
    // replacing the earlier "trunking".
    fields = Editor::withJobType(fields, QStringLiteral("Shunting"));
    fields = Editor::withJobType(fields, Editor::kCustomJobType);
    EXPECT_EQ(fields.customNote, QStringLiteral("Shunting"));
    // Clearing the selection leaves no notes to save.
    fields = Editor::withJobType(fields, std::nullopt);
    EXPECT_FALSE(Editor::resolvedNotes(fields));
}

TEST(ShiftEditorRules, SwitchingAndDatePickingMoveTheDependentFields)
{
    const ShiftEditorInputs inputs = rotaRulesEditorInputs();
    ShiftEditorFields fields = Editor::initialFields(inputs);
    // Neither value is a default, so a later reset can be told from a field that was left alone.
    fields.start = QTime(5, 0);
    fields.breakText = QStringLiteral("0");
    // Switching to standby keeps the typed start. Switching back restores the default 08:00 and
    // the break of 30, so the typed 05:00 and 0 are lost.
    fields = Editor::withStandby(fields, true);
    EXPECT_EQ(fields.start, QTime(5, 0));
    fields = Editor::withStandby(fields, false);
    EXPECT_EQ(fields.start, QTime(8, 0));
    EXPECT_EQ(fields.breakText, QStringLiteral("30"));

    // The end date was the 4th and would now lie before the start, so it moves along to the 6th.
    fields = Editor::withStartDate(fields, QDate(2025, 3, 6));
    EXPECT_EQ(fields.endDate, QDate(2025, 3, 6));
    fields.endDate = QDate(2025, 3, 7);
    // An end date on or after the new start is kept: the 7th stays when the start becomes the 5th,
    // and moves once the start is the 9th.
    fields = Editor::withStartDate(fields, QDate(2025, 3, 5));
    EXPECT_EQ(fields.endDate, QDate(2025, 3, 7));
    fields = Editor::withStartDate(fields, QDate(2025, 3, 9));
    EXPECT_EQ(fields.endDate, QDate(2025, 3, 9));
}

TEST(OfficeRotaPresentation, TheStandbyClashRuleLooksAtLiveStandbysOfTheDriverPeriodAndDay)
{
    // The candidate has an empty id, as a new standby does. The row for the candidate itself
    // relies on that, because an entry with the same id is not counted as a clash.
    const Shift candidate = rotaRulesStandby("", "amy", 4, StandbyPeriod::morning);
    // Each row differs from the clashing first one in a single respect, except the timed shift,
    // which has no period either. So a failing row points to the condition that broke.
    const struct
    {
        const char *name;
        Shift other;
        bool clashes;
    } cases[] = {
        {"same period, same day", rotaRulesStandby("s-1", "amy", 4, StandbyPeriod::morning), true},
        {"another period", rotaRulesStandby("s-1", "amy", 4, StandbyPeriod::afternoon), false},
        {"another day", rotaRulesStandby("s-1", "amy", 5, StandbyPeriod::morning), false},
        {"another driver", rotaRulesStandby("s-1", "ben", 4, StandbyPeriod::morning), false},
        {"cancelled",
         rotaRulesStandby("s-1", "amy", 4, StandbyPeriod::morning)
             .copyWith({.status = ShiftStatus::cancelled}),
         false},
        {"the candidate itself", rotaRulesStandby("", "amy", 4, StandbyPeriod::morning), false},
        {"a timed shift", rotaRulesShift("s-1", "amy", rotaRulesAt(4, 6), rotaRulesAt(4, 14)),
         false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const std::optional<QString> message
            = Rota::standbyClashMessage(candidate, {row.other}, rotaRulesClock());
        EXPECT_EQ(message.has_value(), row.clashes);
        // Only a clash has text to compare; the other rows must give no message at all.
        if (message) {
            EXPECT_EQ(*message,
                      QStringLiteral("This driver already has a morning standby that day."));
        }
    }
    // Two standbys without a period clash with each other on the same day, and the sentence then
    // leaves the period out.
    const Shift noPeriod = rotaRulesStandby("", "amy", 4, std::nullopt);
    EXPECT_EQ(Rota::standbyClashMessage(noPeriod, {rotaRulesStandby("s-2", "amy", 4, std::nullopt)},
                                        rotaRulesClock()),
              QStringLiteral("This driver already has a standby that day."));
}

TEST(OfficeRotaPresentation, OverlapLinesNameTheDayAndTimesInCompanyTime)
{
    // One shift from 15:00 to 20:00 serves both the wording and the overlap checks.
    const Shift late = rotaRulesShift("s-1", "amy", rotaRulesAt(4, 15), rotaRulesAt(4, 20));
    EXPECT_EQ(Rota::overlapLine(late, rotaRulesClock()), QStringLiteral("• Tue 4 Mar 15:00–20:00"));
    // The question holds one bullet line per overlapping shift, in the same form as overlapLine
    // gives.
    EXPECT_EQ(Rota::overlapQuestion({late}, rotaRulesClock()),
              QStringLiteral("This driver already has a shift that overlaps this time:\n"
                             "• Tue 4 Mar 15:00–20:00\nSave this shift anyway?"));
    // Touching ends do not overlap.
    EXPECT_TRUE(ShiftService::findOverlaps({late}, QStringLiteral("amy"), rotaRulesAt(4, 8),
                                           rotaRulesAt(4, 15), std::nullopt)
                    .isEmpty());
    // Ending at 16:00 instead of 15:00 shares the hour from 15:00 with the existing shift, so it
    // is found.
    EXPECT_EQ(ShiftService::findOverlaps({late}, QStringLiteral("amy"), rotaRulesAt(4, 8),
                                         rotaRulesAt(4, 16), std::nullopt)
                  .size(),
              1);
    // Zero has a sentence of its own, and one driver takes the singular.
    EXPECT_EQ(Rota::republishMessage(0), QStringLiteral("No shift changes to send."));
    EXPECT_EQ(Rota::republishMessage(1), QStringLiteral("1 driver notified of the rota update."));
    EXPECT_EQ(Rota::republishMessage(5), QStringLiteral("5 drivers notified of the rota update."));
}

TEST(OfficeRotaPresentation, ChipAccentsAndActionsFollowStatusKindAndJobType)
{
    const QList<ShiftNotePreset> presets
        = {rotaRulesPreset("Early run", 1, 0xFF2563EB), rotaRulesPreset("Plain", 2, std::nullopt)};
    const Shift timed = rotaRulesShift("s-1", "amy", rotaRulesAt(4, 8), rotaRulesAt(4, 16));
    Shift early = timed;
    // Here the match with a job type ignores case and outer spaces, so "  early RUN " gets the
    // colour of "Early run". The editor's own selection is stricter and treats a different case as
    // custom text.
    early.notes = QStringLiteral("  early RUN ");
    Shift plain = timed;
    plain.notes = QStringLiteral("Plain");
    Shift unknown = timed;
    unknown.notes = QStringLiteral("Other");
    // The copy keeps its notes and so still matches a coloured job type, which shows that the
    // cancelled accent wins over the job type's.
    Shift cancelledEarly = early.copyWith({.status = ShiftStatus::cancelled});
    const Shift standby = rotaRulesStandby("s-2", "amy", 4, StandbyPeriod::morning);
    // The confirmation time is the only difference from the plain standby, so any change in its
    // actions comes from that.
    const Shift confirmed = standby.copyWith({.standbyConfirmedAt = rotaRulesAt(3, 9)});
    using Actions = Rota::ChipActions;
    // The flags of Actions are positional, so their order here must follow the struct. Confirming
    // a standby turns the third flag off and the fourth on. A cancelled shift has only the last
    // one, and a timed shift has neither the third nor the fourth.
    const struct
    {
        const char *name;
        Shift shift;
        quint32 accent;
        Actions actions;
    } cases[] = {
        {"job type colour", early, 0xFF2563EB, Actions{true, true, false, false, true, false}},
        {"job type without colour", plain, Rota::kDefaultAccent,
         Actions{true, true, false, false, true, false}},
        {"no job type", unknown, Rota::kDefaultAccent,
         Actions{true, true, false, false, true, false}},
        {"cancelled", cancelledEarly, Rota::kCancelledAccent,
         Actions{false, false, false, false, false, true}},
        {"standby", standby, Rota::kStandbyAccent, Actions{true, true, true, false, true, false}},
        {"confirmed standby", confirmed, Rota::kStandbyAccent,
         Actions{true, true, false, true, true, false}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Rota::accent(row.shift, presets), row.accent);
        EXPECT_EQ(Rota::chipActions(row.shift), row.actions);
    }
}

TEST(OfficeRotaPresentation, ADropIsTakenOnlyWhenItChangesTheDriverOrTheDay)
{
    // The shift runs from 22:00 on Tuesday to 06:00 on Wednesday, so it touches both days while
    // starting on one.
    const Shift shift = rotaRulesShift("s-1", "amy", rotaRulesAt(4, 22), rotaRulesAt(5, 6));
    const AppUser amy = rotaRulesDriver("amy", "Amy Adams");
    const AppUser ben = rotaRulesDriver("ben", "Ben Brown");
    const CompanyClock &clock = rotaRulesClock();
    // A day is passed as the instant of its midnight in company time.
    const DateTime tuesday = clock.combineLocal(QDate(2025, 3, 4), 0, 0).instant();
    const DateTime wednesday = clock.combineLocal(QDate(2025, 3, 5), 0, 0).instant();
    // The same driver on the day the shift already starts would change nothing, so the drop is
    // refused.
    EXPECT_FALSE(Rota::acceptsDrop(clock, amy, shift, tuesday));
    // Wednesday counts as another day although the shift runs into it, since the start decides
    // where it belongs.
    EXPECT_TRUE(Rota::acceptsDrop(clock, amy, shift, wednesday));
    EXPECT_TRUE(Rota::acceptsDrop(clock, ben, shift, tuesday));
    // A cancelled shift is refused even though the driver would change.
    EXPECT_FALSE(
        Rota::acceptsDrop(clock, ben, shift.copyWith({.status = ShiftStatus::cancelled}), tuesday));
    // A night shift is listed only on the day it starts.
    EXPECT_EQ(Rota::cellShifts({shift}, QStringLiteral("amy"), tuesday, clock).size(), 1);
    EXPECT_TRUE(Rota::cellShifts({shift}, QStringLiteral("amy"), wednesday, clock).isEmpty());
    EXPECT_TRUE(Rota::cellShifts({shift}, QStringLiteral("ben"), tuesday, clock).isEmpty());
}

TEST(OfficeRotaPresentation, DayColumnsShareTheWidthButKeep124Pixels)
{
    // 148 pixels are set aside before the rest is split over seven days. For 1600 that leaves
    // 1452, and a seventh, rounded down, is 207. At 1016 each day gets exactly 124. At 800 a
    // seventh would be 93, so the minimum applies and the columns need more than the available
    // width.
    const struct
    {
        int available;
        int column;
    } cases[] = {{1600, 207}, {148 + 7 * 124, 124}, {800, 124}, {0, 124}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.available);
        EXPECT_EQ(Rota::dayColumnWidth(row.available), row.column);
    }
}

TEST(OfficeRotaPresentation, WeeksStartOnMondayMidnightAcrossClockChanges)
{
    // London's clocks go forward on Sunday 30 March 2025 and back on Sunday 26 October.
    const CompanyClock &clock = rotaRulesClock();
    const CompanyDateTime spring = clock.combineLocal(QDate(2025, 3, 24), 0, 0);
    // The week moves by calendar days. Adding 168 hours to this midnight would give 01:00 on 31
    // March, because the week loses an hour.
    const CompanyDateTime after = Rota::shiftedWeek(clock, spring, 1);
    EXPECT_EQ(after.toIso8601String(), QStringLiteral("2025-03-31T00:00:00.000+01:00"));
    // Going back must return to the midnight it came from, with the winter offset restored.
    EXPECT_EQ(Rota::shiftedWeek(clock, after, -1).toIso8601String(),
              QStringLiteral("2025-03-24T00:00:00.000+00:00"));
    const CompanyDateTime autumn = clock.combineLocal(QDate(2025, 10, 20), 0, 0);
    // This week is an hour longer, so 168 hours from its start would end at 23:00 on Sunday the
    // 26th, in the wrong week.
    EXPECT_EQ(Rota::shiftedWeek(clock, autumn, 1).toIso8601String(),
              QStringLiteral("2025-10-27T00:00:00.000+00:00"));
    const QList<CompanyDateTime> days = Rota::weekDays(clock, spring);
    ASSERT_EQ(days.size(), 7);
    // The last day still has the winter offset, since the clocks go forward at 01:00, after that
    // day's midnight.
    EXPECT_EQ(days.last().toIso8601String(), QStringLiteral("2025-03-30T00:00:00.000+00:00"));
}

TEST(OfficeRotaPresentation, DaysAreCompanyDatesWhateverTheDevicesZone)
{
    // A device in Auckland is half a day ahead of the London office: midday device time on a
    // London Monday is still Sunday in London.
    platform::Clock::setDeviceTimeZone(QTimeZone("Pacific/Auckland"));
    const CompanyClock &clock = rotaRulesClock();
    const QList<CompanyDateTime> days
        = Rota::weekDays(clock, clock.combineLocal(QDate(2025, 3, 3), 0, 0));
    // dayDate must give the company's date. In Auckland, London's midnight on the 3rd is already
    // 13:00 on the same day, so the late shift below is the stronger test.
    QList<QDate> dates;
    for (const CompanyDateTime &day : days)
        dates.append(Rota::dayDate(clock, day));
    EXPECT_EQ(dates.first(), QDate(2025, 3, 3));
    EXPECT_EQ(dates.last(), QDate(2025, 3, 9));
    // 23:00 on Monday in London is midday on Tuesday in Auckland. Grouping by device date would
    // put the shift under Tuesday, which the last two checks rule out.
    const Shift late = rotaRulesShift("s-1", "amy", rotaRulesAt(3, 23), rotaRulesAt(4, 7));
    EXPECT_EQ(Rota::cellShifts({late}, QStringLiteral("amy"), days.first(), clock).size(), 1);
    EXPECT_TRUE(Rota::cellShifts({late}, QStringLiteral("amy"), days.at(1), clock).isEmpty());
    // The device zone is shared by the whole process, so it is put back before other tests run.
    // The checks above use EXPECT, which carries on after a failure and still reaches this line.
    platform::Clock::reset();
}

} // namespace office_rota_rules_test
