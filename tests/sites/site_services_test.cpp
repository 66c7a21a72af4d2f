/*
 * Checks the services that validate, convert, save and list a workplace's sites. The rule tests
 * call static functions of the zone service and need no backend. The tests on SiteServicesTest run
 * against a local backend with a signed-in user, seeding rows directly and then awaiting service
 * calls. They judge the outcome by the returned records, the stored rows and the request log. Rows
 * of a second company appear in several of them to show that results and writes stay within the
 * active workplace.
 */
#include <gtest/gtest.h>

#include "backend/supabase_config_service.h"
#include "devices/depot_device_service.h"
#include "platform/errors/errors.h"
#include "sites/depot_service.h"
#include "sites/depot_verification_zone_service.h"
#include "sites/job_clock_out_zone_service.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/expect_error.h"

namespace site_services_test {

namespace {

using testsupport::awaitTask;
using testsupport::expectStateError;
using testsupport::kCompany;
using Zones = DepotVerificationZoneService;

// The second company, which the signed-in user does not work in. Its rows must stay out of lists
// and name checks.
const QString kOtherCompany = QStringLiteral("7c1d9e2f-3a4b-4d5c-8e6f-0a1b2c3d4e5f");
const QString kDepot = QStringLiteral("5e000000-0000-4000-8000-000000000001");

// The centre is the same as circleDepot()'s, so with a radius of 150 this zone is the depot's
// fence exactly.
DepotVerificationZone circleZone(double radius)
{
    DepotVerificationZone zone;
    zone.name = QStringLiteral("Gate");
    zone.latitude = 51.5;
    zone.longitude = -0.12;
    zone.geofenceRadiusMetres = radius;
    return zone;
}

// A square of about 110 m a side north-east of the point.
QList<GeoCoordinate> square(double latitude, double longitude)
{
    // A thousandth of a degree of latitude is about 111 m. Longitude takes 0.0015 because a degree
    // of it is shorter at this latitude, which gives about 104 m.
    return {{latitude, longitude},
            {latitude + 0.001, longitude},
            {latitude + 0.001, longitude + 0.0015},
            {latitude, longitude + 0.0015}};
}

Depot circleDepot()
{
    Depot depot;
    depot.id = kDepot;
    depot.companyId = kCompany;
    depot.name = QStringLiteral("North yard");
    depot.latitude = 51.5;
    depot.longitude = -0.12;
    depot.geofenceRadiusMetres = 150;
    return depot;
}

TEST(DepotVerificationZoneRules, AZoneReportsItsFirstProblem)
{
    struct Case
    {
        const char *name;
        // Applied to a new, valid 150 m zone for each case, so that the reported problem comes
        // from this edit alone.
        std::function<void(DepotVerificationZone &)> edit;
        std::optional<QString> expected;
    };
    const QString radius = QStringLiteral("Radius must be between 25 and 5000 metres.");
    const Case cases[] = {
        {"the name outranks a bad latitude",
         [](DepotVerificationZone &z) {
             // Spaces do not count as a name. The latitude is wrong too, but just one problem is
             // returned and the name is checked first.
             z.name = QStringLiteral("  ");
             z.latitude = 91;
         },
         QStringLiteral("Enter a verification zone name.")},
        {"latitude", [](DepotVerificationZone &z) { z.latitude = -90.5; },
         QStringLiteral("Latitude is out of range.")},
        {"longitude", [](DepotVerificationZone &z) { z.longitude = 180.01; },
         QStringLiteral("Longitude is out of range.")},
        {"radius just under the floor",
         [](DepotVerificationZone &z) { z.geofenceRadiusMetres = 24.9; }, radius},
        {"radius at the floor", [](DepotVerificationZone &z) { z.geofenceRadiusMetres = 25; },
         std::nullopt},
        {"radius at the ceiling", [](DepotVerificationZone &z) { z.geofenceRadiusMetres = 5000; },
         std::nullopt},
        {"radius over the ceiling",
         [](DepotVerificationZone &z) { z.geofenceRadiusMetres = 5000.5; }, radius},
        {"a polygon is checked as a polygon",
         [](DepotVerificationZone &z) {
             z.geofenceType = DepotGeofenceType::polygon;
             // A radius of 1 would fail as a circle. Getting the message about points instead
             // shows that the radius is not looked at for a polygon.
             z.geofenceRadiusMetres = 1;
             z.geofencePolygon = square(51.5, -0.12).mid(0, 2);
         },
         QStringLiteral("Add at least 3 boundary points to create a perimeter.")},
        {"a valid polygon ignores the radius",
         [](DepotVerificationZone &z) {
             z.geofenceType = DepotGeofenceType::polygon;
             z.geofenceRadiusMetres = 1;
             z.geofencePolygon = square(51.5, -0.12);
         },
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DepotVerificationZone zone = circleZone(150);
        c.edit(zone);
        EXPECT_EQ(Zones::validateZone(zone), c.expected);
    }
}

TEST(DepotVerificationZoneRules, TheConvertedZoneIsKnownByItsNameOrItsShape)
{
    const Depot depot = circleDepot();
    DepotVerificationZone zone = circleZone(40);
    // The name is compared without its outer spaces and without regard to case. The zone's 40 m
    // radius and polygon type differ from the depot's fence, so the name alone makes the match.
    zone.name = QStringLiteral("  MAIN VERIFICATION ZONE ");
    zone.geofenceType = DepotGeofenceType::polygon;
    EXPECT_TRUE(Zones::zoneMatchesLegacyGeofence(depot, zone)) << "by name, whatever the shape";

    struct Case
    {
        const char *name;
        double latitudeShift;
        double radius;
        bool matches;
    };
    // The radius may differ by less than half a metre, so 0.49 matches and exactly 0.5 does not.
    // The centre may drift by about a millionth of a degree, roughly 0.1 m; the two shifts lie
    // clearly on either side of that limit, so rounding cannot decide the result.
    const Case circles[] = {
        {"same circle", 0, 150, true},
        {"radius within half a metre", 0, 150.49, true},
        {"radius half a metre off", 0, 150.5, false},
        {"centre over a millionth of a degree off", 0.0000011, 150, false},
        {"centre just inside a millionth", 0.0000009, 150, true},
    };
    for (const Case &c : circles) {
        SCOPED_TRACE(c.name);
        DepotVerificationZone circle = circleZone(c.radius);
        circle.latitude += c.latitudeShift;
        EXPECT_EQ(Zones::zoneMatchesLegacyGeofence(depot, circle), c.matches);
    }

    Depot polygonDepot = depot;
    polygonDepot.geofenceType = DepotGeofenceType::polygon;
    polygonDepot.geofencePolygon = square(51.5, -0.12);
    // Despite its name this is still a circle, with the depot's centre and radius. It fails
    // because the depot's fence is a polygon.
    DepotVerificationZone polygon = circleZone(150);
    EXPECT_FALSE(Zones::zoneMatchesLegacyGeofence(polygonDepot, polygon)) << "another shape";
    polygon.geofenceType = DepotGeofenceType::polygon;
    polygon.geofencePolygon = square(51.5, -0.12);
    polygon.geofencePolygon[2].latitude += 0.0000009;
    EXPECT_TRUE(Zones::zoneMatchesLegacyGeofence(polygonDepot, polygon))
        << "each vertex within a millionth";
    // The latitude drift from the step before stays within the limit, so this longitude shift is
    // what breaks the match: one coordinate of one vertex is enough.
    polygon.geofencePolygon[2].longitude += 0.0000011;
    EXPECT_FALSE(Zones::zoneMatchesLegacyGeofence(polygonDepot, polygon));
    // The three vertices left are equal to the depot's first three, so just the count differs.
    polygon.geofencePolygon = square(51.5, -0.12).mid(0, 3);
    EXPECT_FALSE(Zones::zoneMatchesLegacyGeofence(polygonDepot, polygon)) << "vertex count";
}

TEST(DepotVerificationZoneRules, TheSummaryNamesTheRadiusOrTheNumberOfPoints)
{
    // The radius is rounded to the nearest metre rather than cut off, so 149.6 shows as 150.
    EXPECT_EQ(Zones::geofenceSummary(circleZone(149.6)), "150 m radius");
    DepotVerificationZone polygon = circleZone(150);
    polygon.geofenceType = DepotGeofenceType::polygon;
    polygon.geofencePolygon = square(51.5, -0.12).mid(0, 2);
    // Two points cannot enclose an area, so the summary reports a missing shape instead of "2
    // points".
    EXPECT_EQ(Zones::geofenceSummary(polygon), "Shape not set");
    polygon.geofencePolygon = square(51.5, -0.12) << GeoCoordinate{51.5005, -0.1205};
    EXPECT_EQ(Zones::geofenceSummary(polygon), "5 points");
}

// Adds a second company and one depot to the signed-in backend, and holds the two zone services
// that the tests call. GoogleTest builds a new fixture object for each test, so the service
// members start afresh each time.
class SiteServicesTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        seed(QStringLiteral("companies"), Json{{"id", kOtherCompany}, {"name", "Bravo Freight"}});
        // The row carries the same values as circleDepot(), so a depot built in a test and the
        // stored one describe the same fence.
        seed(QStringLiteral("depots"),
             Json{{"id", kDepot},
                  {"company_id", kCompany},
                  {"name", "North yard"},
                  {"latitude", 51.5},
                  {"longitude", -0.12},
                  {"geofence_radius_metres", 150}});
    }

