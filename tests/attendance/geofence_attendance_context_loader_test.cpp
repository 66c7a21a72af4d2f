/*
 * Loads a driver's geofence monitoring context from a seeded local backend and checks what is
 * kept, what is filtered out and which tables are asked. Each test first seeds depots, zones and
 * shifts around a fixed time, then signs in as the driver and awaits the loader. The first test
 * reads everything from the backend; the second passes in sites from an earlier read and uses the
 * request log to show that only the rest is fetched.
 */
#include <gtest/gtest.h>

#include "attendance/geofence_attendance_context_loader.h"
#include "platform/json/json.h"
#include "platform/time/clock.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"

namespace geofence_attendance_context_loader_test {

namespace {

using platform::DateTime;
using testsupport::awaitTask;
using testsupport::kCompany;

// A Wednesday morning; its week starts on 3 March.
const DateTime kNow = DateTime::utc(2025, 3, 5, 7, 0);

class GeofenceAttendanceContextLoaderTest : public testsupport::SignedInBackendFixture
{
protected:
    // The published rota week starting Monday 3 March covers every shift seeded below, all of
    // which start on Wednesday the 5th.
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        platform::Clock::setFixedNow(kNow);
        seed(
            QStringLiteral("rota_weeks"),
            Json{{"company_id", kCompany}, {"week_start_date", "2025-03-03"}, {"published", true}});
    }

    // Stamps the test company on the row, replacing any company_id already in it, and returns the
    // id the backend gave the first stored row.
    QString seedId(const QString &table, Json row)
    {
        row["company_id"] = kCompany;
        return platform::json::stringAt(seed(table, row).front(), "id");
    }

