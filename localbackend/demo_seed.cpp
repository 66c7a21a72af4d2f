/*
 * Fills a backend with a complete demo haulage workplace: accounts, depots, drivers, vehicles,
 * checklists, a published rota for the current week, Monday's checks and a few office records.
 * Rows go in with the things they refer to first, and the new ids are kept in lists that run in
 * the same order as the constant tables, so one index picks a driver, that driver's Monday shift
 * and the rota vehicle. Dates are counted from the Monday of the given day's week. Checks are laid
 * only if they would be over by the story's present time, and the module records are fitted to
 * that same time. The caller gets back the office sign-in and one driver sign-in.
 */
#include "localbackend/demo_seed.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>
#include <QUuid>

#include "localbackend/demo_seed_support.h"
#include "localbackend/functions/incidents.h"
#include "localbackend/local_backend.h"

namespace localbackend {

namespace {

// Used for the account, the office user's rows in both companies and the returned sign-in, so all
// of them must keep reading this one constant.
const QString kOfficeEmail = QStringLiteral("office@solent-freight.demo");
const QString kDemoInviteCode = QStringLiteral("QV-SOLENT7K");

// A new random id on each call, written without braces. Nothing can be found again by a fixed id,
// so callers hold on to the result for the rows that refer to it.
QString seedId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Company wall-clock time on a day, as the UTC text the backend stores.
QString ukTime(const QDate &day, int hour, int minute = 0)
{
    // The zone decides the offset for that very day: 06:00 is stored as 05:00:00.000Z in summer
    // time and as 06:00:00.000Z in winter. Building the time in UTC directly would move every
    // summer shift by an hour.
    const QDateTime local(day, QTime(hour, minute), QTimeZone("Europe/London"));
    return local.toUTC().toString(Qt::ISODateWithMs);
}

// One row of kDepots. The position and radius become a circular geofence, with the radius in
// metres.
struct Depot
{
    // Also copied into each shift as the depot's name snapshot.
    const char *name;
    const char *address;
    double latitude;
    double longitude;
    int radiusMetres;
};

// One row of kVehicles. The type, fuel and status texts are stored as they stand, so they must be
// spelled as the backend's values are.
struct Vehicle
{
    const char *registration;
    const char *make;
    const char *model;
    const char *type;
    const char *fuel;
    int year;
    // Zero means no reading: the vehicle row then leaves out its latest mileage, as for the
    // trailer.
    int mileage;
    const char *status;
};

// One row of kDrivers. The username is also the part of the driver's email before the @ sign.
struct Driver
{
    const char *name;
    const char *username;
    const char *employeeId;
    // Position in kDepots, counted from zero. It gives both the home depot and the depot of the
    // driver's shifts.
    int depot;
};

// Drivers point here by position, so reordering these rows moves drivers to other depots.
const Depot kDepots[] = {
    {"Portsmouth Depot", "Unit 4, Airport Service Road, Portsmouth PO3 5RT", 50.8286, -1.0571, 200},
    {"Southampton Docks Yard", "Western Docks, Southampton SO15 1DA", 50.9033, -1.4239, 250},
    {"Basingstoke Cross-Dock", "Houndmills Road, Basingstoke RG21 6XL", 51.2740, -1.0989, 180},
};

// Order matters: kRotaVehicles and the module records pick vehicles by position. Positions 5 and
// 6, the van that is out of service and the trailer, are the two the rota leaves out. The
// registrations matter too, as the tyre layout helpers compare against them.
const Vehicle kVehicles[] = {
    {"SF71 HGV", "DAF", "XF 480", "tractorUnit", "diesel", 2021, 412806, "available"},
    {"SF22 KTR", "Scania", "R450", "tractorUnit", "diesel", 2022, 268341, "available"},
    {"SF19 RGD", "Volvo", "FM 330", "rigidHgv", "diesel", 2019, 301557, "restricted"},
    {"SF70 ART", "Mercedes-Benz", "Actros 2545", "articulatedHgv", "diesel", 2020, 355120,
     "available"},
    {"SF23 VAN", "Ford", "Transit Custom", "van", "diesel", 2023, 38214, "available"},
    {"SF21 EVN", "Vauxhall", "Vivaro Electric", "van", "electric", 2021, 51877, "outOfService"},
    {"SF68 TRL", "Schmitz Cargobull", "S.KO Cool", "trailer", "other", 2018, 0, "available"},
    {"SF72 MAN", "MAN", "TGX 18.470", "tractorUnit", "diesel", 2022, 187430, "available"},
};

// The vehicle (of kVehicles) each driver of kDrivers drives all week: every shift of the rota
// overlaps every other on a weekday afternoon, so no two drivers share one.
const qsizetype kRotaVehicles[] = {0, 1, 2, 3, 4, 7};

// Runs in step with kRotaVehicles, so a driver added here needs a vehicle there, or the rota loop
// reads past the end of that array. The position also sets the shift: even positions work early,
// odd ones late.
const Driver kDrivers[] = {
    {"Gareth Hughes", "ghughes", "SF-1042", 0},    {"Priya Sharma", "psharma", "SF-1057", 0},
    {"Callum MacLeod", "cmacleod", "SF-1063", 1},  {"Siobhan O'Neill", "soneill", "SF-1078", 1},
    {"Dan Whitfield", "dwhitfield", "SF-1081", 2}, {"Amir Khan", "akhan", "SF-1094", 2},
};

// Handed out in turn by check number, so the fifth check starts again at the first level.
const char *const kFuelLevels[] = {"full", "threeQuarter", "half", "quarter"};

// The tyres of the vehicles that are not the plain four: the tread step then shows each layout,
// twin rear wheels, a spare, or both.
bool hasTwinRearWheels(const QString &registration)
{
    // The vehicle's features and its tread readings both ask this function, which keeps the
    // declared layout and the measured tyres in agreement. A registration changed in kVehicles
    // must be changed here as well.
    return registration == QLatin1String("SF71 HGV") || registration == QLatin1String("SF19 RGD");
}

// The first vehicle is named here and among the twin wheels, so it shows both at once; the van has
// a spare only.
bool hasSpareWheel(const QString &registration)
{
    return registration == QLatin1String("SF71 HGV") || registration == QLatin1String("SF23 VAN");
}

// The depths of one check of a vehicle, every tyre of its layout; the third check finds a worn
// front tyre.
Json treadDepths(qsizetype check, qsizetype vehicle)
{
    // The vehicle argument is a position in kVehicles, not an id.
    const QString registration = QString::fromUtf8(kVehicles[vehicle].registration);
    // Checks count from zero, so the nearside front reads 5.5, 5.0, 1.6, 4.0 and 3.5 mm over the
    // five checks, with the offside 0.5 mm deeper. The worn reading falls on the same check that
    // reports the tyre defect.
    const double front = check == 2 ? 1.6 : 5.5 - 0.5 * double(check);
    Json depths = Json::array({Json{{"position", "Nearside front"}, {"mm", front}},
                               Json{{"position", "Offside front"}, {"mm", front + 0.5}},
                               Json{{"position", "Nearside rear outer"}, {"mm", 6.0}},
                               Json{{"position", "Offside rear outer"}, {"mm", 6.0}}});
    // Adds the inner pair to the four outer tyres: the first vehicle ends with seven entries once
    // its spare is added, the rigid with six.
    if (hasTwinRearWheels(registration)) {
        depths.push_back(Json{{"position", "Nearside rear inner"}, {"mm", 5.5}});
        depths.push_back(Json{{"position", "Offside rear inner"}, {"mm", 5.5}});
    }
    // The spare is listed but not measured: its entry carries a "na" flag in place of "mm", so a
    // reader can't count on every entry having a depth.
    if (hasSpareWheel(registration))
        depths.push_back(Json{{"position", "Spare wheel"}, {"na", true}});
    return depths;
}

// This week's records of the office modules: compliance expiries, an incident, vehicle jobs and
// driver leave, so that every module report has something to show.
// The workplace's own published checklist of a vehicle type: a short list across the driver's
// sections, with a tyre item (its defects are entered per tyre), a lights item and one that
// only vehicles with a tail lift are asked.
Json demoChecklistTemplate(const QString &id, const QString &companyId, const char *type,
                           const QString &publishedAt)
{
    // One line of the checklist before it is turned into JSON. A null feature means the item is
    // asked of every vehicle of the type.
    struct Item
    {
        const char *id;
        const char *title;
        const char *description;
        const char *category;
        bool critical;
        const char *feature;
    };
    // These ids are the same in each vehicle type's template; only the template row's own id
    // differs.
    static const Item items[] = {
        {"demo-mirrors", "Mirrors and glass", "Clean, secure and undamaged.", "driverSeat", true,
         nullptr},
        {"demo-dashboard", "Dashboard warning lights", "No warning lights stay on after start-up.",
         "driverSeat", true, nullptr},
        {"demo-tyres", "Tyres and wheels", "Check every tyre for cuts, bulges and tread.",
         "vehicleExterior", true, nullptr},
        {"demo-wheel-nuts", "Wheel nuts", "All present, indicators aligned.", "vehicleExterior",
         true, nullptr},
        {"demo-lights", "Lights and indicators", "All lamps work and lenses are intact.",
         "vehicleExterior", true, nullptr},
        {"demo-bodywork", "Bodywork and doors", "No sharp edges or insecure panels.",
         "vehicleExterior", false, nullptr},
        {"demo-tail-lift", "Tail lift", "Operates smoothly and locks when stowed.",
         "vehicleExterior", false, "tailLift"},
        {"demo-extinguisher", "Fire extinguisher", "In date and secured.", "safetyEquipment", true,
         nullptr},
        {"demo-first-aid", "First aid kit", "Sealed and stocked.", "safetyEquipment", false,
         nullptr},
    };
    Json list = Json::array();
    int order = 0;
    for (const Item &item : items) {
        // Steps of ten from 10 to 90 over the nine items, which leaves gaps for an item to be
        // placed between two others.
        order += 10;
        // A failed item asks for notes but not a photo. The feature is wrapped as Json in both
        // branches, so an item without one stores an explicit null rather than building a string
        // from a null pointer.
        list.push_back(
            Json{{"id", item.id},
                 {"catalogItemId", nullptr},
                 {"title", item.title},
                 {"description", item.description},
                 {"category", item.category},
                 {"critical", item.critical},
                 {"enabled", true},
                 {"displayOrder", order},
                 {"photoRequiredOnFailure", false},
                 {"notesRequiredOnFailure", true},
                 {"isCustom", true},
                 {"supportedVehicleTypes", Json::array({type})},
                 {"conditionalFeatureKey", item.feature ? Json(item.feature) : Json(nullptr)}});
    }
    // Published, updated and created all carry the same moment, so the template reads as unchanged
    // since it was published.
    return Json{{"id", id},
                {"company_id", companyId},
                {"name", QStringLiteral("Solent %1 walkaround").arg(QLatin1String(type))},
                {"vehicle_type", type},
                {"version", 2},
                {"status", "published"},
                {"items", list},
                {"source_key", nullptr},
                {"is_builtin_seed", false},
                {"published_at", publishedAt},
                {"updated_at", publishedAt},
                {"created_at", publishedAt}};
}

// Needs the finished driver and vehicle lists, as it picks from them by fixed position, up to the
// fifth entry of each. The parent rows, such as the compliance and leave types, are made here
// before the records that use their ids.
void seedModuleRecords(LocalBackend &backend, const QString &companyId, const QString &officeId,
                       const QList<QString> &driverIds, const QList<QString> &vehicleIds,
                       const QDate &monday, const QDateTime &now)
{
    // The office times below are London wall-clock times, and so is the day on which an expiry
    // counts as past.
    const QTimeZone london("Europe/London");
    // A type of its own: the compliance seed gives these drivers their licences and CPC cards, and
    // a second type of one of those names would show a driver two of them.
    const QString inductionType = seedId();
    backend.insertRows(QStringLiteral("compliance_types"),
                       Json::array({Json{{"id", inductionType},
                                         {"company_id", companyId},
                                         {"name", "Port site induction"},
                                         {"display_order", 0}}}));
    // Tuesday's, Thursday's and Saturday's expiries: expired once the day is past.
    const QDate today = now.toTimeZone(london).date();
    // Goes to the second, third and fourth drivers with references ending 4410 to 4412. The
    // offsets are 1, 3 and 5 days from Monday. Seen on a Wednesday, Tuesday's record is expired
    // and the other two are expiring soon; on the expiry day itself a record still counts as
    // expiring soon.
    for (int i = 0; i < 3; ++i) {
        const QDate expiry = monday.addDays(1 + 2 * i);
        backend.insertRows(QStringLiteral("driver_compliance_records"),
                           Json{{"company_id", companyId},
                                {"driver_id", driverIds.at(i + 1)},
                                {"compliance_type_id", inductionType},
                                {"reference_number", QStringLiteral("IND-%1").arg(4410 + i)},
                                {"expiry_date", expiry.toString(Qt::ISODate)},
                                {"status", expiry < today ? "expired" : "expiring_soon"},
                                {"created_by", officeId}});
    }

    // The workplace's incident types as its first read would make them, with a near miss on
    // Tuesday.
    functions::ensureBuiltinIncidentTypes(backend, companyId);
    // The built-in types are given their ids elsewhere, so the near miss is looked up by its key.
    // This has to follow the call that ensures those types exist, or there may be no row to find.
    const QString nearMiss = platform::json::stringAt(
        demo_seed::firstRowWhere(backend, QStringLiteral("incident_types"), "type_key",
                                 QStringLiteral("near_miss")),
        "id");
    // The planned time is Tuesday 14:35, passed through pastOccurrence with the current story
    // time, since an incident already submitted can't lie in the future.
    backend.insertRows(
        QStringLiteral("incidents"),
        Json{{"company_id", companyId},
             {"reported_by", driverIds.at(2)},
             {"incident_type_id", nearMiss},
             {"status", "submitted"},
             {"occurred_at",
              demo_seed::isoUtc(demo_seed::pastOccurrence(
                  QDateTime(monday.addDays(1), QTime(14, 35), london), now))},
             {"vehicle_id", vehicleIds.at(2)},
             {"location_description", "Southampton Docks Yard, gate 4"},
             {"description", "Reversing trailer came close to a pedestrian walkway barrier."}});

    // Monday's run-out, or the Friday's before when Monday's is still to come.
    QDateTime runOut(monday, QTime(10, 5), london);
    // The job runs 155 minutes, from 10:05 to 12:40, and is stored as completed, so its end must
    // not be later than now. At noon on Monday it is moved back three days to Friday. On Monday it
    // still ends before the driver's 13:00 shift.
    if (runOut.addSecs(155 * 60) > now)
        runOut = runOut.addDays(-3);
    // Two jobs: a cleaning due Thursday at 15:00, given no status here, and the finished run-out.
    // The run-out is due five minutes before its start, and its start mileage is the vehicle's
    // figure in kVehicles, with 65 miles driven by the end.
    backend.insertRows(
        QStringLiteral("driver_vehicle_jobs"),
        Json::array({Json{{"company_id", companyId},
                          {"driver_id", driverIds.at(0)},
                          {"vehicle_id", vehicleIds.at(4)},
                          {"kind", "cleaning"},
                          {"due_at", ukTime(monday.addDays(3), 15)},
                          {"notes", "Interior valet before the customer visit."},
                          {"created_by", officeId}},
                     Json{{"company_id", companyId},
                          // Before the driver's late shift, in the vehicle the rota gives her.
                          {"driver_id", driverIds.at(1)},
                          {"vehicle_id", vehicleIds.at(kRotaVehicles[1])},
                          {"kind", "run_out"},
                          {"status", "completed"},
                          {"due_at", demo_seed::isoUtc(runOut.addSecs(-300))},
                          {"started_at", demo_seed::isoUtc(runOut)},
                          {"start_mileage", 268341},
                          {"start_fuel_level", "threeQuarter"},
                          {"start_adblue_level", "half"},
                          {"end_mileage", 268406},
                          {"end_fuel_level", "half"},
                          {"end_adblue_level", "half"},
                          {"completed_at", demo_seed::isoUtc(runOut.addSecs(155 * 60))},
                          {"created_by", officeId}}}));

    // Kept in a variable because both requests below refer to the type by this id.
    const QString leaveType = seedId();
    backend.insertRows(QStringLiteral("availability_types"),
                       Json{{"id", leaveType},
                            {"company_id", companyId},
                            {"type_key", "annual_leave"},
                            {"name", "Annual leave"},
                            {"counts_against_holiday_allowance", true},
                            {"is_builtin", true}});
    // One request waits for an answer and one is approved, so both states can be seen. The waiting
    // one covers Thursday and Friday, when the same driver has shifts on the rota; the approved
    // one ends on Sunday at 23:59, before that driver's Monday shift at 06:00.
    backend.insertRows(QStringLiteral("driver_availability_requests"),
                       Json::array({Json{{"company_id", companyId},
                                         {"driver_id", driverIds.at(3)},
                                         {"availability_type_id", leaveType},
                                         {"start_at", ukTime(monday.addDays(3), 0)},
                                         {"end_at", ukTime(monday.addDays(4), 23, 59)},
                                         {"status", "submitted"},
                                         {"driver_reason", "Family wedding."},
                                         {"requested_by", driverIds.at(3)}},
                                    Json{{"company_id", companyId},
                                         {"driver_id", driverIds.at(4)},
                                         {"availability_type_id", leaveType},
                                         // Back for the week's rota on Monday.
                                         {"start_at", ukTime(monday.addDays(-3), 0)},
                                         {"end_at", ukTime(monday.addDays(-1), 23, 59)},
                                         {"status", "approved"},
                                         {"requested_by", driverIds.at(4)},
                                         {"reviewed_by", officeId}}}));
}

} // namespace

// Lays the whole workplace in one pass and in a fixed order, since later steps use ids made by
// earlier ones. The passwords are handed to createUser and also returned, so the caller can show
// them.
DemoSignIns seedDemoWorkplace(LocalBackend &backend, const QDate &today,
                              const QString &officePassword, const QString &driverPassword,
                              const QString &driverLoginDomain)
{
    // A blank or all-space domain falls back to the demo one; any other is trimmed and put in
    // lower case before it is joined to the usernames.
    const QString driverDomain = driverLoginDomain.trimmed().isEmpty()
        ? QStringLiteral("drivers.solent-freight.demo")
        : driverLoginDomain.trimmed().toLower();
    // Qt numbers the days from 1 for Monday to 7 for Sunday, so a Wednesday goes back two days, a
    // Sunday six, and a Monday stays put.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    // The account comes first because its id owns both companies and is recorded as the creator of
    // shifts and records.
    const QString officeId = backend.createUser(kOfficeEmail, officePassword,
                                                Json{{"display_name", "Helen Barker"}}, true);

    const QString companyId = seedId();
    // The walkaround and tread depth settings are switched on here, which is why the checks seeded
    // below carry a depth for each tyre fitted for use.
    backend.insertRows(QStringLiteral("companies"),
                       Json{{"id", companyId},
                            {"name", "Solent Freight Haulage Ltd"},
                            {"owner_id", officeId},
                            {"timezone", "Europe/London"},
                            {"require_walkaround_for_shift", true},
                            {"require_end_mileage", true},
                            {"enable_tyre_tread_depth_checks", true},
                            {"require_tyre_tread_depth_on_walkaround", true}});

    // The reasons a driver picks from when clocking out late; Other is never overtime.
    const struct
    {
        const char *key;
        const char *name;
        // Whether a late finish with this reason counts as overtime.
        bool overtime;
        // Whether the driver must add an explanation, as for a breakdown or Other.
        bool details;
    } lateReasons[] = {
        {"traffic_delay", "Traffic delay", true, false},
        {"late_delivery", "Late delivery or collection", true, false},
        {"vehicle_breakdown", "Vehicle breakdown", true, true},
        {"other", "Other", false, true},
    };
    int reasonOrder = 0;
    for (const auto &reason : lateReasons) {
        // The order is raised before it is used, so the reasons are numbered 1 to 4 as listed.
        backend.insertRows(QStringLiteral("late_clock_out_reasons"),
                           Json{{"company_id", companyId},
                                {"reason_key", reason.key},
                                {"name", reason.name},
                                {"display_order", ++reasonOrder},
                                {"counts_as_overtime", reason.overtime},
                                {"requires_details", reason.details}});
    }

    // Filled in the order of kDepots, so a driver's depot number works as a position in this list
    // too.
    QList<QString> depotIds;
    for (const Depot &depot : kDepots) {
        depotIds.append(seedId());
        backend.insertRows(QStringLiteral("depots"),
                           Json{{"id", depotIds.last()},
                                {"company_id", companyId},
                                {"name", depot.name},
                                {"address_label", depot.address},
                                {"latitude", depot.latitude},
                                {"longitude", depot.longitude},
                                {"geofence_type", "radius"},
                                {"geofence_radius_metres", depot.radiusMetres}});
    }

    // Writes one person as three rows: the profile, the membership of the main company, and the
    // company's own copy of the person. The copy repeats the name, email and optional fields, so a
    // field added to one usually belongs in the other.
    const auto addPerson = [&](const QString &id, const QString &name, const QString &email,
                               const QString &role, const QString &username,
                               const QString &employeeId, const QString &depotId) {
        // The role alone decides the rights: an office person becomes account owner with office
        // access, a driver gets neither.
        const bool office = role == QLatin1String("office");
        Json profile{{"id", id}, {"display_name", name}, {"email", email}};
        // Optional fields are left out when empty rather than stored as empty text; the office
        // user has no username or employee id.
        if (!username.isEmpty())
            profile["login_username"] = username;
        if (!employeeId.isEmpty())
            profile["employee_id"] = employeeId;
        if (!depotId.isEmpty())
            profile["home_depot_id"] = depotId;
        backend.insertRows(QStringLiteral("profiles"), profile);
        backend.insertRows(QStringLiteral("company_memberships"),
                           Json{{"company_id", companyId},
                                {"user_id", id},
                                {"role", role},
                                {"is_account_owner", office},
                                {"office_access", office}});
        Json member{{"user_id", id},           {"company_id", companyId}, {"role", role},
                    {"display_name", name},    {"email", email},          {"account_owner", office},
                    {"office_access", office}, {"active", true}};
        if (!username.isEmpty())
            member["login_username"] = username;
        if (!employeeId.isEmpty())
            member["employee_id"] = employeeId;
        if (!depotId.isEmpty())
            member["home_depot_id"] = depotId;
        backend.insertRows(QStringLiteral("company_user_profiles"), member);
    };
    // The office user is based at the first depot, so the depots must be in place by now.
    addPerson(officeId, QStringLiteral("Helen Barker"), kOfficeEmail, QStringLiteral("office"), {},
              {}, depotIds.first());

    // The office user also runs a small sister company, so the workplace picker has a choice.
    const QString sisterCompanyId = seedId();
    backend.insertRows(QStringLiteral("companies"),
                       Json{{"id", sisterCompanyId},
                            {"name", "Itchen Valley Logistics"},
                            {"owner_id", officeId},
                            {"timezone", "Europe/London"}});
    // The user's profile row already exists from addPerson, so the second company needs only its
    // own membership and company copy.
    backend.insertRows(QStringLiteral("company_memberships"),
                       Json{{"company_id", sisterCompanyId},
                            {"user_id", officeId},
                            {"role", "office"},
                            {"is_account_owner", true},
                            {"office_access", true}});
    backend.insertRows(QStringLiteral("company_user_profiles"),
                       Json{{"user_id", officeId},
                            {"company_id", sisterCompanyId},
                            {"role", "office"},
                            {"display_name", "Helen Barker"},
                            {"email", kOfficeEmail},
                            {"account_owner", true},
                            {"office_access", true},
                            {"active", true}});

    // The first two drivers have accounts, with the one driver password the banner shows: enough
    // to try the driver app, and two names to pick from on a shared tablet.
    QList<QString> driverIds;
    // Stays empty until the first driver account is made, and then keeps that one.
    DemoSignIn driverSignIn;
    for (const Driver &driver : kDrivers) {
        const QString username = QString::fromUtf8(driver.username);
        const QString name = QString::fromUtf8(driver.name);
        const QString email = username + QLatin1Char('@') + driverDomain;
        // The size is read before the append, so this holds for the first two drivers. The later
        // ones get a plain id and no account here: they appear in the rota and lists, but their
        // email has no password set by this seed.
        if (driverIds.size() < 2) {
            driverIds.append(
                backend.createUser(email, driverPassword, Json{{"display_name", name}}, true));
            // Only the first account is returned; the second driver signs in with the same
            // password.
            if (driverSignIn.email.isEmpty())
                driverSignIn = DemoSignIn{email, driverPassword};
        } else {
            driverIds.append(seedId());
        }
        // Uses the id just appended, whether it came from createUser or seedId, so drivers with
        // and without accounts get the same three rows.
        addPerson(driverIds.last(), name, email, QStringLiteral("driver"), username,
                  QString::fromUtf8(driver.employeeId), depotIds.at(driver.depot));
    }

    // One published checklist per vehicle type in the fleet, assigned to its vehicles.
    QHash<QString, QString> templateIds;
    // The hash skips a type already seen, so the eight vehicles yield five templates. This runs
    // before the vehicles are inserted because each vehicle row carries its template's id.
    for (const Vehicle &vehicle : kVehicles) {
        const QString type = QString::fromUtf8(vehicle.type);
        if (templateIds.contains(type))
            continue;
        templateIds.insert(type, seedId());
        // Published at 09:00 two weeks before this Monday, so the checklist is already in force
        // when the week's checks are made.
        backend.insertRows(QStringLiteral("company_checklist_templates"),
                           demoChecklistTemplate(templateIds.value(type), companyId, vehicle.type,
                                                 ukTime(monday.addDays(-14), 9)));
    }

    // Filled in the order of kVehicles, so positions from that table and from kRotaVehicles are
    // valid here.
    QList<QString> vehicleIds;
    for (const Vehicle &vehicle : kVehicles) {
        vehicleIds.append(seedId());
        // The list has already grown by this vehicle when the MOT date is worked out, so the first
        // falls due four months from today and the eighth eleven months from today.
        Json row{{"id", vehicleIds.last()},
                 {"company_id", companyId},
                 {"registration", vehicle.registration},
                 {"make", vehicle.make},
                 {"model", vehicle.model},
                 {"vehicle_type", vehicle.type},
                 {"fuel_type", vehicle.fuel},
                 {"year", vehicle.year},
                 {"operational_status", vehicle.status},
                 {"odometer_unit", "miles"},
                 {"checklist_template_id", templateIds.value(QString::fromUtf8(vehicle.type))},
                 {"mot_expiry", today.addMonths(3 + int(vehicleIds.size())).toString(Qt::ISODate)}};
        if (vehicle.mileage > 0)
            row["latest_mileage"] = vehicle.mileage;
        const QString registration = QString::fromUtf8(vehicle.registration);
        // The features are stored only when there is at least one; a plain vehicle has no such
        // field at all.
        Json features = Json::object();
        if (hasTwinRearWheels(registration))
            features["dualRearTyres"] = true;
        if (hasSpareWheel(registration))
            features["spareTyre"] = true;
        if (!features.empty())
            row["features"] = features;
        backend.insertRows(QStringLiteral("vehicles"), row);
    }

    // This week's rota, published: early and late shifts Monday to Friday, a Saturday cover.
    const QString weekId = seedId();
    // The week goes in before its shifts, which carry its id. It was published on the Friday
    // before at 16:00, the same moment the shifts were created.
    backend.insertRows(QStringLiteral("rota_weeks"),
                       Json{{"id", weekId},
                            {"company_id", companyId},
                            {"week_start_date", monday.toString(Qt::ISODate)},
                            {"published", true},
                            {"published_at", ukTime(monday.addDays(-3), 16)}});
    // One id per driver in driver order, since every driver works on Monday. The checks below rely
    // on this to match shift, driver and vehicle by one index.
    QList<QString> mondayShiftIds;
    for (int d = 0; d < 6; ++d) {
        const QDate day = monday.addDays(d);
        for (qsizetype i = 0; i < driverIds.size(); ++i) {
            // On Saturday only the first and fourth drivers work, one early and one late. With six
            // drivers on five weekdays, the week has 32 shifts.
            if (d == 5 && i % 3 != 0)
                continue;
            // Early runs 06:00 to 15:00 and late 13:00 to 22:00, so the two overlap for two hours.
            const bool early = i % 2 == 0;
            const int depot = kDrivers[i].depot;
            const QString shiftId = seedId();
            if (d == 0)
                mondayShiftIds.append(shiftId);
            // The driver and depot names are stored beside their ids as snapshots. The vehicle is
            // a list of one, the driver's own for the week.
            backend.insertRows(
                QStringLiteral("shifts"),
                Json{{"id", shiftId},
                     {"company_id", companyId},
                     {"driver_id", driverIds.at(i)},
                     {"driver_name_snapshot", kDrivers[i].name},
                     {"depot_id", depotIds.at(depot)},
                     {"depot_name_snapshot", kDepots[depot].name},
                     {"rota_week_id", weekId},
                     {"scheduled_start", ukTime(day, early ? 6 : 13)},
                     {"scheduled_end", ukTime(day, early ? 15 : 22)},
                     {"break_minutes", 45},
                     // Clocked into and out of as the week goes:
                     // the attendance the areas lay says how it went.
                     {"status", "scheduled"},
                     {"vehicle_assignment_mode", "fixed"},
                     {"assigned_vehicle_ids", Json::array({vehicleIds.at(kRotaVehicles[i])})},
                     {"created_by", officeId},
                     // Made with the rota, before the week: a shift made after
                     // its start reads as an addition, not as one to turn up to.
                     {"created_at", ukTime(monday.addDays(-3), 16)}});
        }
    }

    // Monday's walkaround checks: most pass, two raise defects.
    struct DefectSeed
    {
        const char *category;
        const char *description;
        const char *severity;
        const char *status;
    };
    // The position is tied to the check: the second check takes the first defect and the third
    // check the second. The category must match an item's category in the answers below, or that
    // check would show every item clear.
    const DefectSeed defects[] = {
        {"Lights", "Nearside rear marker lamp not working.", "minor", "open"},
        {"Tyres", "Offside front tyre cut in sidewall, cords visible.", "critical", "acknowledged"},
    };
    // What each check answered: every item clear but the one a defect came from.
    const auto answers = [](const DefectSeed *defect) {
        struct Item
        {
            const char *id;
            const char *section;
            const char *title;
            const char *category;
        };
        static const Item items[] = {
            {"lights", "Lights & indicators", "Headlights and marker lamps", "Lights"},
            {"indicators", "Lights & indicators", "Indicators", nullptr},
            {"tyres", "Wheels & tyres", "Tyres and wheel nuts", "Tyres"},
            {"mirrors", "Cab", "Mirrors", nullptr},
            {"horn", "Cab", "Horn", nullptr},
        };
        Json list = Json::array();
        for (const Item &item : items) {
            // The null tests come first because QLatin1String compares the text itself, and either
            // pointer may be null here.
            const bool fault = defect && item.category
                && QLatin1String(item.category) == QLatin1String(defect->category);
            list.push_back(Json{{"id", item.id},
                                {"section", item.section},
                                {"title", item.title},
                                {"status", fault ? "fault" : "clear"},
                                {"defectNotes", fault ? defect->description : ""}});
        }
        return list;
    };
    // Only the checks already done: a demo started early on Monday has fewer.
    const QDateTime now = demo_seed::storyNow(backend, today);
    // Stops at five, so the sixth driver has a Monday shift without a check.
    for (qsizetype i = 0; i < mondayShiftIds.size() && i < 5; ++i) {
        const bool withDefect = i == 1 || i == 2;
        const qsizetype vehicle = kRotaVehicles[i];
        const QString checkId = seedId();
        // Must follow the same even and odd rule as the rota, or a check would fall outside its
        // shift.
        const int start = i % 2 == 0 ? 6 : 13;
        // Walked round half an hour into the shift: after even a late clock-in.
        if (QDateTime(monday, QTime(start, 46), QTimeZone("Europe/London")) > now)
            continue;
        Json defectIds = Json::array();
        // Held back until the check row is in, because each defect names its check by id while the
        // check lists its defects' ids.
        QList<Json> defectRows;
        if (withDefect) {
            // Valid only for the second and third checks, where the index less one is 0 or 1;
            // withDefect guards it.
            const DefectSeed &seed = defects[i - 1];
            const QString defectId = seedId();
            defectIds.push_back(defectId);
            // Reported at 42 minutes past the hour, between the check's start at 30 and its
            // submission at 46. The checklist item id must be one of those used in the answers.
            defectRows.append(
                Json{{"id", defectId},
                     {"company_id", companyId},
                     {"vehicle_id", vehicleIds.at(vehicle)},
                     {"vehicle_registration_snapshot", kVehicles[vehicle].registration},
                     {"check_id", checkId},
                     {"shift_id", mondayShiftIds.at(i)},
                     {"reported_by_driver_id", driverIds.at(i)},
                     {"reported_by_name_snapshot", kDrivers[i].name},
                     {"category", seed.category},
                     {"description", seed.description},
                     {"severity", seed.severity},
                     {"status", seed.status},
                     {"checklist_item_id", i == 1 ? "lights" : "tyres"},
                     // What the vehicle's record holds of it, there and here.
                     {"vehicle_status", kVehicles[vehicle].status},
                     {"reported_at", ukTime(monday, start, 42)}});
        }
        // The 16 minutes between start and submission are the 960 seconds given as the duration.
        // The mileage and registration are copied from the vehicle table, and the status follows
        // from whether a defect was raised.
        backend.insertRows(
            QStringLiteral("walkaround_checks"),
            Json{{"id", checkId},
                 {"company_id", companyId},
                 {"vehicle_id", vehicleIds.at(vehicle)},
                 {"registration_snapshot", kVehicles[vehicle].registration},
                 {"driver_id", driverIds.at(i)},
                 {"driver_name_snapshot", kDrivers[i].name},
                 {"mileage", kVehicles[vehicle].mileage},
                 {"started_at", ukTime(monday, start, 30)},
                 {"submitted_at", ukTime(monday, start, 46)},
                 {"checklist_snapshot", answers(withDefect ? &defects[i - 1] : nullptr)},
                 {"status", withDefect ? "defectReported" : "pass"},
                 {"fuel_level", kFuelLevels[i % 4]},
                 {"tyre_tread_depths", treadDepths(i, vehicle)},
                 {"duration_seconds", 960},
                 {"defect_ids", defectIds},
                 {"shift_id", mondayShiftIds.at(i)},
                 {"client_operation_id", seedId()}});
        for (const Json &row : defectRows)
            backend.insertRows(QStringLiteral("defects"), row);
    }
    // Comes after the drivers and vehicles are complete, since it reads both lists by position.
    seedModuleRecords(backend, companyId, officeId, driverIds, vehicleIds, monday, now);
    // An open invite, for trying the sign-in page's "Have an invite code?" on a phone build.
    backend.insertRows(QStringLiteral("driver_invites"),
                       Json{{"company_id", companyId},
                            {"code", kDemoInviteCode},
                            {"display_name", "New Driver"},
                            {"membership_role", "driver"}});
    // The office sign-in comes first and the driver's second. The driver's is the first driver
    // account, with the email built from the domain chosen above.
    return DemoSignIns{DemoSignIn{kOfficeEmail, officePassword}, driverSignIn};
}

} // namespace localbackend
