/*
 * Pins the wording and form rules behind the office's driver jobs: query values to kinds, job
 * lines, zone labels, and the step from a filled form to checks and an allocation. Small builders
 * make records with few fields set, and the tests pass them to free functions in P and compare the
 * strings or optionals that come back. The form tests change one form step by step, so values set
 * earlier still count later. The due-time test also sets the device time zone on the shared Clock
 * and has to put it back.
 */
#include "pages/office/office_driver_jobs_presentation.h"

#include <QTime>
#include <QTimeZone>
#include <gtest/gtest.h>

#include "platform/time/clock.h"

namespace office_driver_jobs_presentation_test {

using platform::DateTime;
namespace P = OfficeDriverJobsPresentation;

TEST(OfficeDriverJobsPresentation, TheKindQueryNamesTwoKindsAndAnythingElseIsAll)
{
    EXPECT_EQ(P::kindFromQuery(QStringLiteral("cleaning")), DriverVehicleJobKind::cleaning);
    EXPECT_EQ(P::kindFromQuery(QStringLiteral("run_out")), DriverVehicleJobKind::runOut);
    // The match is exact and case-sensitive, so "Run_Out" is no kind, just like the unknown
    // "sweep". An absent query value and one holding a null string give the same result.
    for (const std::optional<QString> &other :
         {std::optional<QString>(), std::optional<QString>(QString()),
          std::optional<QString>(QStringLiteral("Run_Out")),
          std::optional<QString>(QStringLiteral("sweep"))}) {
        EXPECT_EQ(P::kindFromQuery(other), std::nullopt);
    }
    // The way back gives no query value at all for "all jobs", not an empty string, so the two
    // directions mirror each other.
    EXPECT_EQ(P::kindQuery(std::nullopt), std::nullopt);
    EXPECT_EQ(P::kindQuery(DriverVehicleJobKind::runOut), QStringLiteral("run_out"));
    EXPECT_EQ(P::headline(std::nullopt), QStringLiteral("Driver jobs"));
    EXPECT_EQ(P::headline(DriverVehicleJobKind::runOut), QStringLiteral("Run outs"));
    EXPECT_EQ(P::emptyTitle(DriverVehicleJobStatus::cancelled),
              QStringLiteral("No cancelled jobs"));
}

// The blanks around the name are deliberate: the expected lines below read "Amira Khan", so they
// also prove trimming. Mileages and due time stay unset for the tests to fill in.
DriverVehicleJob jobsPresentationJob(DriverVehicleJobKind kind)
{
    DriverVehicleJob job;
    job.id = QStringLiteral("job");
    job.kind = kind;
    job.driverDisplayName = QStringLiteral(" Amira Khan ");
    job.vehicleRegistration = QStringLiteral("AB12 CDE");
    return job;
}

TEST(OfficeDriverJobsPresentation, AJobsLineNamesDriverKindMileagesAndTheUtcDueDate)
{
    DriverVehicleJob cleaning = jobsPresentationJob(DriverVehicleJobKind::cleaning);
    // Both mileages are set, yet the expected line ends at "Cleaning": mileages belong to run
    // outs.
    cleaning.startMileage = 100;
    cleaning.endMileage = 120;
    DriverVehicleJob endOnly = jobsPresentationJob(DriverVehicleJobKind::runOut);
    endOnly.endMileage = 12345.5;
    DriverVehicleJob both = jobsPresentationJob(DriverVehicleJobKind::runOut);
    // Mileages print with at least one decimal and keep the ones they have: 12345 becomes
    // "12345.0" and 12400.25 stays as it is.
    both.startMileage = 12345;
    both.endMileage = 12400.25;
    // 00:30 on 2 June an hour ahead of UTC is 23:30 UTC on 1 June.
    DriverVehicleJob due = jobsPresentationJob(DriverVehicleJobKind::cleaning);
    // The job line prints the UTC date, hence 2025-06-01, whereas dueText further down prints on
    // the device clock.
    due.dueAt = DateTime::utc(2025, 6, 1, 23, 30);
    DriverVehicleJob unnamed = jobsPresentationJob(DriverVehicleJobKind::runOut);
    unnamed.driverDisplayName.reset();

    const std::pair<DriverVehicleJob, const char *> cases[] = {
        {cleaning, "Amira Khan \u00b7 Cleaning"},
        {endOnly, "Amira Khan \u00b7 Run out \u00b7 End 12345.5 mi"},
        {both, "Amira Khan \u00b7 Run out \u00b7 Start 12345.0 mi \u00b7 End 12400.25 mi"},
        {due, "Amira Khan \u00b7 Cleaning \u00b7 Due 2025-06-01"},
        {unnamed, "Driver \u00b7 Run out"},
    };
    for (const auto &[job, expected] : cases) {
        SCOPED_TRACE(expected);
        // The middle dot takes two bytes in the UTF-8 literal, so fromLatin1 would turn it into
        // two characters and the comparison would fail.
        EXPECT_EQ(P::jobLine(job), QString::fromUtf8(expected));
    }
    // The detail line puts the status where the job line puts the mileages; this job still has
    // both, and neither appears.
    both.status = DriverVehicleJobStatus::completed;
    EXPECT_EQ(P::detailLine(both), QStringLiteral("Amira Khan \u00b7 Run out \u00b7 Completed"));
}

TEST(OfficeDriverJobsPresentation, ReadingsWithoutAMileageAreNotRecordedYet)
{
    // The mileage decides whether anything is shown: without it, even full fuel and AdBlue
    // readings are left out.
    EXPECT_EQ(P::readingsText(std::nullopt, FuelLevelReading::full, AdBlueLevelReading::full),
              QStringLiteral("Not recorded yet"));
    EXPECT_TRUE(P::readingsText(250, std::nullopt, std::nullopt) == QStringLiteral("250.0 mi"));
    // Comparing just the start leaves the wording of the fuel level itself open.
    EXPECT_TRUE(P::readingsText(250, FuelLevelReading::full, std::nullopt)
                    .startsWith(QStringLiteral("250.0 mi \u00b7 Fuel ")));
}

ShiftNotePreset jobsPresentationPreset(const QString &name)
{
    ShiftNotePreset preset;
    preset.id = name.toLower();
    preset.name = name;
    return preset;
}

TEST(OfficeDriverJobsPresentation, NamedJobsWithoutAGeofenceSaySo)
{
    // A preset has a geofence when it names a zone or carries a complete circle of latitude,
    // longitude and radius. A point without a radius does not count.
    ShiftNotePreset zoned = jobsPresentationPreset(QStringLiteral("Northgate"));
    zoned.clockOutZoneId = QStringLiteral("zone-1");
    ShiftNotePreset circle = jobsPresentationPreset(QStringLiteral("Fenwick"));
    circle.clockOutLatitude = 54.9;
    circle.clockOutLongitude = -1.6;
    circle.clockOutRadiusMetres = 200;
    ShiftNotePreset pointOnly = jobsPresentationPreset(QStringLiteral("Quayside"));
    pointOnly.clockOutLatitude = 54.9;
    pointOnly.clockOutLongitude = -1.6;
    ShiftNotePreset emptyZone = jobsPresentationPreset(QStringLiteral("Metro"));
    // The optional holds a value here, but an empty one, so testing has_value alone would wrongly
    // take this preset as zoned.
    emptyZone.clockOutZoneId = QString();
    const std::pair<ShiftNotePreset, const char *> cases[] = {
        {zoned, "Northgate"},
        {circle, "Fenwick"},
        {pointOnly, "Quayside (no clock-out zone)"},
        {emptyZone, "Metro (no clock-out zone)"},
    };
    for (const auto &[preset, expected] : cases) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(P::namedJobLabel(preset), QString::fromUtf8(expected));
    }
}

