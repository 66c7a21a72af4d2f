/*
 * Runs one server function call at a time against two copies of the same demo workplace, an
 * in-process local backend and a throwaway PostgreSQL that holds the project's migrations, and
 * gives back what each side answered and changed. instance() lays the world once: the clock, the
 * local seed, the cluster and its migrations, the seed's snapshot copied into PostgreSQL, then the
 * catalog of public functions. run() resolves a case's placeholders, puts the local seed back,
 * makes the call on both sides as the same caller and turns answers and table changes into
 * comparable Json. Both sides read the moment in m_now, which run() moves on before each case.
 * PostgreSQL is brought back to the seed by rolling back the transaction that callHosted() opens,
 * so no step may leave that transaction open.
 */
#include "hosted/hosted_world.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTimeZone>
#include <QUuid>
#include <algorithm>
#include <stdexcept>

#include "hosted/answer_comparison.h"
#include "hosted/pg_session.h"
#include "hosted/throwaway_cluster.h"
#include "localbackend/demo_backend.h"
#include "localbackend/demo_seed.h"
#include "localbackend/functions/functions.h"
#include "platform/time/clock.h"
#include "platform/time/date_time.h"

namespace hosted {

namespace {

using localbackend::HttpRequest;
using localbackend::HttpResponse;
using localbackend::LocalBackend;

// Owns the one world of the process. As a static inside a function it is made on first use, and
// shutDown() can empty it early, so the destructor stops the server then and not during the
// process's own teardown.
std::unique_ptr<HostedWorld> &worldSlot()
{
    static std::unique_ptr<HostedWorld> world;
    return world;
}

// Why the world could not be laid; empty means no attempt has failed. It is kept so that later
// cases fail at once with the same reason and do not each start another cluster.
QString &worldFailure()
{
    static QString failure;
    return failure;
}

// The ids of the versions the seed's uploaded vehicle-document files are stored under.
constexpr const char *kUploadedVersionId = "0f5e2b1c-7a4d-4c3e-9b8a-6d1e2f3a4b5c";
// Goes to the document that already has a current file, the id above to one that has none.
constexpr const char *kReplacementVersionId = "1a6f3c2d-8b5e-4d4f-8c9b-7e2f3a4b5c6d";
// The operation id under which the seed's driver already sent a fleet cost.
constexpr const char *kSentFleetOperationId = "seeded-fleet-operation";

// Without braces, the form PostgreSQL prints a uuid in, so an id made here still reads the same
// after a trip through the database.
QString worldNewId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Identifiers cannot be sent as bound parameters, so they are quoted into the statement: a quote
// inside the name is doubled, and a"b becomes "a""b".
QString quotedName(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The one shape a refusal takes on both sides, so that the two can be compared field by field.
// Empty details or hint become null, which makes an absent text and an empty one equal.
Json errorAnswer(const QString &code, const QString &message, const QString &details,
                 const QString &hint)
{
    const auto orNull = [](const QString &text) { return text.isEmpty() ? Json() : Json(text); };
    return Json{{"error",
                 {{"code", code},
                  {"message", message},
                  {"details", orNull(details)},
                  {"hint", orNull(hint)}}}};
}

// The function PostgREST would pick for the parameters sent: every key one of its inputs, and
// every input without a default given.
const CatalogFunction *chosenFunction(const QList<CatalogFunction> &overloads,
                                      const QStringList &keys)
{
    // The first match in catalog order wins. For inputs a, b, c with one default, the keys {a, b}
    // and {a, b, c} match, {a, c} fails because b is required, and {a, b, d} fails because d is no
    // input.
    for (const CatalogFunction &function : overloads) {
        QStringList names;
        for (const CatalogFunction::Argument &argument : function.inputs)
            names.append(argument.name);
        const bool known = std::all_of(keys.cbegin(), keys.cend(),
                                       [&](const QString &key) { return names.contains(key); });
        // PostgreSQL allows defaults only on the last inputs, so a count is enough to tell them
        // apart: the first names.size() - defaults inputs must be sent.
        bool required = true;
        for (qsizetype i = 0; i < names.size() - function.defaults; ++i)
            required = required && keys.contains(names.at(i));
        if (known && required)
            return &function;
    }
    return nullptr;
}

// The local backend's PostgREST answer for a function it does not know, as the hosted one reads.
Json missingFunctionAnswer(const QString &name, const QStringList &keys)
{
    // The message is compared along with the code, so these sentences must match the local
    // backend's to the letter, with their own form for a call that sends no parameters.
    const QString signature = keys.isEmpty()
        ? QStringLiteral("public.%1 without parameters").arg(name)
        : QStringLiteral("public.%1(%2)").arg(name, keys.join(QStringLiteral(", ")));
    return errorAnswer(
        QStringLiteral("PGRST202"),
        QStringLiteral("Could not find the function %1 in the schema cache").arg(signature),
        QStringLiteral("Searched for the function public.%1 with parameters %2 or with a single "
                       "unnamed json/jsonb parameter, but no matches were found in the schema "
                       "cache.")
            .arg(name, keys.join(QStringLiteral(", "))),
        {});
}

// Anything that is not an array gives no rows, so a null passes for an empty table.
QList<Json> rowsOf(const Json &array)
{
    QList<Json> rows;
    if (array.is_array()) {
        for (const Json &row : array)
            rows.append(row);
    }
    return rows;
}

} // namespace

// Lays the world on the first call and returns the same one afterwards. A failure to lay it
// reaches the first caller as the original exception and later callers as a runtime_error with the
// same text.
HostedWorld &HostedWorld::instance()
{
    // Checked before the slot: after a failure the slot is still empty, and looking there first
    // would lay the world again.
    if (!worldFailure().isEmpty())
        throw std::runtime_error(worldFailure().toStdString());
    if (!worldSlot()) {
        try {
            worldSlot().reset(new HostedWorld);
        } catch (const std::exception &e) {
            // Since an empty text stands for no failure, an exception without a message gets one
            // of its own here; otherwise the next case would try again.
            worldFailure() = QString::fromUtf8(e.what());
            if (worldFailure().isEmpty())
                worldFailure() = QStringLiteral("the hosted world could not be laid");
            throw;
        }
    }
    return *worldSlot();
}

// Gives the reason to skip, or nothing when the cases should run. On CI a missing server is no
// reason to skip, so that a machine without PostgreSQL cannot pass by leaving the cases out.
std::optional<QString> HostedWorld::unavailable()
{
    const QString server
        = QDir(ThrowawayCluster::binaryFolder()).filePath(QStringLiteral("postgres"));
    if (QFile::exists(server) || !qEnvironmentVariableIsEmpty("CI"))
        return std::nullopt;
    return QStringLiteral("PostgreSQL 15 is not installed (no %1; see scripts/packages.txt)")
        .arg(server);
}

// Does nothing when no world was laid. A later instance() would lay a new one.
void HostedWorld::shutDown()
{
    worldSlot().reset();
}

namespace {

// The demo seed's rows hang on the day and the hour it is laid at (the rota's week, who is out,
// which vehicle is in use); the cases are written against this one evening.
QDateTime seedMoment()
{
    // 17 December 2026 is a Thursday, and in December London keeps the same time as UTC, so the
    // date is the same in both.
    return QDateTime(QDate(2026, 12, 17), QTime(21, 30), QTimeZone::utc());
}

} // namespace

// The order of the steps matters. The clock is fixed before anything reads it, the local seed is
// complete before it is copied, the migrations are in place before rows are loaded into their
// tables, and the catalog is read from the migrated functions.
HostedWorld::HostedWorld()
    : m_now(std::make_shared<QDateTime>(seedMoment()))
{
    // From here the world's time runs on from the seed's evening; moment() adds what this timer
    // has counted.
    m_sinceSeed.start();
    followTheMoment();
    // Laid before the server starts, because its snapshot is what loadSeedIntoPostgres() copies. A
    // demo seed that lacks a needed row is thus reported without waiting for a cluster.
    layLocalSeed();
    m_cluster = std::make_unique<ThrowawayCluster>();
    // The platform lays its own part as its superuser; the project's migrations are pushed with
    // the platform's tool as postgres, which is none.
    m_cluster->apply(sqlFilesIn(QStringLiteral(PLIMSORRA_SOURCE_DIR "/supabase/tests/platform")),
                     QStringLiteral("supabase_admin"));
    m_cluster->push(QStringLiteral(PLIMSORRA_SOURCE_DIR "/scripts/supabase-cli/supabase"),
                    QStringLiteral(PLIMSORRA_SOURCE_DIR "/supabase"));
    // One session serves the loading, the catalog and every case, so what a case sets on it has to
    // end with that case's transaction.
    m_pg = std::make_unique<PgSession>(m_cluster->connectionString());
    loadSeedIntoPostgres();
    readCatalog();
}

HostedWorld::~HostedWorld()
{
    // The session goes before the server it is connected to.
    m_pg.reset();
    m_cluster.reset();
    // The clock function set by followTheMoment() holds its own share of the moment, so without
    // this the process would go on reading the last case's time after the world is gone.
    platform::Clock::reset();
}

// The seed's evening plus the real time since it was laid: 90 seconds after laying, it is
// 21:31:30. run() copies this into m_now once per case, and both calls of the case then read that
// frozen value.
QDateTime HostedWorld::moment() const
{
    return seedMoment().addMSecs(m_sinceSeed.elapsed());
}

// Points the process clock at m_now. The function captures the shared value and not this object,
// so a new time written into *m_now is seen without setting the clock again.
void HostedWorld::followTheMoment()
{
    // Handlers that read the process clock read the same moment as the backend's clock. Every
    // case starts on the real clock, so each call sets it again.
    const std::shared_ptr<QDateTime> now = m_now;
    platform::Clock::setNow([now] { return platform::DateTime::fromQDateTime(*now); });
}

// Makes the local backend and its demo seed, adds the rows that the cases need beyond it, signs in
// the named users and takes the snapshot both sides start from. A row added after the snapshot
// would be lost at the first restore(), so additions belong before it. Throws when the demo seed
// no longer holds a row that the additions hang on.
void HostedWorld::layLocalSeed()
{
    localbackend::LocalBackendOptions options = localbackend::LocalBackendOptions::generated();
    // The work of hashing a password grows with this count, and a run makes several accounts, so a
    // low count keeps the laying quick.
    options.passwordHashIterations = 10;
    // Tokens are issued once, while the seed is laid, and serve every case after that, so they
    // must outlast the whole run: 7 × 24 × 3600 is 604800 seconds, a week.
    options.accessTokenLifetimeSeconds = 7 * 24 * 3600;
    // The local backend's time is the time of the call the case makes, as PostgreSQL's now() is.
    const std::shared_ptr<QDateTime> now = m_now;
    options.clock = [now] { return *now; };
    m_local = std::make_unique<LocalBackend>(std::move(options));
    localbackend::functions::registerAll(*m_local);
    m_local->setSavesEachChange(false);

    // The day comes from the fixed moment and not from the machine's date, so the seed's weeks and
    // expiries fall the same way on each run.
    const QDate today = m_now->date();
    const localbackend::DemoSignIns signIns = localbackend::seedDemoWorkplace(
        *m_local, today, QStringLiteral("office-password"), QStringLiteral("driver-password"));
    localbackend::DemoBackend::seedAreas(*m_local, today);

    // Keyed by the address in lower case, and looked up the same way, so the case an address is
    // written in does not matter.
    QHash<QString, QString> idsByEmail;
    const Json laid = m_local->snapshot();
    for (const Json &user : laid["auth"]["users"])
        idsByEmail.insert(platform::json::stringAt(user, "email").toLower(),
                          platform::json::stringAt(user, "id"));
    const QString office = idsByEmail.value(signIns.office.email.toLower());
    const QString driver = idsByEmail.value(signIns.driver.email.toLower());
    // The demo names one driver's sign-in. A second driver is found as another account at the same
    // mail domain, the part after the @.
    const QString driverDomain = signIns.driver.email.section(QLatin1Char('@'), 1);
    QString otherDriver;
    for (auto it = idsByEmail.cbegin(); it != idsByEmail.cend(); ++it) {
        if (it.key().endsWith(QLatin1Char('@') + driverDomain) && it.value() != driver)
            otherDriver = it.value();
    }
    // Stops here and not later: with an empty id the rows below would belong to nobody, and cases
    // would fail far from the cause.
    if (office.isEmpty() || driver.isEmpty() || otherDriver.isEmpty())
        throw std::runtime_error("the demo seed no longer has an office user and two drivers "
                                 "with accounts");

    QString company;
    QString sisterCompany;
    // The first membership of the office user in row order gives the main workplace, and a further
    // one gives the sister workplace. With a single membership sisterCompany stays empty.
    for (const Json &membership : m_local->rows(QStringLiteral("company_memberships"))) {
        if (platform::json::stringAt(membership, "user_id") != office)
            continue;
        (company.isEmpty() ? company : sisterCompany)
            = platform::json::stringAt(membership, "company_id");
    }

    // A member's rows in a workplace: the membership and the members' view of them.
    const auto join = [&](const QString &companyId, const QString &id, const char *role,
                          const QString &email, const QString &name, bool active) {
        // The role decides the three office flags together: an office member is account owner with
        // office access, and a driver is neither.
        const bool isOffice = QLatin1String(role) == QLatin1String("office");
        m_local->insertRows(QStringLiteral("company_memberships"),
                            Json{{"company_id", companyId},
                                 {"user_id", id},
                                 {"role", role},
                                 {"is_active", active},
                                 {"is_account_owner", isOffice},
                                 {"office_access", isOffice}});
        m_local->insertRows(QStringLiteral("company_user_profiles"),
                            Json{{"user_id", id},
                                 {"company_id", companyId},
                                 {"role", role},
                                 {"display_name", name},
                                 {"email", email},
                                 {"account_owner", isOffice},
                                 {"office_access", isOffice},
                                 {"active", active}});
    };
    // Makes the account and its profile, and a membership only when a workplace is given. Without
    // one, role and active have no effect: that is how the outsider and the invitee belong
    // nowhere.
    const auto person = [&](const QString &companyId, const char *role, const QString &email,
                            const QString &name, bool active) {
        const QString id = m_local->createUser(email, QStringLiteral("password"),
                                               Json{{"display_name", name}}, true);
        m_local->insertRows(QStringLiteral("profiles"),
                            Json{{"id", id}, {"display_name", name}, {"email", email}});
        if (!companyId.isEmpty())
            join(companyId, id, role, email, name, active);
        return id;
    };
    // A workplace of its own, for the refusals across workplaces.
    const QString otherCompany = worldNewId();
    // The company row names its owner and the membership names the company, so the account is made
    // first without a workplace, then the company, then the membership that ties them.
    const QString otherOffice = person({}, "office", QStringLiteral("office@hamble-couriers.test"),
                                       QStringLiteral("Priya Nair"), true);
    m_local->insertRows(QStringLiteral("companies"),
                        Json{{"id", otherCompany},
                             {"name", "Hamble Couriers"},
                             {"owner_id", otherOffice},
                             {"timezone", "Europe/London"}});
    join(otherCompany, otherOffice, "office", QStringLiteral("office@hamble-couriers.test"),
         QStringLiteral("Priya Nair"), true);
    const QString elsewhereDriver
        = person(otherCompany, "driver", QStringLiteral("driver@hamble-couriers.test"),
                 QStringLiteral("Tom Ellis"), true);
    // A vehicle and a type of incident of its own, so that its members' calls reach the point
    // where they name workplace A's records.
    m_local->insertRows(QStringLiteral("vehicles"),
                        Json{{"company_id", otherCompany},
                             {"registration", "HC24 ELS"},
                             {"operational_status", "available"},
                             {"latest_mileage", 1000}});
    m_local->insertRows(QStringLiteral("incident_types"),
                        Json{{"company_id", otherCompany},
                             {"type_key", "collision"},
                             {"name", "Collision"},
                             {"is_builtin", true},
                             {"display_order", 0}});
    // The membership is inactive, but the account stays and is signed in below, so a case can call
    // as someone who has left the workplace.
    const QString formerDriver
        = person(company, "driver", QStringLiteral("former.driver@solent-freight.test"),
                 QStringLiteral("Gary Former"), false);
    const QString outsider = person({}, "", QStringLiteral("outsider@example.test"),
                                    QStringLiteral("Olive Outsider"), true);
    // The address the demo's office invite was made for, not yet a member anywhere.
    const QString invitee = person({}, "", QStringLiteral("planner@example.com"),
                                   QStringLiteral("Ivy Invitee"), true);

    // What the office already took out of its reports, so that doing it again can be tried.
    const auto firstOf = [&](const char *table) {
        // Takes the first row of the main workplace in table order. A table without one stops the
        // laying with the table's name, because the rows that use this would otherwise point at
        // nothing.
        for (const Json &row : m_local->rows(QLatin1String(table))) {
            if (platform::json::stringAt(row, "company_id") == company)
                return platform::json::stringAt(row, "id");
        }
        throw std::runtime_error(std::string("the demo seed has no ") + table);
    };
    m_local->insertRows(QStringLiteral("report_entry_hides"),
                        Json{{"company_id", company},
                             {"entity_type", "walkaround_check"},
                             {"entity_id", firstOf("walkaround_checks")},
                             {"reason", "Duplicate check"},
                             {"hidden_by", office}});
    m_local->insertRows(QStringLiteral("attendance_office_deletes"),
                        Json{{"company_id", company},
                             {"shift_id", firstOf("shifts")},
                             {"reason", "Entered twice"},
                             {"deleted_by", office}});
    // A risk the office dismissed before the period the risk cases ask for.
    m_local->insertRows(QStringLiteral("compliance_risks"),
                        Json{{"company_id", company},
                             {"category", "driver_compliance"},
                             {"severity", "low"},
                             {"title", "Eyesight check overdue"},
                             {"detected_at", "2026-10-20T07:00:00Z"},
                             {"status", "dismissed"},
                             {"dismissed_at", "2026-11-02T09:00:00Z"},
                             {"dismissed_reason", "Checked at the depot"}});
    // A colleague's phone already told of being at the depot, under an event id of its own.
    m_local->insertRows(QStringLiteral("presence_evidence"),
                        Json{{"company_id", company},
                             {"driver_id", otherDriver},
                             {"depot_id", firstOf("depots")},
                             {"method", "geofence"},
                             {"detected_at", "2026-12-01T06:00:00Z"},
                             {"source_event_id", "android-region-0042"}});
    // One setup code still open and one spent, for the shared devices' registration.
    m_local->insertRows(QStringLiteral("device_setup_codes"),
                        Json::array({Json{{"code", "246810"}, {"company_id", company}},
                                     Json{{"code", "135790"},
                                          {"company_id", company},
                                          {"used_at", "2026-12-01T09:00:00Z"}}}));
    // An invite the driver has already redeemed.
    m_local->insertRows(QStringLiteral("driver_invites"),
                        Json{{"company_id", company},
                             {"code", "QV-SPENT1"},
                             {"display_name", "Spent Invite"},
                             {"membership_role", "driver"},
                             {"is_active", false},
                             {"accepted_by", driver},
                             {"accepted_at", "2026-12-01T09:00:00Z"}});
    // The driver checked in for tomorrow's first shift and not yet out, for the clock-outs.
    const QString tomorrow = today.addDays(1).toString(Qt::ISODate);
    // Times are held as ISO text, so tomorrow's shifts are those whose start begins with
    // 2026-12-18. Only the driver's own shifts still in status scheduled count, and the first of
    // them in row order is taken.
    for (const Json &shift : m_local->rows(QStringLiteral("shifts"))) {
        if (platform::json::stringAt(shift, "driver_id") != driver
            || platform::json::stringAt(shift, "status") != QLatin1String("scheduled")
            || !platform::json::stringAt(shift, "scheduled_start").startsWith(tomorrow))
            continue;
        // The names, the depot and the times are copied from the shift so that the two rows agree.
        // The driver arrives exactly at the scheduled start, and no end is given, which leaves the
        // attendance open for a clock-out.
        m_local->insertRows(QStringLiteral("attendance"),
                            Json{{"shift_id", shift["id"]},
                                 {"company_id", shift["company_id"]},
                                 {"driver_id", driver},
                                 {"driver_name_snapshot", shift["driver_name_snapshot"]},
                                 {"depot_id", shift["depot_id"]},
                                 {"depot_name_snapshot", shift["depot_name_snapshot"]},
                                 {"scheduled_start", shift["scheduled_start"]},
                                 {"scheduled_end", shift["scheduled_end"]},
                                 {"actual_start", shift["scheduled_start"]},
                                 {"status", "arrived"},
                                 {"check_in_method", "manual"}});
        break;
    }

    // A driver's file uploaded for a record and not yet registered, for the functions that
    // register what the app stored.
    QString evidenceRecord;
    // Takes the first record of the driver that is not archived; a row without the archived_at key
    // counts as not archived, like one that holds null.
    for (const Json &record : m_local->rows(QStringLiteral("driver_compliance_records"))) {
        if (platform::json::stringAt(record, "driver_id") == driver
            && record.value("archived_at", Json()).is_null() && evidenceRecord.isEmpty())
            evidenceRecord = platform::json::stringAt(record, "id");
    }
    if (evidenceRecord.isEmpty())
        throw std::runtime_error("the demo seed has no compliance record of the driver");
    // The path below is workplace, driver, record and this id. Both sides get the file at the same
    // path, since stored objects are copied to PostgreSQL with the rest of the snapshot.
    const QString uploadedEvidence = QStringLiteral("6b7f3a52-8c1e-4d2a-9f40-1c2d3e4f5a6b");
    m_local->putObject(QStringLiteral("driver-compliance-evidence"),
                       company + QLatin1Char('/') + driver + QLatin1Char('/') + evidenceRecord
                           + QLatin1Char('/') + uploadedEvidence,
                       QByteArray("%PDF-1.4 evidence"), QStringLiteral("application/pdf"));
    // These two names let a case point at the very record and file that make up the end of that
    // path.
    m_names.insert(QStringLiteral("uploaded_evidence_record"), Json(evidenceRecord));
    m_names.insert(QStringLiteral("uploaded_evidence"), Json(uploadedEvidence));

    // Files uploaded for vehicle documents and not yet registered, so that registering one can
    // be tried: as the first version of the document soonest to expire that has none, and in
    // place of the current file of the first document that has one (neither archived).
    const auto soonest = [&](bool withFile) {
        std::optional<Json> found;
        // ISO dates sort as text in order of time. A document without an expiry sorts as
        // 9999-99-99, after every real date, and the id at the end settles equal dates, so the
        // choice does not hang on row order.
        const auto sortKey = [](const Json &document) {
            const QString day = platform::json::stringAt(document, "expiry_date");
            return (day.isEmpty() ? QStringLiteral("9999-99-99") : day)
                + platform::json::stringAt(document, "id");
        };
        // The comparison with withFile picks the half that is wanted: for false the current
        // version must be null, for true it must not be.
        for (const Json &row : m_local->rows(QStringLiteral("vehicle_documents"))) {
            if (platform::json::stringAt(row, "company_id") == company
                && row.value("archived_at", Json()).is_null()
                && row.value("current_version_id", Json()).is_null() != withFile
                && (!found || sortKey(row) < sortKey(*found)))
                found = row;
        }
        if (!found)
            throw std::runtime_error("the demo seed has no vehicle document to upload a file for");
        return *found;
    };
    // Each path is workplace, vehicle, document and version id, so the vehicle must be the
    // document's own. Only the file is stored here; the document's row is left as it was.
    for (const auto &[document, versionId] : {std::pair{soonest(false), kUploadedVersionId},
                                              std::pair{soonest(true), kReplacementVersionId}})
        m_local->putObject(
            QStringLiteral("vehicle-documents"),
            QStringList{company, platform::json::stringAt(document, "vehicle_id"),
                        platform::json::stringAt(document, "id"), QLatin1String(versionId)}
                .join(QLatin1Char('/')),
            QByteArrayLiteral("%PDF-1.4 uploaded"), QStringLiteral("application/pdf"));

    // A cost the driver sent from the phone under an operation id, so that sending it again can
    // be tried (a parking charge: it raises no alert).
    QString fleetVehicle;
    for (const Json &vehicle : m_local->rows(QStringLiteral("vehicles"))) {
        if (platform::json::stringAt(vehicle, "company_id") == company && fleetVehicle.isEmpty())
            fleetVehicle = platform::json::stringAt(vehicle, "id");
    }
    m_local->insertRows(QStringLiteral("fleet_usage_events"),
                        Json{{"company_id", company},
                             {"vehicle_id", fleetVehicle},
                             {"driver_id", driver},
                             {"client_operation_id", kSentFleetOperationId},
                             {"event_type", "other_cost"},
                             {"event_date", m_now->toString(Qt::ISODateWithMs)},
                             {"other_cost_subtype", "parking"},
                             {"other_cost", 4}});

    // A type with a built-in seed and the workplace's own template, whose items try what the
    // driver's checklist leaves out: a disabled item, one tied to a feature, one of no section.
    const Json edgeItems = Json::array(
        {Json{{"id", "edge-seatbelts"},
              {"catalogItemId", "seatbelts"},
              {"title", "Seat belts"},
              {"category", "passengerEquipment"},
              {"critical", "yes"},
              {"displayOrder", 5},
              {"isCustom", false}},
         Json{{"id", "edge-lift"},
              {"title", "Wheelchair lift"},
              {"category", "passengerEquipment"},
              {"conditionalFeatureKey", "wheelchairLift"},
              {"photoRequiredOnFailure", true},
              {"notesRequiredOnFailure", false}},
         Json{{"id", "edge-off"},
              {"title", "Retired item"},
              {"category", "general"},
              {"enabled", false}},
         Json{{"id", "edge-nowhere"}, {"title", "Unsorted item"}, {"category", "elsewhere"}},
         Json{{"id", "edge-horn"},
              {"title", "Horn"},
              {"category", "driverSeat"},
              {"critical", true}}});
    // Both templates are published and for the same vehicle type, so a choice has to be made
    // between the built-in seed and the workplace's own. The own one carries a publishing time
    // with a quarter of a second, which tries how each side writes fractions, and items that leave
    // keys out or give critical once as the text "yes" and once as true.
    m_local->insertRows(QStringLiteral("company_checklist_templates"),
                        Json::array({Json{{"id", "edge-minibus-seed"},
                                          {"company_id", company},
                                          {"name", "Built-in minibus walkaround"},
                                          {"vehicle_type", "minibus"},
                                          {"status", "published"},
                                          {"is_builtin_seed", true},
                                          {"items", Json::array()}},
                                     Json{{"id", "edge-minibus-own"},
                                          {"company_id", company},
                                          {"name", "Solent minibus walkaround"},
                                          {"vehicle_type", "minibus"},
                                          {"version", 4},
                                          {"status", "published"},
                                          {"is_builtin_seed", false},
                                          {"published_at", "2026-12-01T09:30:00.25Z"},
                                          {"items", edgeItems}}}));
    // The driver asks for shift reminders a day ahead, so reminder cases have shifts to remind of.
    m_local->insertRows(QStringLiteral("driver_notification_preferences"),
                        Json{{"company_id", company},
                             {"user_id", driver},
                             {"notify_shift_changes", true},
                             {"notify_shift_reminders", true},
                             {"reminder_lead_minutes", 1440}});

    // One of the driver's requests carries a file, for the office's attachment filter.
    for (const Json &request : m_local->rows(QStringLiteral("driver_availability_requests"))) {
        if (platform::json::stringAt(request, "driver_id") != driver
            || platform::json::stringAt(request, "company_id") != company)
            continue;
        // Lays only the attachment's row; no file is stored at its path. Stopping after the first
        // request leaves any others of the driver's without a file, to stand on the other side of
        // the filter.
        m_local->insertRows(QStringLiteral("driver_availability_attachments"),
                            Json{{"company_id", company},
                                 {"request_id", request["id"]},
                                 {"driver_id", driver},
                                 {"storage_path",
                                  "companies/" + company.toStdString() + "/driver-availability/"
                                      + driver.toStdString() + "/fit-note.pdf"},
                                 {"original_filename", "fit-note.pdf"},
                                 {"mime_type", "application/pdf"},
                                 {"file_size_bytes", 48213},
                                 {"uploaded_by", driver}});
        break;
    }

    // The former driver still has a shift on record, beside a colleague's.
    for (const Json &shift : m_local->rows(QStringLiteral("shifts"))) {
        // Any scheduled shift of the workplace with a depot will do as the pattern; the first one
        // is taken.
        if (platform::json::stringAt(shift, "company_id") != company
            || platform::json::stringAt(shift, "status") != QLatin1String("scheduled")
            || platform::json::stringAt(shift, "depot_id").isEmpty())
            continue;
        // The copy keeps the times and the depot, so both shifts stand side by side. It needs an
        // id of its own, and the name snapshot has to change with the driver id, because the row
        // stores the name itself.
        Json copy = shift;
        copy["id"] = worldNewId();
        copy["driver_id"] = formerDriver;
        copy["driver_name_snapshot"] = "Gary Former";
        m_local->insertRows(QStringLiteral("shifts"), copy);
        break;
    }

    // The names a case may give as its caller. The same names work as placeholders, where they
    // stand for the user's id.
    const QHash<QString, QString> users{{QStringLiteral("office"), office},
                                        {QStringLiteral("driver"), driver},
                                        {QStringLiteral("other_driver"), otherDriver},
                                        {QStringLiteral("former_driver"), formerDriver},
                                        {QStringLiteral("other_office"), otherOffice},
                                        {QStringLiteral("elsewhere_driver"), elsewhereDriver},
                                        {QStringLiteral("outsider"), outsider},
                                        {QStringLiteral("invitee"), invitee}};
    for (auto it = users.cbegin(); it != users.cend(); ++it) {
        // Signing in comes before the snapshot, so whatever the backend records of a session is
        // part of what each restore() puts back, and the token taken here goes on working from
        // case to case.
        const Json session = m_local->signIn(it.value());
        m_callers.insert(it.key(),
                         Caller{it.value(), platform::json::stringAt(session, "access_token")});
        m_names.insert(it.key(), Json(it.value()));
    }
    // Has no user id and bears the anon key as its token; callHosted() picks the anon role by the
    // empty id. It gets no entry in m_names, as there is no id for a placeholder to stand for.
    m_callers.insert(QStringLiteral("anon"), Caller{QString(), m_local->anonKey()});
    m_names.insert(QStringLiteral("company"), Json(company));
    m_names.insert(QStringLiteral("sister_company"), Json(sisterCompany));
    m_names.insert(QStringLiteral("other_company"), Json(otherCompany));
    m_names.insert(QStringLiteral("today"), Json(today.toString(Qt::ISODate)));
    // Qt numbers the days from 1 for Monday to 7 for Sunday. For Thursday, day 4, this adds 1 - 4
    // = -3 days and gives 14 December; on a Sunday it would go back six days to the Monday before.
    m_names.insert(QStringLiteral("monday"),
                   Json(today.addDays(1 - today.dayOfWeek()).toString(Qt::ISODate)));

    // What every case starts from: restored into the local backend before each call, and copied
    // once into PostgreSQL.
    m_seed = m_local->snapshot();
    // The ids that exist before any case runs, which run() hands to the comparison. The accounts'
    // ids are added on their own because they lie under auth and not among the tables, and in
    // lower case so that the spelling is uniform.
    collectUuids(m_seed["tables"], m_seedIds);
    for (const Json &user : m_seed["auth"]["users"])
        m_seedIds.insert(platform::json::stringAt(user, "id").toLower());

    // For writing cases: the seed as both sides hold it.
    const QString dumpPath = qEnvironmentVariable("PLIMSORRA_HOSTED_SEED_OUT");
    // Written before PostgreSQL is started, so the seed can be looked at even when loading it
    // there fails.
    if (!dumpPath.isEmpty()) {
        QFile file(dumpPath);
        Json names = Json::object();
        for (auto it = m_names.cbegin(); it != m_names.cend(); ++it)
            names[it.key().toStdString()] = it.value();
        if (file.open(QIODevice::WriteOnly))
            file.write(platform::json::dump(
                Json{{"names", names}, {"tables", m_seed["tables"]}, {"auth", m_seed["auth"]}}));
    }
}

// Copies the snapshot into the migrated database: the accounts, the rows of each table and the
// stored files. Afterwards it turns the database's clock to the moment that each case sets.
void HostedWorld::loadSeedIntoPostgres()
{
    PgSession &pg = *m_pg;
    // In this mode ordinary triggers and foreign key checks do not fire. The tables can then be
    // loaded in whatever order the snapshot lists them, and no trigger adds to or alters the
    // seed's rows.
    pg.must(QStringLiteral("set session_replication_role = replica"));
    const auto columnsOf = [&](const QString &relation) {
        // Leaves out system columns, dropped columns and generated ones; PostgreSQL refuses values
        // for a generated column.
        const SqlAnswer answer = pg.must(
            QStringLiteral("select attname from pg_attribute where attrelid = $1::regclass "
                           "and attnum > 0 and not attisdropped and attgenerated = '' "
                           "order by attnum"),
            {relation});
        QStringList columns;
        for (const auto &row : answer.rows)
            columns.append(row.first().value_or(QString()));
        return columns;
    };
    // Sends all rows as one JSON parameter and lets PostgreSQL turn each value into its column's
    // type. A listed column that a row lacks is written as null and not as its default, so callers
    // must list only the columns that the rows carry.
    const auto load = [&](const QString &relation, const QStringList &columns, const Json &rows) {
        QStringList quoted;
        for (const QString &column : columns)
            quoted.append(quotedName(column));
        const QString list = quoted.join(QStringLiteral(", "));
        // For a table vehicles with the columns id and name this reads: insert into
        // public."vehicles" ("id", "name") select "id", "name" from
        // jsonb_populate_recordset(null::public."vehicles", $1::jsonb).
        pg.must(QStringLiteral("insert into %1 (%2) select %2 from "
                               "jsonb_populate_recordset(null::%1, $1::jsonb)")
                    .arg(relation, list),
                {platform::json::dumpString(rows)},
                QStringLiteral("loading the seed's %1").arg(relation));
    };

    const QStringList userColumns = columnsOf(QStringLiteral("auth.users"));
    Json users = Json::array();
    // The local backend calls the metadata user_metadata, the platform raw_user_meta_data.
    // Password hashes and sessions are not copied, since callHosted() sets the caller's claims
    // itself and does not sign in.
    for (const Json &user : m_seed["auth"]["users"])
        users.push_back(Json{{"id", user["id"]},
                             {"email", user["email"]},
                             {"raw_user_meta_data", user.value("user_metadata", Json::object())}});
    QStringList userList;
    // Sends only those of the three columns that the laid auth.users table has.
    for (const char *column : {"id", "email", "raw_user_meta_data"}) {
        if (userColumns.contains(QLatin1String(column)))
            userList.append(QLatin1String(column));
    }
    load(QStringLiteral("auth.users"), userList, users);

    for (const auto &[name, rows] : m_seed["tables"].items()) {
        const QString table = QString::fromStdString(name);
        const localbackend::TableSchema *declared = m_local->schema().table(table);
        const QString relation = QStringLiteral("public.") + quotedName(table);
        // to_regclass gives null for a missing relation where a cast to regclass would raise an
        // error, so the failure below can say which seed table the migrations lack.
        const SqlAnswer exists
            = pg.must(QStringLiteral("select to_regclass($1) is not null"), {relation});
        if (exists.first() != QLatin1String("t"))
            throw std::runtime_error(
                ("the migrated database has no table " + table + " for the seed's rows")
                    .toStdString());
        QStringList columns;
        // Keeps the columns that both sides have. One that only the migrated table has would be
        // loaded as null if it were listed; left out, it takes its default.
        for (const QString &column : columnsOf(relation)) {
            if (declared && declared->column(column))
                columns.append(column);
        }
        load(relation, columns, rows);
    }
    // The stored files, by bucket and path, as the platform's storage lists them.
    Json objects = Json::array();
    for (const Json &object : m_seed["storage"].value("objects", Json::array()))
        objects.push_back(
            Json{{"bucket_id", object["bucket"]},
                 {"name", object["path"]},
                 {"owner_id", object.value("owner_id", Json())},
                 {"metadata", Json{{"mimetype", object.value("content_type", Json())}}}});
    if (!objects.empty())
        load(QStringLiteral("storage.objects"),
             {QStringLiteral("bucket_id"), QStringLiteral("name"), QStringLiteral("owner_id"),
              QStringLiteral("metadata")},
             objects);
    // Back to the normal mode before any case runs, because the triggers and foreign keys are part
    // of what a function call does. Rows already loaded are not checked again.
    pg.must(QStringLiteral("set session_replication_role = origin"));
    // The functions read the clock through this one function: it reads the moment each case
    // sets, so that both sides act at the same instant.
    pg.must(QStringLiteral(
        "create or replace function private.clock_now() returns timestamptz language sql stable "
        "set search_path = '' as $$ select coalesce(nullif(current_setting('plimsorra.test_now', "
        "true), '')::timestamptz, now()) $$"));
    // Columns stamped by their default read the same clock; on a hosted project both are now().
    pg.must(QStringLiteral(R"(
do $$
declare
    col record;
begin
    for col in select table_name, column_name from information_schema.columns
               where table_schema = 'public' and column_default in ('now()', 'CURRENT_TIMESTAMP')
    loop
        execute format('alter table public.%I alter column %I set default private.clock_now()',
                       col.table_name, col.column_name);
    end loop;
end $$)"));
}

// Fills m_catalog with the migrated functions of the public schema, by name. callHosted() uses it
// to choose the function and to write the call with its types.
void HostedWorld::readCatalog()
{
    // PostgreSQL leaves proallargtypes and proargmodes null when a function has plain inputs only,
    // so the query falls back to proargtypes and to as many 'i' modes as there are arguments.
    // Functions that belong to an extension are left out, as are procedures and aggregates. The
    // order by oid keeps overloads in a fixed order.
    const SqlAnswer answer = m_pg->must(QStringLiteral(R"(
select p.proname, p.proretset, format_type(p.prorettype, null), p.pronargdefaults,
       coalesce((select json_agg(json_build_object('name', a.name,
                                                   'type', format_type(a.type, null),
                                                   'mode', a.mode) order by a.n)
                 from unnest(coalesce(p.proallargtypes, p.proargtypes::oid[]),
                             coalesce(p.proargmodes::text[],
                                      array_fill('i'::text, array[p.pronargs::int])),
                             p.proargnames) with ordinality as a(type, mode, name, n)),
                '[]')::text
from pg_proc p
join pg_namespace n on n.oid = p.pronamespace
where n.nspname = 'public' and p.prokind = 'f'
  and not exists (select 1 from pg_depend d where d.objid = p.oid and d.deptype = 'e')
order by p.proname, p.oid)"));
    for (const auto &row : answer.rows) {
        CatalogFunction function;
        function.name = row.at(0).value_or(QString());
        function.returnsSet = row.at(1).value_or(QString()) == QLatin1String("t");
        function.returnType = row.at(2).value_or(QString());
        // The count covers the last inputs, which is how chosenFunction() tells required inputs
        // from optional ones.
        function.defaults = row.at(3).value_or(QStringLiteral("0")).toInt();
        for (const Json &argument : platform::json::parse(row.at(4).value_or(QString()).toUtf8())) {
            const QString mode = platform::json::stringAt(argument, "mode");
            // Keeps what a caller sends: in, inout and variadic arguments. Out arguments and the
            // columns of a returned table are part of the result, so for f(p_id uuid) returning
            // table(name text), with the modes i and t, only p_id stays.
            if (mode == QLatin1String("i") || mode == QLatin1String("b")
                || mode == QLatin1String("v"))
                function.inputs.append({platform::json::stringAt(argument, "name"),
                                        platform::json::stringAt(argument, "type")});
        }
        // Overloads of one name gather in one list, so a list longer than one means the function
        // is overloaded.
        m_catalog[function.name].append(function);
    }
}

QStringList HostedWorld::localFunctionNames() const
{
    return m_local->rpcNames();
}

// Finds what a placeholder stands for: first among the seed's names, then among the case file's
// own rows. Nothing is returned for a name that neither knows, and resolving the placeholder then
// fails with that name. Rows are read through the session that the calls use, so this has to run
// while no call's transaction is open.
std::optional<Json> HostedWorld::placeholder(const FunctionCase &call, const QString &name)
{
    if (const auto found = m_names.constFind(name); found != m_names.constEnd())
        return *found;
    const auto query = call.rows.constFind(name);
    if (query == call.rows.constEnd())
        return std::nullopt;
    // The area is part of the key because two case files may give the same name to different rows.
    // The row is read from the seed, which is the same for each case, so one reading serves them
    // all.
    const QString key = call.area + QLatin1Char('/') + name;
    if (const auto found = m_resolvedRows.constFind(key); found != m_resolvedRows.constEnd())
        return *found;
    // A row's query may use the seed's names, such as $company, but not other rows of the file.
    const QString sql
        = resolveQueryPlaceholders(*query, [this](const QString &inner) -> std::optional<Json> {
              const auto found = m_names.constFind(inner);
              return found == m_names.constEnd() ? std::nullopt : std::optional<Json>(*found);
          });
    // The inner select is a single value, so a query that matches nothing gives one null and not
    // an empty answer. With several matches limit 1 takes one, so a query that can match more
    // needs an order of its own.
    const SqlAnswer answer = m_pg->must(
        QStringLiteral("select (select to_jsonb(q) from (%1) q limit 1)::text").arg(sql), {},
        QStringLiteral("the row %1 of %2.json").arg(name, call.area));
    const Json row = answer.rows.isEmpty() || !answer.rows.first().first()
        ? Json()
        : platform::json::parse(answer.first().toUtf8());
    if (!row.is_object() || row.empty())
        throw std::runtime_error(
            ("the row " + name + " of " + call.area + ".json matches nothing in the seed")
                .toStdString());
    // A row of one column stands for the bare value, a wider row for an object: select id gives
    // the id itself, select id, name gives {"id": …, "name": …}.
    const Json value = row.size() == 1 ? row.begin().value() : row;
    m_resolvedRows.insert(key, value);
    return value;
}

// Makes the call as an HTTP request to the REST path, so the token and the form of the error are
// taken through the backend's own handling. Sets outcome to "ok" or to the code of the refusal,
// which the test holds against what the case expects.
Json HostedWorld::callLocal(const FunctionCase &call, const Json &params, QString &outcome)
{
    const Caller caller = m_callers.value(call.caller);
    HttpRequest request;
    request.method = "POST";
    request.path = "/rest/v1/rpc/" + call.function.toUtf8();
    request.headers = {{"apikey", m_local->anonKey().toUtf8()},
                       {"Authorization", "Bearer " + caller.accessToken.toUtf8()},
                       {"Content-Type", "application/json"}};
    request.body = platform::json::dump(params);
    const HttpResponse response = m_local->handle(request);
    // An empty body becomes null, the same result callHosted() gives for a function that returns
    // nothing.
    const Json body = response.body.trimmed().isEmpty()
        ? Json()
        : platform::json::parseOrDiscarded(response.body);
    if (response.status >= 400) {
        outcome = platform::json::stringAt(body, "code");
        return errorAnswer(outcome, platform::json::stringAt(body, "message"),
                           platform::json::stringAt(body, "details"),
                           platform::json::stringAt(body, "hint"));
    }
    outcome = QStringLiteral("ok");
    // A body that is not JSON is kept as its text, so it shows in the comparison and is not lost
    // in a parse error.
    return Json{{"result", body.is_discarded() ? Json(QString::fromUtf8(response.body)) : body}};
}

// Makes the call in PostgreSQL the way PostgREST would. An answer with "result" leaves the
// transaction open, so that the caller can read the changed rows and must then roll back. A
// refusal has been rolled back already, and for an unknown function no transaction was begun.
Json HostedWorld::callHosted(const FunctionCase &call, const Json &params,
                             QStringList &changedTables)
{
    QStringList keys;
    for (const auto &[key, value] : params.items())
        keys.append(QString::fromStdString(key));
    // A name that the catalog lacks gives an empty list and so ends in the same answer as
    // parameters that fit no overload.
    const CatalogFunction *function = chosenFunction(m_catalog.value(call.function), keys);
    if (!function)
        return missingFunctionAnswer(call.function, keys);

    QStringList record;
    QStringList arguments;
    // Only the keys sent are written into the call, so the function's own defaults fill in the
    // rest. For p_id of type uuid the record gets "p_id" uuid and the arguments get "p_id" :=
    // a."p_id".
    for (const QString &key : keys) {
        for (const CatalogFunction::Argument &argument : function->inputs) {
            if (argument.name == key)
                record.append(quotedName(key) + QLatin1Char(' ') + argument.type);
        }
        arguments.append(quotedName(key) + QStringLiteral(" := a.") + quotedName(key));
    }
    const QString invocation
        = QStringLiteral("public.%1(%2)")
              .arg(quotedName(call.function), arguments.join(QStringLiteral(", ")));
    // As PostgREST calls a function: the body read as a record of the function's inputs.
    const QString source = keys.isEmpty() ? QString()
                                          : QStringLiteral("json_to_record($1::json) as a(%1)")
                                                .arg(record.join(QStringLiteral(", ")));
    // One statement form for each kind of return. With p_id as above, a plain function f gives:
    // select to_jsonb(public."f"("p_id" := a."p_id"))::text from json_to_record($1::json) as
    // a("p_id" uuid). A set is gathered into one array, [] when it has no rows; its function
    // stands in the from list after a, whose columns it may use there. A void function answers
    // null.
    QString sql;
    if (function->returnsSet)
        sql = QStringLiteral(
                  "select coalesce(jsonb_agg(to_jsonb(r)), '[]'::jsonb)::text from %1%2 r")
                  .arg(source.isEmpty() ? QString() : source + QStringLiteral(", "), invocation);
    else if (function->returnType == QLatin1String("void"))
        sql = QStringLiteral("select null::text from (select %1%2) v")
                  .arg(invocation,
                       source.isEmpty() ? QString() : QStringLiteral(" from ") + source);
    else
        sql = QStringLiteral("select to_jsonb(%1)::text%2")
                  .arg(invocation,
                       source.isEmpty() ? QString() : QStringLiteral(" from ") + source);

    const Caller caller = m_callers.value(call.caller);
    // A caller without a user id acts as anon, and its claims then carry no sub.
    const QString role
        = caller.userId.isEmpty() ? QStringLiteral("anon") : QStringLiteral("authenticated");
    Json claims{{"role", role}};
    if (!caller.userId.isEmpty())
        claims = Json{{"sub", caller.userId}, {"role", role}};
    m_pg->must(QStringLiteral("begin"));
    // The last argument, true, limits each setting to this transaction, so the role, the claims
    // and the test's clock end with the rollback. Setting role makes the function run with the
    // caller's grants and row level security. The claims are given both as one JSON value and one
    // by one, so functions may read either form. The moment is the m_now that the local call has
    // just used.
    m_pg->must(QStringLiteral("select set_config('role', $1, true), "
                              "set_config('request.jwt.claims', $2, true), "
                              "set_config('request.jwt.claim.sub', $3, true), "
                              "set_config('request.jwt.claim.role', $1, true), "
                              "set_config('plimsorra.test_now', $4, true)"),
               {role, platform::json::dumpString(claims), caller.userId,
                platform::DateTime::fromQDateTime(*m_now).toUtcIsoString()});
    // A refusal is an answer to compare here, so this uses run(), which hands the failure back,
    // and not must().
    const SqlAnswer answer = m_pg->run(
        sql, keys.isEmpty() ? QStringList() : QStringList{platform::json::dumpString(params)});
    // After an error PostgreSQL takes no further statement in the transaction, so it is ended
    // here, which also undoes whatever the function had changed before it failed.
    if (!answer.ok()) {
        m_pg->must(QStringLiteral("rollback"));
        return errorAnswer(answer.failure->code, answer.failure->message, answer.failure->details,
                           answer.failure->hint);
    }
    const Json result = answer.rows.isEmpty() || !answer.rows.first().first()
        ? Json()
        : platform::json::parse(answer.first().toUtf8());
    // The tables are read next, and as the caller, row level security and missing grants could
    // hide changed rows. The session's own role is therefore taken back first.
    m_pg->must(QStringLiteral("reset role"));
    // Counts the rows written in the current transaction, so it has to be asked before the
    // rollback. A table counts even when an update left its values as they were; run() compares
    // the rows themselves. Tables outside the public schema are not compared.
    const SqlAnswer changed = m_pg->must(
        QStringLiteral("select relname from pg_stat_xact_user_tables where schemaname = 'public' "
                       "and n_tup_ins + n_tup_upd + n_tup_del > 0 order by relname"));
    for (const auto &row : changed.rows)
        changedTables.append(row.first().value_or(QString()));
    return Json{{"result", result}};
}

// Reads the table as the session sees it now: with the call's changes while its transaction is
// open, else the seed.
QList<Json> HostedWorld::hostedRows(const QString &table)
{
    const SqlAnswer answer = m_pg->must(
        QStringLiteral(
            "select coalesce(jsonb_agg(to_jsonb(t)), '[]'::jsonb)::text from public.%1 t")
            .arg(quotedName(table)));
    return rowsOf(platform::json::parse(answer.first().toUtf8()));
}

// Taken from the snapshot and not from the backend, so it does not matter that a call has already
// changed the backend's rows. A table the snapshot lacks has no rows.
const QList<Json> &HostedWorld::localSeedRows(const QString &table)
{
    if (!m_localSeedRows.contains(table))
        m_localSeedRows.insert(table,
                               rowsOf(m_seed["tables"].value(table.toStdString(), Json::array())));
    return m_localSeedRows[table];
}

// The first reading of a table is kept for all later cases, so it must happen while no call's
// transaction is open; otherwise that call's changes would pass for the seed. run() asks for these
// rows after the rollback.
const QList<Json> &HostedWorld::hostedSeedRows(const QString &table)
{
    if (!m_hostedSeedRows.contains(table))
        m_hostedSeedRows.insert(table, hostedRows(table));
    return m_hostedSeedRows[table];
}

// Runs one case on both sides and returns their answers and changes in comparable form. Throws
// when the case cannot be run at all, for an unknown caller or a placeholder without a value; a
// function that refuses the call is a normal result.
CaseRun HostedWorld::run(const FunctionCase &call)
{
    // Without this check a misspelled caller would be looked up as an empty one, which
    // callHosted() would take for anon.
    if (!m_callers.contains(call.caller))
        throw std::runtime_error(("no seed user is named " + call.caller).toStdString());
    const Json params = resolvePlaceholders(
        call.params, [&](const QString &name) { return placeholder(call, name); });

    // The scheduled jobs of the local backend catch up on the copy about to be dropped, so that
    // none runs inside the call: they are no part of the function.
    *m_now = moment();
    followTheMoment();
    // The moment has been moved on by now, so jobs that fall due by this case's time run in this
    // request. The restore after it then drops what they changed.
    m_local->handle(HttpRequest{
        "HEAD", "/rest/v1/companies", "limit=0", {{"apikey", m_local->anonKey().toUtf8()}}, {}});
    m_local->restore(m_seed);
    // These copies share memory with the backend's own lists until one of them is written, so
    // keeping them costs little and lets the loop further down spot the tables that were written.
    QHash<QString, QList<Json>> before;
    for (const localbackend::TableSchema &table : m_local->schema().tables())
        before.insert(table.name, m_local->rows(table.name));

    Normalising normalising;
    normalising.seedIds = &m_seedIds;
    normalising.keys = call.normalise;
    // The window of times taken as "now" opens one second, 1000000 microseconds, before the call
    // and closes one second after both calls are done. A case begun at 21:31:30.0 that takes 0.2
    // seconds gets 21:31:29.0 to 21:31:31.2.
    normalising.nowFromMicros = m_now->toMSecsSinceEpoch() * 1000 - 1000000;

    CaseRun run;
    run.answerHas = resolvePlaceholders(
        call.answerHas, [&](const QString &name) { return placeholder(call, name); });
    // Resolved before the calls as well, since looking up a row queries PostgreSQL and must not
    // fall inside the hosted call's transaction.
    run.rowsHave = resolvePlaceholders(
        call.rowsHave, [&](const QString &name) { return placeholder(call, name); });
    Json localAnswer = callLocal(call, params, run.localOutcome);
    QStringList hostedChanged;
    // The hosted side's rows after the call are read inside its transaction, before it is rolled
    // back; the rows before are the seed's, read once.
    QHash<QString, QList<Json>> hostedAfter;
    Json hostedAnswer;
    try {
        hostedAnswer = callHosted(call, params, hostedChanged);
        // Starts from the tables the hosted call wrote and adds those that the local call wrote,
        // so a change made on one side alone is looked at on both and shows as a difference.
        QStringList tables = hostedChanged;
        for (const localbackend::TableSchema &table : m_local->schema().tables()) {
            const QList<Json> now = m_local->rows(table.name);
            const QList<Json> &was = before[table.name];
            // A Qt list that is written while a copy of it exists moves to memory of its own. The
            // same size and the same address therefore mean that the table was not touched, and no
            // rows need comparing. A table listed without a real change does no harm, as the row
            // comparison below finds nothing in it.
            if ((now.size() != was.size() || now.constData() != was.constData())
                && !tables.contains(table.name))
                tables.append(table.name);
        }
        // A result means the transaction is still open. After a refusal it is already rolled back,
        // so hostedAfter stays empty and the hosted side counts as having changed nothing.
        if (hostedAnswer.contains("result")) {
            for (const QString &table : std::as_const(tables))
                hostedAfter.insert(table, hostedRows(table));
            m_pg->must(QStringLiteral("rollback"));
        }
        // From here the list holds the tables that either side wrote.
        hostedChanged = tables;
    } catch (...) {
        // The next case starts from the seed, whatever went wrong in this one.
        m_pg->run(QStringLiteral("rollback"));
        // The first failure is the one passed on. If no transaction was open, the rollback above
        // is only a warning to PostgreSQL.
        throw;
    }
    normalising.nowUntilMicros = moment().toMSecsSinceEpoch() * 1000 + 1000000;

    // A role without EXECUTE is refused by PostgreSQL before the function runs, with its own
    // sentence; the local backend runs every function and refuses inside it. Both are the
    // permission refusal the app maps from the code, so the sentences are not compared.
    if (hostedAnswer.contains("error") && localAnswer.contains("error")
        && hostedAnswer["error"]["code"] == Json("42501")
        && localAnswer["error"]["code"] == Json("42501")
        && hostedAnswer["error"]["message"]
            == Json(QStringLiteral("permission denied for function ") + call.function))
        hostedAnswer = localAnswer;

    // Sorted by table name, so the printed effects of both sides come in the same order.
    QMap<QString, Json> localEffects;
    QMap<QString, Json> hostedEffects;
    for (const QString &table : std::as_const(hostedChanged)) {
        const localbackend::TableSchema *declared = m_local->schema().table(table);
        if (!declared) {
            // The local side gets no entry for such a table, so the two sides differ and the case
            // fails with this text.
            hostedEffects.insert(table, Json("changed a table the local backend does not have"));
            continue;
        }
        // Brings the rows of both sides into one form by the table's declared columns, before and
        // after alike, so a mere difference in how a value is written does not count as a change.
        const auto canonical = [&](const QList<Json> &rows) {
            QList<Json> result;
            for (const Json &row : rows)
                result.append(canonicalRow(*declared, row));
            return result;
        };
        // Each side is measured against its own seed rows and not against the other's, so only
        // what the call did is compared.
        const Json local = tableChanges(*declared, canonical(localSeedRows(table)),
                                        canonical(m_local->rows(table)), normalising);
        // A null here adds no entry, so a table that is on the list for the other side's sake
        // leaves no trace on this one.
        if (!local.is_null())
            localEffects.insert(table, local);
        if (hostedAfter.contains(table)) {
            const Json hosted = tableChanges(*declared, canonical(hostedSeedRows(table)),
                                             canonical(hostedAfter.value(table)), normalising);
            if (!hosted.is_null())
                hostedEffects.insert(table, hosted);
        }
    }
    const auto effects = [](const QMap<QString, Json> &changes) {
        Json object = Json::object();
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            object[it.key().toStdString()] = it.value();
        return object;
    };
    const auto answerForm = [&](const Json &answer) {
        // Normalised before sorting, so that values which differ from side to side, such as
        // replaced keys, do not decide the order of an unordered list.
        Json form = normalised(canonicalJson(answer), normalising);
        if (call.unordered && form.contains("result") && form["result"].is_array())
            form["result"] = sortedArray(rowsOf(form["result"]));
        return form;
    };
    // Both sides have the same shape, so the test can compare them whole: an answer with a result
    // or an error, and the effects by table.
    run.local = Json{{"answer", answerForm(localAnswer)}, {"effects", effects(localEffects)}};
    run.hosted = Json{{"answer", answerForm(hostedAnswer)}, {"effects", effects(hostedEffects)}};
    return run;
}

} // namespace hosted
