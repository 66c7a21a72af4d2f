/*
 * Answers the company-device calls from two tables, company_devices for registered devices and
 * device_setup_codes for the codes that admit new ones. Office calls issue a code, or rename,
 * switch on or off, or delete a device once officeDeviceId has checked the caller. A registration
 * exchanges an open code for a device row in the code's workplace. Calls made from a shared device
 * start with byIdentifier, and the workplace of the device it finds decides which drivers may be
 * named or listed. Refusals are thrown as RestError.
 */
#include "localbackend/functions/devices.h"

#include <QRandomGenerator>
#include <QSet>

#include "localbackend/functions/caller_workplace.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/time/clock.h"

namespace localbackend::functions {
namespace {

// Does not check the workplace itself, so callers pass an id already resolved by officeDeviceId or
// byIdentifier. A null answer means no row had the id.
Json update(LocalBackend &backend, const QString &id, const Json &changes)
{
    const Json updated
        = workplace::updateRowById(backend, QStringLiteral("company_devices"), id, changes);
    if (updated.is_null())
        throw platform::RestError(QStringLiteral("Device not found."), QStringLiteral("P0002"));
    return updated;
}

Json byIdentifier(LocalBackend &backend, const Json &params)
{
    const QString identifier = platform::json::stringAt(params, "p_device_identifier");
    for (const Json &row : backend.rows(QStringLiteral("company_devices"))) {
        // A row without an active field counts as active. A device that is switched off gets the
        // same refusal as an unknown identifier.
        if (platform::json::stringAt(row, "device_identifier") == identifier
            && row.value("active", true))
            return row;
    }
    throw platform::RestError(QStringLiteral("Device is not registered."), QStringLiteral("P0001"));
}

// The driver the call names, when that driver is an active driver member of the device's
// workplace; the hosted functions refuse every other profile id, so a device can neither resolve
// the sign-in e-mail of nor record activity for anyone outside its own drivers.
QString sharedDeviceDriver(LocalBackend &backend, const Json &device, const Json &params)
{
    const QString driverId = platform::json::stringAt(params, "p_driver_id");
    if (!driverId.isEmpty()
        && workplace::activeMembership(backend, driverId,
                                       platform::json::stringAt(device, "company_id"), "driver"))
        return driverId;
    throw platform::RestError(QStringLiteral("Driver is not available on this device."),
                              QStringLiteral("P0001"));
}

// Compares JSON values, not text, so a caller holding a QString wraps it in Json first. An unknown
// user gives an empty object instead of a refusal.
Json profileOf(LocalBackend &backend, const Json &userId)
{
    for (const Json &row : backend.rows(QStringLiteral("profiles"))) {
        if (row["id"] == userId)
            return row;
    }
    return Json::object();
}

// The workplace the call is for, where the caller is an office member; the hosted function
// refuses others.
QString officeCompanyOf(const RpcCall &call)
{
    if (const std::optional<Json> membership = workplace::callerMembership(call, "office"))
        return platform::json::stringAt(*membership, "company_id");
    throw platform::RestError(QStringLiteral("Only office members can create setup codes."),
                              QStringLiteral("42501"));
}

// The device the call names, when the caller is an office member of its workplace. The hosted
// functions answer every other device as missing, so no one changes another workplace's devices.
QString officeDeviceId(const RpcCall &call)
{
    const QString id = platform::json::stringAt(call.params, "p_device_id");
    for (const Json &row : call.backend->rows(QStringLiteral("company_devices"))) {
        if (platform::json::stringAt(row, "id") != id)
            continue;
        if (workplace::activeMembership(*call.backend, call.caller.userId,
                                        platform::json::stringAt(row, "company_id"), "office"))
            return id;
        // The device exists but is not the caller's to manage. Leaving the loop here gives it the
        // same answer as an unknown id.
        break;
    }
    throw platform::RestError(QStringLiteral("Device not found."), QStringLiteral("P0002"));
}

} // namespace

DeviceFunctions::DeviceFunctions(LocalBackend &backend, QString companyId)
    : m_backend(backend)
    , m_companyId(std::move(companyId))
{
    // The workplace is copied into the handler, so the handler does not depend on this object's
    // lifetime. The copy comes from the member because the parameter has already been moved from.
    backend.registerRpc(
        QStringLiteral("generate_device_setup_code"), [company = m_companyId](const RpcCall &call) {
            // officeCompanyOf checks the caller and may throw; it runs only when no workplace was
            // fixed at construction.
            const QString target = company.isEmpty() ? officeCompanyOf(call) : company;
            return Json(issue(*call.backend, target));
        });
    backend.registerRpc(QStringLiteral("register_shared_device"), [](const RpcCall &call) {
        const QString code = platform::json::stringAt(call.params, "p_setup_code");
        // The workplace comes from the code, not from a parameter, so the code has to be taken
        // before the row can be built.
        const QString company = takeOpenCode(*call.backend, code);
        try {
            const Json stored = call.backend->insertRows(
                QStringLiteral("company_devices"),
                Json{{"company_id", company},
                     {"friendly_name", call.param("p_friendly_name")},
                     {"device_identifier", call.param("p_device_identifier")},
                     {"device_mode", "shared"}});
            return stored.front();
        } catch (...) {
            // A registration refused (an identifier already registered) leaves the code open
            // for the next try, as the hosted function's rolled-back transaction does: only an
            // open code was taken, so opening it again puts it back as it was.
            call.backend->updateRows(
                QStringLiteral("device_setup_codes"),
                [&](const Json &row) { return platform::json::stringAt(row, "code") == code; },
                [](Json &row) { row["used_at"] = nullptr; });
            throw;
        }
    });
    backend.registerRpc(QStringLiteral("set_company_device_active"), [](const RpcCall &call) {
        // officeDeviceId is evaluated first and throws on refusal, so update is not reached for a
        // caller without the office role in the device's workplace.
        return update(*call.backend, officeDeviceId(call),
                      Json{{"active", call.param("p_active")}});
    });
    backend.registerRpc(QStringLiteral("rename_company_device"), [](const RpcCall &call) {
        return update(*call.backend, officeDeviceId(call),
                      Json{{"friendly_name", call.param("p_friendly_name")}});
    });
    backend.registerRpc(QStringLiteral("delete_company_device"), [](const RpcCall &call) {
        call.backend->deleteRows(QStringLiteral("company_devices"),
                                 workplace::rowWithId(officeDeviceId(call)));
        return Json();
    });
    backend.registerRpc(QStringLiteral("record_company_device_activity"), [](const RpcCall &call) {
        // The device comes first because its company_id is what the named driver is checked
        // against.
        const Json device = byIdentifier(*call.backend, call.params);
        const QString driverId = sharedDeviceDriver(*call.backend, device, call.params);
        return update(*call.backend, platform::json::stringAt(device, "id"),
                      Json{{"last_driver_id", driverId},
                           {"last_seen_at", platform::Clock::nowUtc().toUtcIsoString()}});
    });
    backend.registerRpc(QStringLiteral("list_shared_device_drivers"), [](const RpcCall &call) {
        const Json device = byIdentifier(*call.backend, call.params);
        Json drivers = Json::array();
        for (const Json &membership : workplace::activeMemberships(
                 *call.backend, platform::json::stringAt(device, "company_id"), "driver")) {
            const Json profile = profileOf(*call.backend, membership["user_id"]);
            drivers.push_back(Json{{"driver_id", membership["user_id"]},
                                   {"display_name", profile["display_name"]}});
        }
        return drivers;
    });
    backend.registerRpc(
        QStringLiteral("resolve_shared_driver_login_email"), [](const RpcCall &call) {
            const Json device = byIdentifier(*call.backend, call.params);
            const QString driverId = sharedDeviceDriver(*call.backend, device, call.params);
            return profileOf(*call.backend, Json(driverId))["email"];
        });
}

QString DeviceFunctions::issueCode()
{
    return issue(m_backend, m_companyId);
}

// Collects used codes as well as open ones, so a new code matches no earlier row. That matters
// because the reopening after a refused registration finds its row by the code alone. The loop
// needs at least one of the million values to be free.
QString DeviceFunctions::issue(LocalBackend &backend, const QString &companyId)
{
    QSet<QString> taken;
    for (const Json &row : backend.rows(QStringLiteral("device_setup_codes")))
        taken.insert(platform::json::stringAt(row, "code"));
    QString code;
    do {
        // bounded(1000000) gives 0 to 999999, and the width of 6 filled with '0' keeps leading
        // zeros: 4271 becomes 004271.
        code = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10,
                                        QLatin1Char('0'));
    } while (taken.contains(code));
    backend.insertRows(QStringLiteral("device_setup_codes"),
                       Json{{"code", code}, {"company_id", companyId}});
    return code;
}

// Finding and marking are one updateRows call: the first lambda picks the row whose used_at is
// absent or null, the second notes its workplace and stamps it. A second attempt with the same
// code then finds no open row.
QString DeviceFunctions::takeOpenCode(LocalBackend &backend, const QString &code)
{
    QString company;
    backend.updateRows(
        QStringLiteral("device_setup_codes"),
        [&](const Json &row) {
            return platform::json::stringAt(row, "code") == code
                && row.value("used_at", Json()).is_null();
        },
        [&](Json &row) {
            company = platform::json::stringAt(row, "company_id");
            row["used_at"] = platform::Clock::nowUtc().toUtcIsoString();
        });
    // Only the change lambda fills company, so it is still empty when no open row matched.
    if (company.isEmpty())
        throw platform::RestError(refusedCodeMessage, QStringLiteral("P0001"));
    return company;
}

} // namespace localbackend::functions