JobClockOutZone jobsPresentationZone(const QString &id, const QString &name,
                                     DepotGeofenceType type = DepotGeofenceType::radius)
{
    JobClockOutZone zone;
    zone.id = id;
    zone.name = name;
    zone.geofenceType = type;
    return zone;
}

TEST(OfficeDriverJobsPresentation, DrawnZonesFollowTheLoadedOnesUnlessAlreadyListed)
{
    const QList<JobClockOutZone> loaded
        = {jobsPresentationZone("a", "Alpha"), jobsPresentationZone("b", "Beta")};
    // "b" is in both lists with another name and shape. The loaded entry wins, so the label stays
    // "Beta · Circle", and just "c" is added after it.
    const QList<JobClockOutZone> drawn
        = {jobsPresentationZone("b", "Beta drawn", DepotGeofenceType::polygon),
           jobsPresentationZone("c", "Gamma", DepotGeofenceType::polygon)};
    const QList<JobClockOutZone> listed = P::listedZones(loaded, drawn);
    QStringList labels;
    for (const JobClockOutZone &zone : listed)
        labels.append(P::zoneLabel(zone));
    EXPECT_EQ(
        labels,
        (QStringList{"Alpha \u00b7 Circle", "Beta \u00b7 Circle", "Gamma \u00b7 Custom shape"}));
    EXPECT_EQ(P::listedZones({}, drawn).size(), 2);
}

