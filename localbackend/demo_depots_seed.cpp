/*
 * Adds fixed location rows to the demo company: verification zones at one of its depots, two
 * further depots and a clock-out area that belongs to no depot. The company is found through a
 * depot that must already be there, so the workplace seed has to run first. Row ids are derived
 * from names, and each group of rows is inserted only when its id is not found, so repeated starts
 * leave existing rows as they are. Shapes are either a circle, given by a centre and radius, or a
 * polygon built as a list of latitude and longitude objects.
 */
#include "localbackend/demo_depots_seed.h"

#include <QUuid>

#include "localbackend/demo_seed_support.h"
#include "localbackend/local_backend.h"
#include "platform/json/json.h"

namespace localbackend {

namespace demo_depots_seed_detail {

// Depots and zones are not tied to a day: one fixed id per name keeps a later start, on any
// day, from laying them twice.
QString depotsSeedId(const char *name)
{
    // The namespace is half of what each id is made from. Changing it, or a name passed in, gives
    // new ids, so a store seeded earlier would no longer match and would get second copies.
    static const QUuid kSpace = QUuid::fromString(u"5d2a8c47-3e91-4b6f-a0d8-7c1e4f9b2a63");
    // A version 5 UUID is a hash of namespace and name, with nothing random in it. The braces are
    // left off here, so the guards and the inserted rows use the same text form.
    return QUuid::createUuidV5(kSpace, QString::fromLatin1(name)).toString(QUuid::WithoutBraces);
}

// Points are latitude first, then longitude; both are doubles, so a swapped pair would still
// compile. List them in order around the edge, as the order is kept. The callers give four corners
// and do not repeat the first at the end.
Json depotsSeedPolygon(std::initializer_list<std::pair<double, double>> points)
{
    // Starting from an explicit array means an empty list gives an empty array, not null.
    Json vertices = Json::array();
    for (const auto &[latitude, longitude] : points)
        vertices.push_back(Json{{"latitude", latitude}, {"longitude", longitude}});
    return vertices;
}

} // namespace demo_depots_seed_detail

namespace dds = demo_depots_seed_detail;

// The Portsmouth zones share one guard, while each later row has its own, so one that is missing
// is laid without touching the others.
void seedDemoDepots(LocalBackend &backend, const QDate &today)
{
    // None of these rows holds a date, so the result is the same whichever day is passed.
    Q_UNUSED(today);
    // The workplace seed lays the demo company's circle depots; Portsmouth marks which it is.
    const Json portsmouth = demo_seed::firstRowWhere(backend, QStringLiteral("depots"), "name",
                                                     QStringLiteral("Portsmouth Depot"));
    // Without this depot there is no company id to lay anything under, so the other depots and the
    // clock-out area are skipped too.
    if (portsmouth.is_null())
        return;
    const QString companyId = platform::json::stringAt(portsmouth, "company_id");
    const QString portsmouthId = platform::json::stringAt(portsmouth, "id");

    const QString gatehouse = dds::depotsSeedId("portsmouth/gatehouse");
    // The Gatehouse row stands for all three zones. A zone added inside this block would not reach
    // a store that already has the Gatehouse; it would need a guard of its own.
    if (!demo_seed::hasRow(backend, QStringLiteral("depot_verification_zones"), gatehouse)) {
        backend.insertRows(QStringLiteral("depot_verification_zones"),
                           Json{{"id", gatehouse},
                                {"company_id", companyId},
                                {"depot_id", portsmouthId},
                                {"name", "Gatehouse"},
                                {"latitude", 50.8290},
                                {"longitude", -1.0575},
                                {"geofence_type", "radius"},
                                {"geofence_radius_metres", 120},
                                {"attendance_use", "clock_in"},
                                {"sort_order", 0}});
        const Json yard = dds::depotsSeedPolygon(
            {{50.8281, -1.0580}, {50.8289, -1.0566}, {50.8282, -1.0558}, {50.8275, -1.0570}});
        // The zone's point is the mean of the four corners: the longitudes -1.0580, -1.0566,
        // -1.0558 and -1.0570 average -1.05685. Move it along with the corners.
        backend.insertRows(QStringLiteral("depot_verification_zones"),
                           Json{{"id", dds::depotsSeedId("portsmouth/yard")},
                                {"company_id", companyId},
                                {"depot_id", portsmouthId},
                                {"name", "Trailer yard"},
                                {"latitude", 50.82818},
                                {"longitude", -1.05685},
                                {"geofence_type", "polygon"},
                                // Its perimeter alone: no circle of the older kind.
                                {"geofence_radius_metres", 0},
                                {"geofence_polygon", yard},
                                {"attendance_use", "clock_out"},
                                {"sort_order", 1}});
        // Switched off through "active", which the other two zones leave unset.
        backend.insertRows(QStringLiteral("depot_verification_zones"),
                           Json{{"id", dds::depotsSeedId("portsmouth/old-gate")},
                                {"company_id", companyId},
                                {"depot_id", portsmouthId},
                                {"name", "Old north gate"},
                                {"latitude", 50.8299},
                                {"longitude", -1.0571},
                                {"geofence_type", "radius"},
                                {"geofence_radius_metres", 60},
                                {"attendance_use", "both"},
                                {"active", false},
                                {"sort_order", 2}});
    }

    // A custom shape of its own and no zones yet.
    const QString andover = dds::depotsSeedId("depot/andover");
    if (!demo_seed::hasRow(backend, QStringLiteral("depots"), andover)) {
        // The point is again the mean of the corners, 51.20535 and -1.45870. The dashboard's day
        // falls back to a grace of 10 minutes when its depot row names none; this row sets 15.
        backend.insertRows(QStringLiteral("depots"),
                           Json{{"id", andover},
                                {"company_id", companyId},
                                {"name", "Andover Trailer Park"},
                                {"address_label", "Walworth Business Park, Andover SP10 5LH"},
                                {"latitude", 51.20535},
                                {"longitude", -1.45870},
                                {"geofence_type", "polygon"},
                                // Its perimeter alone: no circle of the older kind.
                                {"geofence_radius_metres", 0},
                                {"geofence_polygon",
                                 dds::depotsSeedPolygon({{51.2060, -1.4595},
                                                         {51.2061, -1.4578},
                                                         {51.2047, -1.4576},
                                                         {51.2046, -1.4599}})},
                                {"geofence_tolerance_metres", 25},
                                {"attendance_grace_minutes", 15},
                                {"clock_out_late_minutes", 90},
                                {"automatic_attendance_enabled", true}});
    }

    // Taken out of use last year; kept so past shifts still name it.
    const QString fareham = dds::depotsSeedId("depot/fareham");
    if (!demo_seed::hasRow(backend, QStringLiteral("depots"), fareham)) {
        // Depots are switched off through "is_active", whereas the zone tables use "active".
        backend.insertRows(QStringLiteral("depots"),
                           Json{{"id", fareham},
                                {"company_id", companyId},
                                {"name", "Fareham Overflow Yard"},
                                {"address_label", "Newgate Lane, Fareham PO14 1AN"},
                                {"latitude", 50.8407},
                                {"longitude", -1.1850},
                                {"geofence_type", "radius"},
                                {"geofence_radius_metres", 150},
                                {"bluetooth_verification_enabled", true},
                                {"verification_mode", "geofenceOrBluetooth"},
                                {"is_active", false}});
    }

    // A named finish area away from the depots, for jobs that end at a customer's terminal.
    const QString terminal = dds::depotsSeedId("clock-out/fennmoor-terminal");
    if (!demo_seed::hasRow(backend, QStringLiteral("job_clock_out_zones"), terminal)) {
        // No "depot_id" here, unlike the verification zones: the row is tied to the company alone.
        backend.insertRows(QStringLiteral("job_clock_out_zones"),
                           Json{{"id", terminal},
                                {"company_id", companyId},
                                {"name", "Fennmoor terminal"},
                                {"latitude", 50.8120},
                                {"longitude", -1.0870},
                                {"geofence_type", "radius"},
                                {"geofence_radius_metres", 200},
                                {"geofence_tolerance_metres", 20},
                                {"active", true}});
    }
}

} // namespace localbackend
