#include "localbackend/demo_backend.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <optional>

#include "localbackend/demo_alerts_seed.h"
#include "localbackend/demo_announcements_seed.h"
#include "localbackend/demo_availability_seed.h"
#include "localbackend/demo_calendar_seed.h"
#include "localbackend/demo_checks_seed.h"
#include "localbackend/demo_company_admin_seed.h"
#include "localbackend/demo_compliance_seed.h"
#include "localbackend/demo_dashboard_seed.h"
#include "localbackend/demo_depots_seed.h"
#include "localbackend/demo_driver_documents_seed.h"
#include "localbackend/demo_driver_home_seed.h"
#include "localbackend/demo_driver_notes_seed.h"
#include "localbackend/demo_driver_profile_seed.h"
#include "localbackend/demo_driver_records_seed.h"
#include "localbackend/demo_drivers_seed.h"
#include "localbackend/demo_fleet_seed.h"
#include "localbackend/demo_incidents_seed.h"
#include "localbackend/demo_maintenance_admin_seed.h"
#include "localbackend/demo_maintenance_seed.h"
#include "localbackend/demo_notifications_seed.h"
#include "localbackend/demo_reports_seed.h"
#include "localbackend/demo_rota_seed.h"
#include "localbackend/demo_seed_support.h"
#include "localbackend/demo_settings_seed.h"
#include "localbackend/demo_story.h"
#include "localbackend/demo_vehicle_documents_seed.h"
#include "localbackend/functions/devices.h"
#include "localbackend/functions/functions.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/time/clock.h"