TEST(OfficeDriverJobsPresentation, TheFormSendsRunOutValuesOnlyForARunOut)
{
    OfficeDriverJobAllocateForm form;
    form.driverId = QStringLiteral("driver");
    form.vehicleId = QStringLiteral("vehicle");
    form.notes = QStringLiteral("  as typed ");
    form.chosenKind = DriverVehicleJobKind::runOut;
    form.namedJobId = QStringLiteral("northgate");
    form.zoneId = QStringLiteral("zone");
    form.extensionText = QStringLiteral(" 45 ");

    // The second argument tells whether there are named jobs to pick from; with 0, as in the last
    // line of this test, the form's job id is dropped.
    const DriverVehicleJobAllocation runOut = P::allocationFor(form, 2);
    EXPECT_EQ(runOut.kind, DriverVehicleJobKind::runOut);
    // Notes pass through untouched, blanks included, while the extension text " 45 " is trimmed
    // and read as 45.
    EXPECT_EQ(runOut.notes, QStringLiteral("  as typed "));
    EXPECT_EQ(runOut.jobTypeId, QStringLiteral("northgate"));
    EXPECT_EQ(runOut.clockOutExtendMinutes, 45);
    EXPECT_EQ(runOut.clockOutZoneId, QStringLiteral("zone"));
    EXPECT_TRUE(P::needsClockOut(runOut));

    // The run-out fields stay filled in on purpose: a user may switch kind after typing, and
    // allocationFor must then leave out the job, the minutes and the zone.
    form.chosenKind = DriverVehicleJobKind::cleaning;
    const DriverVehicleJobAllocation cleaning = P::allocationFor(form, 2);
    EXPECT_EQ(cleaning.kind, DriverVehicleJobKind::cleaning);
    EXPECT_EQ(cleaning.jobTypeId, std::nullopt);
    EXPECT_EQ(cleaning.clockOutExtendMinutes, std::nullopt);
    EXPECT_EQ(cleaning.clockOutZoneId, std::nullopt);
    EXPECT_FALSE(P::needsClockOut(cleaning));

    // Clock-out is needed when there are extension minutes or a zone. A blank extension and no
    // zone give false, and the zone alone then turns it true.
    form.chosenKind = DriverVehicleJobKind::runOut;
    form.extensionText = QStringLiteral("  ");
    form.zoneId.reset();
    EXPECT_FALSE(P::needsClockOut(P::allocationFor(form, 2)));
    form.zoneId = QStringLiteral("zone");
    const DriverVehicleJobAllocation zoneOnly = P::allocationFor(form, 2);
    EXPECT_TRUE(P::needsClockOut(zoneOnly));
    EXPECT_EQ(zoneOnly.clockOutExtendMinutes, std::nullopt);

    // The kind chosen on the form comes first, then the kind from the route, and cleaning when
    // neither is set.
    form.chosenKind.reset();
    form.routeKind.reset();
    EXPECT_EQ(P::formKind(form), DriverVehicleJobKind::cleaning);
    form.routeKind = DriverVehicleJobKind::runOut;
    EXPECT_EQ(P::formKind(form), DriverVehicleJobKind::runOut);
    EXPECT_EQ(P::allocationFor(form, 0).jobTypeId, std::nullopt);
}

TEST(OfficeDriverJobsPresentation, ExtensionMinutesAreAWholeNumberOrNone)
{
    // Zero and negative whole numbers are values, distinct from no value. Blank text and
    // unreadable text both give none, so the result alone cannot tell them apart.
    const std::pair<const char *, std::optional<int>> cases[] = {
        {"180", 180},          {" 0 ", 0},           {"-15", -15},
        {"", std::nullopt},    {"  ", std::nullopt}, {"1.5", std::nullopt},
        {"ten", std::nullopt},
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(P::extensionMinutes(QString::fromLatin1(text)), expected);
    }
}