    // Collects the bodies of the requests to one table's path that were not reads. An empty result
    // shows that a call was refused or answered without touching the table; reads made on the way
    // do not count.
    QList<Json> writesTo(const QString &table)
    {
        QList<Json> writes;
        for (const localbackend::LoggedRequest &request : backend().requestLog()) {
            if (request.path == "/rest/v1/" + table && request.method != QByteArrayLiteral("GET"))
                writes.append(platform::json::parse(QString::fromUtf8(request.body)));
        }
        return writes;
    }

    // Puts the row straight into the backend, not through the service, so a test can store names
    // with stray spaces or rows of another company.
    void seedClockOutZone(const char *name, bool active, const QString &company = kCompany)
    {
        seed(QStringLiteral("job_clock_out_zones"),
             Json{{"company_id", company}, {"name", name}, {"active", active}});
    }

    Zones zones;
    JobClockOutZoneService clockOutZones;
};

TEST_F(SiteServicesTest, TheLegacyGeofenceIsConvertedOnce)
{
    const Depot depot = circleDepot();
    // No existing zones are passed in, so there is nothing to match and a new zone is stored with
    // sort order 0.
    const DepotVerificationZone first = awaitTask(zones.convertLegacyGeofenceToZone(depot, {}));
    EXPECT_FALSE(first.id.isEmpty());
    EXPECT_EQ(first.name, "Main verification zone");
    EXPECT_EQ(first.sortOrder, 0);
    EXPECT_TRUE(first.active);
    EXPECT_EQ(first.geofenceRadiusMetres, 150);
    EXPECT_EQ(first.companyId, kCompany);

    // The first conversion wrote to the table, so the log is emptied to make the later check cover
    // the second call alone.
    backend().clearRequestLog();
    const QList<DepotVerificationZone> stored = awaitTask(zones.getZonesForDepot(kDepot));
    // The stored zone matches the depot's fence and is handed back under its own id, without a
    // write. The match is made against the zones passed in, so callers should pass the depot's
    // current ones.
    const DepotVerificationZone again = awaitTask(zones.convertLegacyGeofenceToZone(depot, stored));
    EXPECT_EQ(again.id, first.id);
    EXPECT_TRUE(writesTo(QStringLiteral("depot_verification_zones")).isEmpty());
    EXPECT_EQ(backend().rows(QStringLiteral("depot_verification_zones")).size(), 1);
    EXPECT_TRUE(Zones::hasConvertedLegacyGeofence(depot, stored));
}

TEST_F(SiteServicesTest, ANewConvertedZoneGoesAfterTheExistingOnes)
{
    DepotVerificationZone gate = circleZone(40);
    gate.companyId = kCompany;
    gate.depotId = kDepot;
    // Moves the gate about 111 m north. With another name, centre and radius it is not taken for
    // the converted fence, so a second zone is created.
    gate.latitude = 51.501;
    const DepotVerificationZone saved = awaitTask(zones.saveZone(gate));
    const DepotVerificationZone converted
        = awaitTask(zones.convertLegacyGeofenceToZone(circleDepot(), {saved}));
    EXPECT_NE(converted.id, saved.id);
    EXPECT_EQ(converted.sortOrder, 1);
}

TEST_F(SiteServicesTest, ADepotWithoutAUsableFenceHasNothingToConvert)
{
    Depot depot = circleDepot();
    // A depot centred at (0, 0) counts as having no fence, so the conversion stops before the zone
    // rules are applied.
    depot.latitude = 0;
    depot.longitude = 0;
    expectStateError([&] { awaitTask(zones.convertLegacyGeofenceToZone(depot, {})); },
                     "This depot has no legacy geofence to convert.");
    depot = circleDepot();
    // Two rules meet here: 10 m passes as a depot fence, but the zone built from it must also pass
    // the 25 m floor for zones. The error is therefore the validation sentence.
    depot.geofenceRadiusMetres = 10; // a fence, but too small for a zone
    expectStateError([&] { awaitTask(zones.convertLegacyGeofenceToZone(depot, {})); },
                     "Radius must be between 25 and 5000 metres.");
    EXPECT_TRUE(writesTo(QStringLiteral("depot_verification_zones")).isEmpty());
}

TEST_F(SiteServicesTest, ClockOutZoneNamesStayUniqueInactiveZonesIncluded)
{
    // The stored name has a trailing space and the new one a leading space and a small letter, yet
    // they clash. Both are compared trimmed and without regard to case, and an inactive zone still
    // holds its name.
    seedClockOutZone("Yard ", false);
    seedClockOutZone("Depot B", true, kOtherCompany);
    JobClockOutZone zone;
    // The message quotes the name as typed but trimmed, hence "yard" and not the stored "Yard ".
    zone.name = QStringLiteral(" yard");
    expectStateError([&] { awaitTask(clockOutZones.saveZone(zone)); },
                     "A clock-out zone named \"yard\" already exists. Pick a new name \u2014 "
                     "existing zones are never replaced.");
    EXPECT_TRUE(writesTo(QStringLiteral("job_clock_out_zones")).isEmpty());

    zone.name = QStringLiteral("Depot B");
    const JobClockOutZone created = awaitTask(clockOutZones.saveZone(zone));
    EXPECT_FALSE(created.id.isEmpty()) << "another workplace's name is free";
    EXPECT_EQ(created.companyId, kCompany);

    // The copy carries the id of a stored zone, so saving it is an update. The clash that stopped
    // the new zone above does not stop this one, and two zones may then share a name.
    JobClockOutZone renamed = created;
    renamed.name = QStringLiteral("Yard");
    EXPECT_EQ(awaitTask(clockOutZones.saveZone(renamed)).name, "Yard")
        << "an existing zone may be renamed onto a used name";
    // A blank name finds nothing; it is neither an error nor a match.
    EXPECT_FALSE(awaitTask(clockOutZones.findZoneByName(QStringLiteral("  "))).has_value());
}

TEST_F(SiteServicesTest, ClockOutZonesAreListedByNameWithInactiveOnesOnRequest)
{
    // The rows are seeded out of alphabetical order, so the expected lists show sorting by name
    // and not the order of insertion. The foreign row must be missing from both lists, even when
    // inactive zones are asked for.
    seedClockOutZone("Wharf", true);
    seedClockOutZone("Annex", false);
    seedClockOutZone("Bay", true);
    seedClockOutZone("Elsewhere", true, kOtherCompany);
    const auto names = [](const QList<JobClockOutZone> &list) {
        QStringList result;
        for (const JobClockOutZone &zone : list)
            result << zone.name;
        return result;
    };
    EXPECT_EQ(names(awaitTask(clockOutZones.listZones())), (QStringList{"Bay", "Wharf"}));
    EXPECT_EQ(names(awaitTask(clockOutZones.listZones(true))),
              (QStringList{"Annex", "Bay", "Wharf"}));
}

TEST_F(SiteServicesTest, ClockOutZoneFailuresCarryTheMappersSentence)
{
    // With the session emptied but the client still set up, the missing workplace is what gets
    // reported.
    session.membership.reset();
    session.user.reset();
    expectStateError([&] { awaitTask(clockOutZones.listZones()); },
                     "No active workplace selected.");
    // The session is still empty at this point, yet the message is now about the client. A client
    // that is not set up is therefore reported ahead of a missing workplace.
    SupabaseConfigService::resetForTests();
    expectStateError([&] { awaitTask(clockOutZones.listZones()); },
                     "Supabase client requested before SupabaseConfigService initialization.");
}

TEST_F(SiteServicesTest, DepotsAreSavedUnderTheActiveWorkplace)
{
    DepotService depots;
    Depot depot = circleDepot();
    // The depot goes in with an id that is already stored and with a foreign company. Creating
    // ignores both: the result has a new id and belongs to the active workplace.
    depot.companyId = kOtherCompany;
    depot.name = QStringLiteral("South yard");
    const Depot created = awaitTask(depots.createDepot(depot));
    EXPECT_NE(created.id, kDepot) << "creating always inserts";
    EXPECT_EQ(created.companyId, kCompany);

    Depot renamed = created;
    // The foreign company is set again for the update. The renamed depot still turns up in the
    // active workplace's list, so an update cannot move a depot to another company.
    renamed.companyId = kOtherCompany;
    renamed.name = QStringLiteral("South yard annex");
    awaitTask(depots.updateDepot(renamed));
    QStringList names;
    for (const Depot &stored : awaitTask(depots.getDepots()))
        names << stored.name;
    EXPECT_EQ(names, (QStringList{"North yard", "South yard annex"}));
}

TEST_F(SiteServicesTest, DepotDevicesAreThoseOfTheActiveWorkplace)
{
    // Both devices name the same depot, so the company is the one thing that can keep "Other" out
    // of the result.
    seed(QStringLiteral("depot_devices"),
         Json::array(
             {Json{{"company_id", kCompany}, {"depot_id", kDepot}, {"name", "Tea hut"}},
              Json{{"company_id", kOtherCompany}, {"depot_id", kDepot}, {"name", "Other"}}}));
    // The temporary service lives until the end of this full expression, which is after
    // awaitTask() has returned, so the task does not outlast it.
    const QList<DepotDevice> devices = awaitTask(DepotDeviceService().getDevices());
    // Stops the test here if the count is wrong, because front() on an empty list is undefined.
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices.front().name, "Tea hut");
}

} // namespace

} // namespace site_services_test