namespace localbackend {

namespace {

std::optional<int> &demoPasswordHashIterations()
{
    static std::optional<int> iterations;
    return iterations;
}

// No characters that read alike (0/O, 1/l/I).
QString newPassword()
{
    static const QString alphabet
        = QStringLiteral("abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString password;
    for (int i = 0; i < 14; ++i)
        password.append(alphabet.at(QRandomGenerator::system()->bounded(int(alphabet.size()))));
    return password;
}

DemoSignIn signInAt(const Json &json, const char *emailKey, const char *passwordKey)
{
    return DemoSignIn{platform::json::stringAt(json, emailKey),
                      platform::json::stringAt(json, passwordKey)};
}

// None unless both sign-ins are there: data seeded before the driver had an account is no use
// to the driver app.
std::optional<DemoSignIns> readSignIns(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    try {
        const Json json = Json::parse(file.readAll().toStdString());
        DemoSignIns signIns{signInAt(json, "email", "password"),
                            signInAt(json, "driver_email", "driver_password")};
        for (const DemoSignIn *signIn : {&signIns.office, &signIns.driver}) {
            if (signIn->email.isEmpty() || signIn->password.isEmpty())
                return std::nullopt;
        }
        return signIns;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// The first open invite of the data, or empty.
QString openInviteCode(const LocalBackend &backend)
{
    for (const Json &row : backend.rows(QStringLiteral("driver_invites"))) {
        if (row.value("is_active", false))
            return platform::json::stringAt(row, "code");
    }
    return {};
}

// An open setup code for the demo workplace, made when none is left.
QString openSetupCode(LocalBackend &backend)
{
    for (const Json &row : backend.rows(QStringLiteral("device_setup_codes"))) {
        if (row.value("used_at", Json()).is_null())
            return platform::json::stringAt(row, "code");
    }
    const QList<Json> companies = backend.rows(QStringLiteral("companies"));
    if (companies.isEmpty())
        return {};
    return functions::DeviceFunctions::issue(backend,
                                             platform::json::stringAt(companies.front(), "id"));
}

// What signs the backend's tokens and keys. Kept from start to start, so that a session the
// program kept (and the anon key it is configured with) stays good after a restart.
struct DemoBackendKeys
{
    QByteArray jwtSecret;
    QString anonKey;
};

// None when the file predates them or holds a secret too short to sign with.
std::optional<DemoBackendKeys> readDemoBackendKeys(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    try {
        const Json json = Json::parse(file.readAll().toStdString());
        DemoBackendKeys keys{platform::json::stringAt(json, "jwt_secret").toLatin1(),
                             platform::json::stringAt(json, "anon_key")};
        if (keys.jwtSecret.size() < 32 || keys.anonKey.isEmpty())
            return std::nullopt;
        return keys;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Only the user may read the file: it holds the demo passwords and the backend's signing key.
void writeSignIns(const QString &path, const DemoSignIns &signIns, const DemoBackendKeys &keys)
{
    QSaveFile file(path);
    const QByteArray bytes
        = platform::json::dump(Json{{"email", signIns.office.email},
                                    {"password", signIns.office.password},
                                    {"driver_email", signIns.driver.email},
                                    {"driver_password", signIns.driver.password},
                                    {"jwt_secret", QString::fromLatin1(keys.jwtSecret)},
                                    {"anon_key", keys.anonKey}});
    if (!file.open(QIODevice::WriteOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(bytes) != bytes.size() || !file.commit())
        throw platform::StateError(
            QStringLiteral("Could not save the demo sign-in: %1").arg(file.errorString()));
}

} // namespace

void DemoBackend::seedAreas(LocalBackend &backend, const QDate &today, const QSet<QString> &keptIds)
{
    // First: the leave and sickness the other areas keep their drivers' shifts clear of.
    seedDemoAvailability(backend, today);
    seedDemoReports(backend, today);
    seedDemoDashboardDay(backend, today);
    seedDemoMaintenance(backend, today);
    seedDemoDriverHome(backend, today);
    seedDemoAnnouncements(backend, today);
    seedDemoNotifications(backend, today);
    seedDemoChecks(backend, today);
    seedDemoAlerts(backend, today);
    seedDemoDriverNotes(backend, today);
    seedDemoDriverDocuments(backend, today);
    seedDemoDriverRecords(backend, today);
    seedDemoIncidents(backend, today);
    seedDemoMaintenanceAdmin(backend, today);
    seedDemoFleet(backend, today);
    seedDemoVehicleDocuments(backend, today);
    seedDemoRota(backend, today);
    seedDemoDepots(backend, today);
    seedDemoCalendar(backend, today);
    seedDemoDrivers(backend, today);
    seedDemoCompliance(backend, today);
    seedDemoDriverProfiles(backend, today);
    seedDemoCompanyAdmin(backend, today);
    seedDemoSettings(backend, today);
    // Last: it links the checks and leaves alone a vehicle use the other areas have open.
    seedDemoReportVehicleUses(backend, today);
    settleDemoShiftsOnLeave(backend, demo_seed::storyNow(backend, today), keptIds);
    settleDemoFleetUsageEvents(backend, demo_seed::storyNow(backend, today), keptIds);
    settleDemoOdometers(backend, keptIds);
    settleDemoMileageHistory(backend, keptIds);
    settleDemoMaintenanceReadings(backend, keptIds);
    settleDemoMotDates(backend, today, keptIds);
}

std::unique_ptr<DemoBackend> DemoBackend::start(const QString &dataFolder, const QDate &today,
                                                quint16 port, const QString &driverLoginDomain)
{
    QDir folder(dataFolder);
    if (!folder.mkpath(QStringLiteral(".")))
        throw platform::StateError(
            QStringLiteral("Could not create the demo data folder %1.").arg(dataFolder));
    const QString snapshotPath = folder.filePath(snapshotFileName);
    const QString signInPath = folder.filePath(signInFileName);

    // Data without the sign-ins it was seeded with cannot be signed in to: it is kept aside.
    const std::optional<DemoSignIns> saved = readSignIns(signInPath);
    if (!saved && QFile::exists(snapshotPath)) {
        QFile::rename(snapshotPath,
                      snapshotPath + QStringLiteral(".unreadable-")
                          + QString::number(QDateTime::currentSecsSinceEpoch()));
    }

    std::unique_ptr<DemoBackend> demo(new DemoBackend);
    LocalBackendOptions options = LocalBackendOptions::generated();
    const std::optional<DemoBackendKeys> savedKeys
        = saved ? readDemoBackendKeys(signInPath) : std::nullopt;
    if (savedKeys) {
        options.jwtSecret = savedKeys->jwtSecret;
        options.anonKey = savedKeys->anonKey;
        // The generated service-role key was signed with the secret just replaced: the backend
        // signs a new one with the kept secret, or the key it prints is refused.
        options.serviceRoleKey.clear();
    }
    const DemoBackendKeys keys{options.jwtSecret, options.anonKey};
    options.snapshotPath = snapshotPath;
    // The application's clock: a demo laid, served and used at one time (a test moves it).
    options.clock = [] { return platform::Clock::nowUtc().toQDateTime(); };
    if (demoPasswordHashIterations())
        options.passwordHashIterations = *demoPasswordHashIterations();
    // Loads the data file when there is one; one that does not load is moved aside.
    demo->m_backend = std::make_unique<LocalBackend>(std::move(options));
    functions::registerAll(*demo->m_backend);

    // Seeded in memory and written once: a write after every seeded row would make a start
    // quadratic in the size of the workplace. The areas' seeds run on every start (each lays its
    // records once, or once a day), so they are inside the same quiet stretch.
    const bool fresh = !(saved && QFile::exists(snapshotPath));
    demo->m_backend->setSavesEachChange(false);
    QSet<QString> keptIds;
    if (fresh) {
        demo->m_signIns = seedDemoWorkplace(*demo->m_backend, today, newPassword(), newPassword(),
                                            driverLoginDomain);
    } else {
        demo->m_signIns = *saved;
        keptIds = demoRowIds(*demo->m_backend);
    }
    seedAreas(*demo->m_backend, today, keptIds);
    demo->m_inviteCode = openInviteCode(*demo->m_backend);
    demo->m_setupCode = openSetupCode(*demo->m_backend);
    demo->m_backend->setSavesEachChange(true);
    if (!demo->m_backend->saveSnapshot())
        throw platform::StateError(
            QStringLiteral("Could not save the demo data in %1.").arg(dataFolder));
    // After the data, so that data without its sign-ins is never taken for a seeded workplace.
    // A folder from before the keys were kept keeps them from now on.
    if (fresh || !savedKeys)
        writeSignIns(signInPath, demo->m_signIns, keys);
    demo->m_seeded = fresh;
    if (!demo->m_backend->listen(port))
        throw platform::StateError(QStringLiteral("Could not start the demo backend."));
    return demo;
}

std::optional<DemoBackend::Position> DemoBackend::position() const
{
    using platform::json::stringAt;
    QString depotId;
    for (const Json &profile : m_backend->rows(QStringLiteral("profiles"))) {
        if (stringAt(profile, "email").compare(m_signIns.driver.email, Qt::CaseInsensitive) == 0)
            depotId = stringAt(profile, "home_depot_id");
    }
    for (const Json &depot : m_backend->rows(QStringLiteral("depots"))) {
        const Json latitude = depot.value("latitude", Json());
        const Json longitude = depot.value("longitude", Json());
        if (!depotId.isEmpty() && stringAt(depot, "id") == depotId && latitude.is_number()
            && longitude.is_number())
            return Position{latitude.get<double>(), longitude.get<double>()};
    }
    return std::nullopt;
}

void DemoBackend::setPasswordHashIterations(std::optional<int> iterations)
{
    demoPasswordHashIterations() = iterations;
}

} // namespace localbackend