    // Only driver, depot and start vary. The end is always eight hours after the start, so a shift
    // that began two hours before now is still running.
    QString seedShift(const QString &driver, const QString &depot, DateTime start)
    {
        return seedId(QStringLiteral("shifts"),
                      Json{{"driver_id", driver},
                           {"driver_name_snapshot", "Amy Driver"},
                           {"depot_id", depot},
                           {"scheduled_start", start.toUtcIsoString()},
                           {"scheduled_end", start.addSeconds(8 * 3600).toUtcIsoString()}});
    }
};

TEST_F(GeofenceAttendanceContextLoaderTest, GathersTheDriversMonitoringContext)
{
    const QString north = seedId(QStringLiteral("depots"),
                                 Json{{"name", "North"}, {"latitude", 50.9}, {"longitude", -1.4}});
    const QString south = seedId(QStringLiteral("depots"),
                                 Json{{"name", "South"}, {"latitude", 50.8}, {"longitude", -1.3}});
    const QString gate = seedId(
        QStringLiteral("depot_verification_zones"),
        Json{{"depot_id", north}, {"name", "Gate"}, {"latitude", 50.91}, {"longitude", -1.41}});
    // Same depot and position as the active gate, so only the inactive flag can keep this zone out
    // of the result.
    seedId(QStringLiteral("depot_verification_zones"),
           Json{{"depot_id", north},
                {"name", "Old gate"},
                {"latitude", 50.91},
                {"longitude", -1.41},
                {"active", false}});
    // With now at 07:00 these start at 08:00 and 06:30, and both belong in the result. The 05:00
    // shift below runs until 13:00, so it is its start that rules it out, not its end.
    const QString soon = seedShift(amy, north, kNow.addSeconds(3600));
    const QString started = seedShift(amy, south, kNow.addSeconds(-1800));
    seedShift(amy, north, kNow.addSeconds(-2 * 3600)); // started too long ago
    seedShift(ben, north, kNow.addSeconds(3600)); // someone else's
    // The actual start is 100 seconds after the scheduled one (1700 against 1800 seconds ago), so
    // the check further down can tell the two apart.
    seed(QStringLiteral("attendance"),
         Json{{"shift_id", started},
              {"company_id", kCompany},
              {"driver_id", amy},
              {"scheduled_start", kNow.addSeconds(-1800).toUtcIsoString()},
              {"scheduled_end", kNow.addSeconds(6 * 3600).toUtcIsoString()},
              {"actual_start", kNow.addSeconds(-1700).toUtcIsoString()},
              {"status", "onShift"}});
    seedId(QStringLiteral("shift_note_presets"),
           Json{{"name", "Delivery"}, {"note_key", "delivery"}});
    seedId(QStringLiteral("shift_note_presets"),
           Json{{"name", "Retired"}, {"note_key", "retired"}, {"active", false}});
    signInAs(UserRole::driver, amy);

    GeofenceAttendanceContextLoader loader;
    const GeofenceAttendanceContext context = awaitTask(loader.load(amy));

    EXPECT_EQ(context.company.id, kCompany);
    EXPECT_EQ(context.depotsById.size(), 2);
    // A lookup of a missing key yields a default depot with no name, so this also proves that the
    // key is present.
    EXPECT_EQ(context.depotsById.value(south).name, QStringLiteral("South"));
    // Stops the test here if the list is empty, because first() needs an element.
    ASSERT_EQ(context.zonesByDepotId.value(north).size(), 1);
    EXPECT_EQ(context.zonesByDepotId.value(north).first().id, gate);
    QStringList shiftIds;
    for (const Shift &shift : context.shifts)
        shiftIds.append(shift.id);
    // The 06:30 shift comes before the 08:00 one, although it was seeded second.
    EXPECT_EQ(shiftIds, (QStringList{started, soon}));
    EXPECT_EQ(context.attendanceByShiftId.keys(), QStringList{started});
    EXPECT_EQ(context.attendanceByShiftId.value(started).actualStart, kNow.addSeconds(-1700));
    ASSERT_EQ(context.jobTypes.size(), 1);
    EXPECT_EQ(context.jobTypes.first().name, QStringLiteral("Delivery"));
    EXPECT_TRUE(context.openRunOuts.isEmpty());
    EXPECT_TRUE(context.clockOutZones.isEmpty());
}

TEST_F(GeofenceAttendanceContextLoaderTest, SitesGivenAreTakenAsTheyAreAndNotReadAgain)
{
    const QString north = seedId(QStringLiteral("depots"),
                                 Json{{"name", "North"}, {"latitude", 50.9}, {"longitude", -1.4}});
    const QString soon = seedShift(amy, north, kNow.addSeconds(3600));
    signInAs(UserRole::driver, amy);
    GeofenceAttendanceContextLoader loader;
    const GeofenceAttendanceContext read = awaitTask(loader.load(amy));

    // What a screen holds from its own read, named so that a second read would show.
    GeofenceSites sites;
    // The changed names exist only in this object while the backend still holds the old ones, so a
    // fresh read would bring back "North".
    sites.company = read.company;
    sites.company.name = QStringLiteral("As the home read it");
    sites.depotsById = read.depotsById;
    sites.depotsById[north].name = QStringLiteral("North, as read");
    // The first load asked for these tables itself, so its requests must go before the second load
    // is judged.
    backend().clearRequestLog();
    const GeofenceAttendanceContext given = awaitTask(loader.load(amy, sites));

    EXPECT_EQ(given.company.name, QStringLiteral("As the home read it"));
    EXPECT_EQ(given.depotsById.value(north).name, QStringLiteral("North, as read"));
    ASSERT_EQ(given.shifts.size(), 1);
    EXPECT_EQ(given.shifts.first().id, soon);
    QStringList paths;
    for (const localbackend::LoggedRequest &request : backend().requestLog())
        paths.append(request.path);
    for (const char *table :
         {"/rest/v1/companies", "/rest/v1/depots", "/rest/v1/depot_verification_zones"}) {
        SCOPED_TRACE(table);
        EXPECT_FALSE(paths.contains(QLatin1String(table)));
    }
    // Shifts are still read each time. Finding this path also shows that the log was recording, so
    // the absences above mean something.
    EXPECT_TRUE(paths.contains(QStringLiteral("/rest/v1/shifts")));
}

} // namespace

} // namespace geofence_attendance_context_loader_test
