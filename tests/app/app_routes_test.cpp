/*
 * Checks the AppRoutes address builders against exact text, parses built addresses back, and maps
 * older office paths to their present form. The first and last tests are tables: a row holds an
 * input and its expected string, and SCOPED_TRACE names the failing row while the others still
 * run. The middle test ties two halves of one contract together, since a value written by a
 * builder has to come back from Location::parse unchanged. The tests share no state and need no
 * event loop.
 */
#include "app/app_routes.h"

#include <gtest/gtest.h>

namespace {

TEST(AppRoutes, BuildersWriteOnlyTheKeysTheirConditionsAllowInOrder)
{
    // Vehicle, registration and mileage appear in the walkaround address even in its shortest
    // form; the other fields add a key when they hold something.
    AppRoutes::WalkaroundStepArgs minimal{QStringLiteral("v1"), QStringLiteral("AB12 CDE"),
                                          QStringLiteral("48210")};
    // A shift id that is set but empty must leave its key out, so the row built from this value
    // expects no shiftId.
    minimal.shiftId = QString();
    AppRoutes::WalkaroundStepArgs full = minimal;
    full.shiftId = QStringLiteral("s1");
    full.shiftVehicleUsageId = QStringLiteral("u1");
    // The space and the ampersand exercise the encoding: they must come out as + and %26, because
    // a bare & would start a new key.
    full.mileageOverrideReason = QStringLiteral("Clock & gauge");
    full.mileageOverrideConfirmed = true;
    // Given as a whole number, yet expected as 48000.0: the address carries mileage as a decimal
    // even when there is no fraction.
    full.previousMileageRecorded = 48000;
    full.fuelLevel = QStringLiteral("threeQuarter");
    full.adblueLevel = QStringLiteral("full");

    AppRoutes::CheckCompleteArgs check;
    check.registration = QStringLiteral("AB12 CDE");
    check.mileage = QStringLiteral("48210");
    check.status = QStringLiteral("Defect Reported");
    // This time is UTC and the next one local: the first is expected with a trailing Z, the second
    // without, and in both the colons become %3A.
    check.submittedAt = platform::DateTime::utc(2026, 3, 5, 9, 30);
    check.startedAt = platform::DateTime::local(2026, 3, 5, 9, 20);
    check.durationSeconds = 600;
    check.okCount = 12;
    check.defectCount = 1;
    // Copied after the shared fields are set, so the two check-complete rows differ in the notes
    // flag alone. Left at its default, the flag writes no key.
    AppRoutes::CheckCompleteArgs checkWithNotes = check;
    checkWithNotes.hasGeneralDefectNotes = true;

    struct Case
    {
        const char *name;
        // Built while the table is initialised, so the builders have run before the loop compares
        // anything.
        QString location;
        const char *expected;
    };
    // Key order is part of the expected text. An empty registration still appears in the mileage
    // address, as a bare key without an equals sign, while the defect report drops it. The
    // availability path inserts its id as it stands, so "a b" keeps its space.
    const Case cases[] = {
        {"select vehicle, nothing given", AppRoutes::selectVehicleFor(), "/driver/select-vehicle"},
        {"select vehicle, empty texts only",
         AppRoutes::selectVehicleFor(QString(), QString(), QString()), "/driver/select-vehicle"},
        {"select vehicle, usage only", AppRoutes::selectVehicleFor(std::nullopt, "u1", "v1"),
         "/driver/select-vehicle?usageId=u1&usageVehicleId=v1"},
        {"mileage with an empty registration",
         AppRoutes::mileageFor(QStringLiteral("v1"), QString()),
         "/driver/mileage?vehicleId=v1&registration"},
        {"mileage with a shift", AppRoutes::mileageFor("v1", "AB12 CDE", "s1", QString()),
         "/driver/mileage?vehicleId=v1&registration=AB12+CDE&shiftId=s1"},
        {"walkaround, always-written keys only", AppRoutes::walkaroundTreadFor(minimal),
         "/driver/walkaround-tread?vehicleId=v1&registration=AB12+CDE&mileage=48210"},
        {"checklist, every key", AppRoutes::checklistFor(full),
         "/driver/checklist?vehicleId=v1&registration=AB12+CDE&mileage=48210&shiftId=s1"
         "&shiftVehicleUsageId=u1&mileageOverrideReason=Clock+%26+gauge"
         "&mileageOverrideConfirmed=true&previousMileageRecorded=48000.0"
         "&fuelLevel=threeQuarter&adblueLevel=full"},
        {"check complete without notes", AppRoutes::checkCompleteFor(check),
         "/driver/check-complete?registration=AB12+CDE&mileage=48210&status=Defect+Reported"
         "&submittedAt=2026-03-05T09%3A30%3A00.000Z&startedAt=2026-03-05T09%3A20%3A00.000"
         "&durationSeconds=600&okCount=12&defectCount=1"},
        {"check complete with notes", AppRoutes::checkCompleteFor(checkWithNotes),
         "/driver/check-complete?registration=AB12+CDE&mileage=48210&status=Defect+Reported"
         "&submittedAt=2026-03-05T09%3A30%3A00.000Z&startedAt=2026-03-05T09%3A20%3A00.000"
         "&durationSeconds=600&okCount=12&defectCount=1&hasGeneralDefectNotes=true"},
        {"record tread, whole mileage", AppRoutes::recordTreadFor("v1", "AB12", 48210.0),
         "/driver/record-tread?vehicleId=v1&registration=AB12&mileage=48210.0"},
        {"record readings, fractional mileage", AppRoutes::recordReadingsFor("v1", "AB12", 48210.7),
         "/driver/record-readings?vehicleId=v1&registration=AB12&mileage=48210.7"},
        {"record readings, no mileage", AppRoutes::recordReadingsFor("v1", "AB12"),
         "/driver/record-readings?vehicleId=v1&registration=AB12"},
        {"vehicle history", AppRoutes::driverVehicleHistoryFor("v1", "AB12 CDE"),
         "/driver/history/vehicle/v1?registration=AB12+CDE"},
        {"report defect, nothing known", AppRoutes::driverReportDefectFor(QString(), QString()),
         "/driver/report-defect"},
        {"report defect, locked only", AppRoutes::driverReportDefectFor(QString(), QString(), true),
         "/driver/report-defect?lockVehicle=1"},
        {"report defect, vehicle first", AppRoutes::driverReportDefectFor("AB12", "v1"),
         "/driver/report-defect?vehicleId=v1&registration=AB12"},
        {"job list by kind", AppRoutes::officeDriverJobsFor(QStringLiteral("run_out")),
         "/office/driver-jobs?kind=run_out"},
        {"job list, no kind", AppRoutes::officeDriverJobsFor(QString()), "/office/driver-jobs"},
        {"job allocation, no kind", AppRoutes::officeDriverJobAllocateFor(),
         "/office/driver-jobs/allocate"},
        {"job allocation by kind",
         AppRoutes::officeDriverJobAllocateFor(QStringLiteral("cleaning")),
         "/office/driver-jobs/allocate?kind=cleaning"},
        {"single record ids go unencoded", AppRoutes::officeDriverAvailabilityRequest("a b"),
         "/office/driver-availability/request/a b"},
        {"shared driver password", AppRoutes::sharedDriverPassword("d1"), "/auth/shared-driver/d1"},
        {"driver incident edit", AppRoutes::driverReportIncidentEdit("i1"),
         "/driver/incident/report/i1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Compared as std::string, which googletest prints as readable text on a mismatch.
        EXPECT_EQ(c.location.toStdString(), c.expected);
    }
}

TEST(AppRoutes, QueryValuesReadBackAsWritten)
{
    // Mixes characters that have a meaning in a query with a space and a non-ASCII letter, so a
    // skipped encoding or decoding step changes the value.
    const QString registration = QStringLiteral("AB12 CDE/ü+%&=?");
    const AppRoutes::Location mileage
        = AppRoutes::Location::parse(AppRoutes::mileageFor(QStringLiteral("v1"), registration));
    EXPECT_EQ(mileage.path, QStringLiteral("/driver/mileage"));
    EXPECT_EQ(mileage.queryValue(QStringLiteral("registration")), registration);

    const AppRoutes::Location empty
        = AppRoutes::Location::parse(AppRoutes::mileageFor(QStringLiteral("v1"), QString()));
    // Present but empty and absent are different answers: the bare registration key gives an empty
    // text, the unwritten shiftId gives nullopt.
    EXPECT_EQ(empty.queryValue(QStringLiteral("registration")), QString());
    EXPECT_EQ(empty.queryValue(QStringLiteral("shiftId")), std::nullopt);

    // A whole number, a fraction with no exact binary form, several decimals and a very large
    // value. The text must contain a point and convert back to the identical double, so rounding
    // for display would fail here.
    for (const double mileage : {48210.0, 0.1, 123456.789, 1e21}) {
        SCOPED_TRACE(mileage);
        const AppRoutes::Location tread = AppRoutes::Location::parse(
            AppRoutes::recordTreadFor(QStringLiteral("v1"), QStringLiteral("R"), mileage));
        // A missing key becomes an empty text, which fails the next check instead of reading an
        // empty optional.
        const QString text = tread.queryValue(QStringLiteral("mileage")).value_or(QString());
        EXPECT_TRUE(text.contains(QLatin1Char('.'))) << text.toStdString();
        EXPECT_EQ(text.toDouble(), mileage);
    }
}

TEST(AppRoutes, LegacyOfficePathsBecomeTheirCurrentForm)
{
    struct Case
    {
        const char *path;
        const char *canonical;
    };
    // For defects, an extra segment, a trailing slash or a missing id leaves the path alone. Words
    // such as types, calendar, create and categories stand where an id would and must not be taken
    // for one. Alerts and maintenance items lose their id and fall back to the parent path.
    const Case cases[] = {
        {"/office/defects/d1", "/office/defect/d1"},
        {"/office/defects/d1/extra", "/office/defects/d1/extra"},
        {"/office/defects/", "/office/defects/"},
        {"/office/defects", "/office/defects"},
        {"/office/fleet-usage/alerts/a1", "/office/fleet-usage"},
        {"/office/maintenance/items/m1", "/office/maintenance"},
        {"/office/driver-compliance/u1", "/office/driver-compliance/driver/u1"},
        {"/office/driver-compliance/types", "/office/driver-compliance/types"},
        {"/office/driver-compliance/calendar", "/office/driver-compliance/calendar"},
        {"/office/vehicle-documents/doc1", "/office/vehicle-document/doc1"},
        {"/office/vehicle-documents/types", "/office/vehicle-documents/types"},
        {"/office/announcements/a1", "/office/announcement/a1"},
        {"/office/announcements/create", "/office/announcements/create"},
        {"/office/announcements/categories", "/office/announcements/categories"},
        {"/office/incidents/i1", "/office/incident/i1"},
        {"/office/availability/r1", "/office/driver-availability/request/r1"},
        {"/driver/defects/d1", "/driver/defects/d1"},
        {"/office", "/office"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(AppRoutes::canonicalizeOfficePath(QString::fromLatin1(c.path)).toStdString(),
                  c.canonical);
    }
}

} // namespace