TEST(OfficeDriverJobsPresentation, ChecksAskForDriverVehicleAndANamedJobWhenThereAreAny)
{
    OfficeDriverJobAllocateForm form;
    form.chosenKind = DriverVehicleJobKind::runOut;
    // The empty form gets its three messages at once, one per field, rather than stopping at the
    // first problem.
    OfficeDriverJobAllocateChecks checks = P::checkForm(form, 1);
    EXPECT_EQ(checks.namedJob, QStringLiteral("Choose which job this run-out is"));
    EXPECT_EQ(checks.driver, QStringLiteral("Choose a driver"));
    EXPECT_EQ(checks.vehicle, QStringLiteral("Choose a vehicle"));
    EXPECT_EQ(P::checkForm(form, 0).namedJob, std::nullopt);
    form.chosenKind = DriverVehicleJobKind::cleaning;
    EXPECT_EQ(P::checkForm(form, 1).namedJob, std::nullopt);
    form.driverId = QStringLiteral("d");
    form.vehicleId = QStringLiteral("v");
    EXPECT_TRUE(P::checkForm(form, 1).passed());
}

TEST(OfficeDriverJobsPresentation, ARunOutRefusesExtensionTextThatIsNotWholeMinutes)
{
    const struct
    {
        const char *text;
        DriverVehicleJobKind kind;
        bool refused;
    } cases[] = {
        {"abc", DriverVehicleJobKind::runOut, true},    {"1.5", DriverVehicleJobKind::runOut, true},
        {" 45 ", DriverVehicleJobKind::runOut, false},  {"", DriverVehicleJobKind::runOut, false},
        {"abc", DriverVehicleJobKind::cleaning, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        OfficeDriverJobAllocateForm form;
        form.chosenKind = c.kind;
        // Driver and vehicle are filled in and no named jobs exist, so passed() depends on the
        // extension text alone.
        form.driverId = QStringLiteral("d");
        form.vehicleId = QStringLiteral("v");
        form.extensionText = QString::fromLatin1(c.text);
        const OfficeDriverJobAllocateChecks checks = P::checkForm(form, 0);
        // The explicit optional is needed because a QString and std::nullopt have no common type
        // in a conditional expression.
        EXPECT_EQ(checks.extension,
                  c.refused
                      ? std::optional<QString>(QStringLiteral("Enter a whole number of minutes"))
                      : std::nullopt);
        EXPECT_EQ(checks.passed(), !c.refused);
    }
}

TEST(OfficeDriverJobsPresentation, DueTimesAreOnTheDeviceClockAndDefaultTo0800)
{
    // Picks are read in this zone: the default 08:00 on 2 June is British Summer Time and so 07:00
    // UTC.
    platform::Clock::setDeviceTimeZone(QTimeZone("Europe/London"));
    const DateTime due = P::dueFromPick(QDate(2025, 6, 2), std::nullopt);
    EXPECT_EQ(due.toUtc(), DateTime::utc(2025, 6, 2, 7, 0));
    EXPECT_EQ(P::dueText(due), QStringLiteral("2025-06-02 08:00"));
    EXPECT_EQ(P::dueText(P::dueFromPick(QDate(2025, 1, 9), QTime(7, 5))),
              QStringLiteral("2025-01-09 07:05"));
    EXPECT_EQ(P::dueText(std::nullopt), QStringLiteral("Optional"));
    // The range runs from 1 January of the previous year to 1 January two years ahead, whatever
    // the day within the year: 2025 gives 2024-01-01 and 2027-01-01.
    EXPECT_EQ(P::firstDueDate(QDate(2025, 6, 2)), QDate(2024, 1, 1));
    EXPECT_EQ(P::lastDueDate(QDate(2025, 6, 2)), QDate(2027, 1, 1));
    // Without this the London zone would leak into later tests. The checks above are EXPECTs,
    // which carry on after a failure; a failing ASSERT would return before this line.
    platform::Clock::reset();
}

} // namespace office_driver_jobs_presentation_test
