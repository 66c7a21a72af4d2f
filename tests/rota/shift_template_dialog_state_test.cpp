/*
 * Checks the rules behind two shift template forms: an editor that builds a ShiftTemplate, and an
 * assign form that builds a request of template, drivers and dates. No widget is created; each
 * test fills plain field structs, passes them to the Rules functions and compares what comes back.
 * Both forms follow the same path, from initial fields, through edits that return a new field
 * value, to a submit that yields a result or nothing. The builders below return fresh values, so
 * the tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "rota/shift_template_dialog_state.h"

namespace Rules = ShiftTemplateDialogRules;

namespace {

// The id is derived from the name so that tests can predict it: "Trunk" gives preset-Trunk, the
// key looked up in calendarColors.
ShiftNotePreset templateRulesPreset(const char *name, int order = 0)
{
    ShiftNotePreset preset;
    preset.id = QStringLiteral("preset-") + QString::fromLatin1(name);
    preset.name = QString::fromLatin1(name);
    preset.displayOrder = order;
    return preset;
}

// The start and end minutes are not set here, and the editor test relies on an unset start minute
// reading as zero when it expects 06:00.
ShiftTemplate templateRulesTemplate(const char *id, const char *name,
                                    std::optional<QString> notes = std::nullopt)
{
    ShiftTemplate t;
    t.id = QString::fromLatin1(id);
    t.name = QString::fromLatin1(name);
    t.startHour = 6;
    t.endHour = 14;
    t.notes = std::move(notes);
    return t;
}

AppUser templateRulesDriver(const char *id, const char *name)
{
    AppUser user;
    user.id = QString::fromLatin1(id);
    user.displayName = QString::fromLatin1(name);
    return user;
}

} // namespace

// With no template to edit, the depot falls back to the first one in the list, and to none when
// the list is empty.
TEST(ShiftTemplateEditorRules, ANewTemplateOpensAtEightToFourWithAHalfHourBreakAtTheFirstDepot)
{
    Depot first;
    first.id = QStringLiteral("depot-1");
    Depot second;
    second.id = QStringLiteral("depot-2");
    const Rules::EditorFields fields
        = Rules::initialEditorFields({first, second}, std::nullopt, {templateRulesPreset("Trunk")});
    EXPECT_EQ(fields.depotId, QStringLiteral("depot-1"));
    EXPECT_EQ(fields.start, QTime(8, 0));
    EXPECT_EQ(fields.end, QTime(16, 0));
    EXPECT_EQ(fields.breakText, QStringLiteral("30"));
    EXPECT_TRUE(fields.name.isEmpty());
    // Job type, vehicle and window open unset, so a save without touching them adds none of the
    // three.
    EXPECT_FALSE(fields.jobTypeSelection);
    EXPECT_FALSE(fields.vehicleId);
    EXPECT_FALSE(fields.nonWorkingStart);
    // Colours are keyed by the id of the preset, not by its name.
    EXPECT_TRUE(fields.calendarColors.contains(QStringLiteral("preset-Trunk")));
    EXPECT_FALSE(Rules::initialEditorFields({}, std::nullopt, {}).depotId);
}

TEST(ShiftTemplateEditorRules, AnExistingTemplateOpensWithItsValuesAndOnlyAWholeWindow)
{
    // The note is padded with spaces and must still select Trunk, so it is trimmed before it is
    // compared with the preset names.
    ShiftTemplate t = templateRulesTemplate("t1", "Early", QStringLiteral("  Trunk  "));
    // Only the start half of the window is stored, so the editor must show neither half.
    t.nonWorkingStartHour = 10;
    t.nonWorkingStartMinute = 0;
    t.breakMinutes = 45;
    t.vehicleAssignmentMode = VehicleAssignmentMode::fixed;
    // Two ids are stored but the editor holds a single vehicle, so the first one is taken.
    t.assignedVehicleIds = {QStringLiteral("v1"), QStringLiteral("v2")};
    const Rules::EditorFields fields
        = Rules::initialEditorFields({}, t, {templateRulesPreset("Trunk")});
    EXPECT_EQ(fields.name, QStringLiteral("Early"));
    EXPECT_EQ(fields.start, QTime(6, 0));
    EXPECT_EQ(fields.breakText, QStringLiteral("45"));
    EXPECT_EQ(fields.vehicleId, QStringLiteral("v1"));
    EXPECT_FALSE(fields.nonWorkingStart);
    EXPECT_FALSE(fields.nonWorkingEnd);
    EXPECT_EQ(fields.jobTypeSelection, QStringLiteral("Trunk"));
    // A note that matches no preset selects __custom__, a marker value rather than a job type.
    t.notes = QStringLiteral("Harbour run");
    EXPECT_EQ(Rules::initialEditorFields({}, t, {templateRulesPreset("Trunk")}).jobTypeSelection,
              QStringLiteral("__custom__"));
}

// Each table row has a valid name, so an error there can only come from the times, the window or
// the break.
TEST(ShiftTemplateEditorRules, SaveChecksTheNameBreakTimesAndWindow)
{
    struct Case
    {
        const char *name;
        QTime start;
        QTime end;
        // Either end of the non-working window may be missing on its own, which is an error of its
        // own kind.
        std::optional<QTime> from;
        std::optional<QTime> to;
        const char *breakText;
        // Holds the message about shift times or window, while breakError is kept apart for the
        // break field. Both empty means that the row must save.
        std::optional<QString> error;
        std::optional<QString> breakError;
    };
    const QString endBeforeStart = QStringLiteral("End time must be after the start time.");
    // One message covers a window that starts too early, has no length or runs backwards.
    const QString outside
        = QStringLiteral("Non-working time must sit inside the shift start and finish.");
    // The shift order takes precedence: the row with a window after midnight reports the end time,
    // not the window. An end of 00:00 means the start of the same day, so 23:59 to 00:00 is
    // refused. The window may touch both ends of the shift, so 08:00 to 16:00 fits a shift of
    // those hours, while 07:59 is one minute too early.
    const Case cases[] = {
        // A template lies within one day: a night is refused, its window or not.
        {"22:00 to 06:00", QTime(22, 0), QTime(6, 0), {}, {}, "30", endBeforeStart, {}},
        {"22:00 to 06:00 with a window after midnight",
         QTime(22, 0),
         QTime(6, 0),
         QTime(2, 0),
         QTime(2, 30),
         "30",
         endBeforeStart,
         {}},
        {"a minute before midnight to midnight",
         QTime(23, 59),
         QTime(0, 0),
         {},
         {},
         "0",
         endBeforeStart,
         {}},
        {"09:00 to 09:00", QTime(9, 0), QTime(9, 0), {}, {}, "30", endBeforeStart, {}},
        {"a window of the whole shift",
         QTime(8, 0),
         QTime(16, 0),
         QTime(8, 0),
         QTime(16, 0),
         "30",
         {},
         {}},
        {"a window from 07:59",
         QTime(8, 0),
         QTime(16, 0),
         QTime(7, 59),
         QTime(12, 0),
         "30",
         outside,
         {}},
        {"a window of 12:00 to 12:00",
         QTime(8, 0),
         QTime(16, 0),
         QTime(12, 0),
         QTime(12, 0),
         "30",
         outside,
         {}},
        {"a window of 13:00 to 11:00",
         QTime(8, 0),
         QTime(16, 0),
         QTime(13, 0),
         QTime(11, 0),
         "30",
         outside,
         {}},
        {"only the window's finish",
         QTime(8, 0),
         QTime(16, 0),
         {},
         QTime(12, 0),
         "30",
         QStringLiteral("Set both non-working start and finish, or clear them."),
         {}},
        {"an empty break",
         QTime(8, 0),
         QTime(16, 0),
         {},
         {},
         " ",
         {},
         QStringLiteral("Enter a whole number")},
        {"a negative break",
         QTime(8, 0),
         QTime(16, 0),
         {},
         {},
         "-5",
         {},
         QStringLiteral("Cannot be negative")},
    };
    for (const Case &c : cases) {
        // Names the row in a failure message, since all rows share the same assertions.
        SCOPED_TRACE(c.name);
        Rules::EditorFields fields;
        fields.name = QStringLiteral(" Early ");
        fields.start = c.start;
        fields.end = c.end;
        fields.nonWorkingStart = c.from;
        fields.nonWorkingEnd = c.to;
        fields.breakText = QString::fromLatin1(c.breakText);
        const Rules::EditorOutcome outcome = Rules::submitEditor(fields, std::nullopt, {});
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(outcome.breakError, c.breakError);
        // A template comes back exactly when both errors are absent, so no half valid result
        // accompanies an error.
        EXPECT_EQ(outcome.shiftTemplate.has_value(), !c.error && !c.breakError);
    }
    // The name is left unset. Only nameError is compared, so what the other unset fields lead to
    // does not matter.
    Rules::EditorFields unnamed;
    EXPECT_EQ(Rules::submitEditor(unnamed, std::nullopt, {}).nameError,
              QStringLiteral("Enter a name"));
}

TEST(ShiftTemplateEditorRules, SaveBuildsTheTemplateFromTheFields)
{
    Depot depot;
    depot.id = QStringLiteral("depot-1");
    depot.name = QStringLiteral("Northam");
    ShiftTemplate original = templateRulesTemplate("t1", "Old");
    original.companyId = QStringLiteral("company-1");
    // Saving must keep an inactive template inactive. Like the id and the company, the flag comes
    // from the original and not from the fields.
    original.active = false;
    Rules::EditorFields fields;
    fields.name = QStringLiteral(" Late ");
    // The fields carry only the depot id; the name snapshot is looked up in the depot list handed
    // to submitEditor.
    fields.depotId = depot.id;
    fields.start = QTime(14, 0);
    fields.end = QTime(22, 0);
    fields.nonWorkingStart = QTime(18, 0);
    fields.nonWorkingEnd = QTime(18, 30);
    fields.breakText = QStringLiteral(" 20 ");
    // With this selection the notes come from customNote, trimmed at both ends.
    fields.jobTypeSelection = QStringLiteral("__custom__");
    fields.customNote = QStringLiteral("  Harbour run ");
    // A single chosen vehicle is saved as the fixed mode with a list of one id.
    fields.vehicleId = QStringLiteral("v9");
    const std::optional<ShiftTemplate> built
        = Rules::submitEditor(fields, original, {depot}).shiftTemplate;
    // Stops the test when nothing was built, because the lines below dereference the optional.
    ASSERT_TRUE(built);
    EXPECT_EQ(built->id, QStringLiteral("t1"));
    EXPECT_EQ(built->companyId, QStringLiteral("company-1"));
    EXPECT_FALSE(built->active);
    EXPECT_EQ(built->name, QStringLiteral("Late"));
    EXPECT_EQ(built->depotNameSnapshot, QStringLiteral("Northam"));
    EXPECT_EQ(built->breakMinutes, 20);
    EXPECT_EQ(built->formatNonWorkingRange(), QStringLiteral("18:00–18:30"));
    EXPECT_EQ(built->notes, QStringLiteral("Harbour run"));
    EXPECT_EQ(built->vehicleAssignmentMode, VehicleAssignmentMode::fixed);
    EXPECT_EQ(built->assignedVehicleIds, QStringList{QStringLiteral("v9")});
    // Choosing no job type leaves the template without notes, although a custom note had been
    // typed before.
    fields = Rules::withEditorJobType(fields, std::nullopt);
    EXPECT_FALSE(Rules::submitEditor(fields, original, {depot}).shiftTemplate->notes);
}

// Notes map to the job type in three ways: a preset name selects that preset, no notes select
// nothing, and other text becomes a custom note.
TEST(ShiftTemplateAssignRules, TheJobTypeFollowsTheChosenTemplatesNotes)
{
    const QList<ShiftNotePreset> presets{templateRulesPreset("Trunk")};
    const QList<ShiftTemplate> templates{
        templateRulesTemplate("a", "Early", QStringLiteral("Trunk")),
        templateRulesTemplate("b", "Plain"),
        templateRulesTemplate("c", "Odd", QStringLiteral("Retired job"))};
    Rules::AssignInputs inputs;
    inputs.templates = templates;
    inputs.jobTypes = presets;
    // No template is named in the inputs, so the first in the list is preselected and its notes
    // set the job type at once.
    Rules::AssignFields fields = Rules::initialAssignFields(inputs);
    EXPECT_EQ(fields.templateId, QStringLiteral("a"));
    EXPECT_EQ(fields.jobTypeSelection, QStringLiteral("Trunk"));
    // Template b has no notes, so the Trunk left over from template a must be removed and not
    // kept.
    fields = Rules::withTemplateJobType(fields, Rules::templateFor(templates, QStringLiteral("b")),
                                        presets);
    EXPECT_FALSE(fields.jobTypeSelection);
    // No preset has this name, so the text is kept in customNote instead of being lost.
    fields = Rules::withTemplateJobType(fields, Rules::templateFor(templates, QStringLiteral("c")),
                                        presets);
    EXPECT_EQ(fields.jobTypeSelection, QStringLiteral("__custom__"));
    EXPECT_EQ(fields.customNote, QStringLiteral("Retired job"));
    // No id and an unknown id are treated alike: the lookup finds nothing, and a stale id is not a
    // failure.
    EXPECT_FALSE(Rules::templateFor(templates, std::nullopt));
    EXPECT_FALSE(Rules::templateFor(templates, QStringLiteral("gone")));
}

TEST(ShiftTemplateAssignRules, DayChoicesAreTheWeekThenLaterDatesThenTodayAlone)
{
    Rules::AssignInputs inputs;
    inputs.clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    const QDate monday(2025, 3, 3);
    for (int i = 0; i < 7; ++i)
        inputs.weekDays.append(monday.addDays(i));
    Rules::AssignFields fields;
    // 4 March is already in the week and must not appear twice. The other two lie beyond it and
    // follow in date order, 20 March before 2 April.
    fields.dates = {monday.addDays(1), QDate(2025, 4, 2), QDate(2025, 3, 20)};
    QList<QDate> expected = inputs.weekDays;
    expected += {QDate(2025, 3, 20), QDate(2025, 4, 2)};
    EXPECT_EQ(Rules::dayChoices(inputs, fields), expected);
    inputs.weekDays.clear();
    fields.dates.clear();
    // With no week and no ticked date there would be nothing to choose, so today by the company's
    // clock is offered alone.
    EXPECT_EQ(Rules::dayChoices(inputs, fields), QList<QDate>{inputs.clock.nowLocal().date()});
    // Zero gives an instruction instead of a count, and one takes the singular.
    EXPECT_EQ(Rules::daysSelectedText(0), QStringLiteral("Select every day this job should run."));
    EXPECT_EQ(Rules::daysSelectedText(1), QStringLiteral("1 day selected"));
    EXPECT_EQ(Rules::daysSelectedText(3), QStringLiteral("3 days selected"));
}

TEST(ShiftTemplateAssignRules, SelectAllTicksOnlyTheDriversTheSearchShows)
{
    const QList<AppUser> drivers{templateRulesDriver("1", "Amy Adams"),
                                 templateRulesDriver("2", "Ben Brook"),
                                 templateRulesDriver("3", "Cara ADAMSON")};
    Rules::AssignFields fields;
    // Driver 2 does not match the search but is already ticked, so selecting the visible drivers
    // must add to the set and not replace it.
    fields.driverIds = {QStringLiteral("2")};
    // Trimmed and compared without regard to case, this matches part of both "Amy Adams" and "Cara
    // ADAMSON".
    fields.search = QStringLiteral("  adam ");
    EXPECT_EQ(Rules::filteredDrivers(drivers, fields.search).size(), 2);
    fields = Rules::withVisibleDriversSelected(fields, drivers);
    EXPECT_EQ(fields.driverIds, (QSet<QString>{"1", "2", "3"}));
    // An empty search hides nobody.
    EXPECT_EQ(Rules::filteredDrivers(drivers, QString()).size(), 3);
}

TEST(ShiftTemplateAssignRules, AssignNeedsATemplateADriverAndADayAndHandsBackTheRun)
{
    Rules::AssignInputs inputs;
    ShiftTemplate early = templateRulesTemplate("a", "Early", QStringLiteral("Trunk"));
    early.depotNameSnapshot = QStringLiteral("Northam");
    early.breakMinutes = 30;
    // All four parts are set, because a window with one part missing has no text to show in the
    // details.
    early.nonWorkingStartHour = 12;
    early.nonWorkingStartMinute = 0;
    early.nonWorkingEndHour = 12;
    early.nonWorkingEndMinute = 30;
    inputs.templates = {early};
    inputs.drivers = {templateRulesDriver("1", "Amy"), templateRulesDriver("2", "Ben")};
    // This date becomes the first ticked day. With the template preselected too, only a driver is
    // lacking, which is why canAssign is still false below.
    inputs.initialDate = QDate(2025, 3, 4);
    Rules::AssignFields fields = Rules::initialAssignFields(inputs);
    EXPECT_EQ(Rules::templateDetails(early),
              QStringLiteral("Northam · 30 min break · non working 12:00–12:30"));
    EXPECT_FALSE(Rules::canAssign(inputs, fields));
    // The id "gone" belongs to no driver in the inputs; it is dropped on submit, so two drivers
    // come back and not three.
    fields.driverIds = {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("gone")};
    EXPECT_TRUE(Rules::canAssign(inputs, fields));
    fields.dates.insert(QDate(2025, 3, 3));
    // Clearing the job type removes the notes from the template in the request, although the
    // listed template says Trunk.
    fields.jobTypeSelection.reset();
    const std::optional<ShiftTemplateAssignRequest> request = Rules::submitAssign(inputs, fields);
    ASSERT_TRUE(request);
    // The dates come out sorted, with 3 March first although it was ticked last.
    EXPECT_EQ(request->dates, (QList<QDate>{QDate(2025, 3, 3), QDate(2025, 3, 4)}));
    ASSERT_EQ(request->drivers.size(), 2);
    EXPECT_EQ(request->drivers.first().id, QStringLiteral("1"));
    EXPECT_FALSE(request->shiftTemplate.notes);
    // The remaining checks remove one part at a time: first the days, then the template once a day
    // is back.
    fields.dates.clear();
    EXPECT_FALSE(Rules::canAssign(inputs, fields));
    fields.dates.insert(QDate(2025, 3, 3));
    fields.templateId.reset();
    EXPECT_FALSE(Rules::canAssign(inputs, fields));
}
