#include "localbackend/functions/driver_compliance.h"

#include <QDate>
#include <QHash>
#include <QUuid>
#include <algorithm>

#include "localbackend/functions/caller_workplace.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"

namespace localbackend::functions {
namespace {

using workplace::callerCompanyId;
using workplace::companyRows;
using workplace::nowText;
using workplace::refuse;
using workplace::textParam;
using workplace::updateCompanyRow;

const QString kComplianceEvidence = QStringLiteral("compliance_evidence");

bool isOffice(const RpcCall &call)
{
    try {
        callerCompanyId(call, "office");
        return true;
    } catch (const platform::RestError &) {
        return false;
    }
}

QString homeDepotOf(const LocalBackend &backend, const QString &companyId, const QString &userId)
{
    for (const Json &member : backend.rows(QStringLiteral("company_user_profiles"))) {
        if (platform::json::stringAt(member, "company_id") == companyId
            && platform::json::stringAt(member, "user_id") == userId)
            return platform::json::stringAt(member, "home_depot_id");
    }
    return QString();
}

// The day of a date parameter (YYYY-MM-DD); none when it is null.
std::optional<QDate> dayParam(const RpcCall &call, const char *name)
{
    const Json &value = call.params.value(name, Json());
    if (value.is_null())
        return std::nullopt;
    const QDate day = value.is_string()
        ? QDate::fromString(platform::json::string(value), Qt::ISODate)
        : QDate();
    if (!day.isValid())
        throw platform::RestError(QStringLiteral("invalid input syntax for type date"),
                                  QStringLiteral("22007"));
    return day;
}

QString driverName(const LocalBackend &backend, const QString &userId)
{
    for (const Json &profile : backend.rows(QStringLiteral("profiles"))) {
        if (platform::json::stringAt(profile, "id") == userId)
            return platform::json::stringAt(profile, "display_name");
    }
    return QString();
}

// The record named by p_record_id, for the office of its workplace or the driver it is about;
// any other caller is told it does not exist.
Json complianceRecordFor(const RpcCall &call, const QString &companyId)
{
    const QString id = textParam(call, "p_record_id");
    const bool office = isOffice(call);
    for (const Json &row :
         companyRows(*call.backend, QStringLiteral("driver_compliance_records"), companyId)) {
        if (platform::json::stringAt(row, "id") == id
            && (office || platform::json::stringAt(row, "driver_id") == call.caller.userId))
            return row;
    }
    refuse(QStringLiteral("Compliance record not found."), "P0002");
}

void registerComplianceEvidenceFunctions(LocalBackend &backend)
{
    // Newest first.
    backend.registerRpc(QStringLiteral("list_compliance_evidence"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call);
        const QString recordId
            = platform::json::stringAt(complianceRecordFor(call, companyId), "id");
        QList<Json> rows;
        for (const Json &row : companyRows(*call.backend, kComplianceEvidence, companyId)) {
            if (platform::json::stringAt(row, "record_id") == recordId)
                rows.append(row);
        }
        std::reverse(rows.begin(), rows.end());
        std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) {
            return platform::json::stringAt(b, "uploaded_at")
                < platform::json::stringAt(a, "uploaded_at");
        });
        Json list = Json::array();
        for (const Json &row : rows)
            list.push_back(row);
        return list;
    });
    // A file already stored becomes the record's current evidence; earlier files stay listed,
    // no longer current. The file must lie where the app stores it: under the caller's
    // workplace, the record's driver, the record and the new evidence's id.
    backend.registerRpc(QStringLiteral("register_compliance_evidence"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call);
        const Json record = complianceRecordFor(call, companyId);
        const QString recordId = platform::json::stringAt(record, "id");
        if (!record.value("archived_at", Json()).is_null()
            || platform::json::stringAt(record, "status") == QLatin1String("archived"))
            refuse(QStringLiteral("This compliance record is archived."), "P0001");
        const QString evidenceId = textParam(call, "p_evidence_id");
        if (QUuid::fromString(evidenceId).isNull())
            refuse(QStringLiteral("Evidence needs an id."), "22023");
        const QString driverId = platform::json::stringAt(record, "driver_id");
        const QString path = textParam(call, "p_storage_path");
        if (path
            != companyId + QLatin1Char('/') + driverId + QLatin1Char('/') + recordId
                + QLatin1Char('/') + evidenceId)
            refuse(QStringLiteral("The file is not stored where this record keeps its evidence."),
                   "22023");
        if (!call.backend->object(QStringLiteral("driver-compliance-evidence"), path))
            refuse(QStringLiteral("The uploaded file was not found."), "P0002");
        const QString fileName = textParam(call, "p_original_filename").trimmed();
        const QString mimeType = textParam(call, "p_mime_type");
        const Json &size = call.params.value("p_file_size_bytes", Json());
        if (fileName.isEmpty() || mimeType.isEmpty() || !size.is_number_integer()
            || size.get<qint64>() < 1)
            refuse(QStringLiteral("Evidence needs its file's name, type and size."), "22023");
        for (const Json &row : companyRows(*call.backend, kComplianceEvidence, companyId)) {
            const QString id = platform::json::stringAt(row, "id");
            if (id == evidenceId)
                refuse(QStringLiteral("This evidence is already registered."), "23505");
            if (platform::json::stringAt(row, "record_id") == recordId
                && row.value("is_current", true))
                updateCompanyRow(*call.backend, kComplianceEvidence, companyId, id,
                                 [](Json &evidence) { evidence["is_current"] = false; });
        }
        return call.backend
            ->insertRows(kComplianceEvidence,
                         Json{{"id", evidenceId},
                              {"company_id", companyId},
                              {"record_id", recordId},
                              {"driver_id", driverId},
                              {"storage_path", path},
                              {"original_filename", fileName},
                              {"mime_type", mimeType},
                              {"file_size_bytes", size},
                              {"is_current", true},
                              {"uploaded_by", call.caller.userId},
                              {"uploaded_at", nowText(*call.backend)}})
            .front();
    });
}

} // namespace

void registerDriverComplianceFunctions(LocalBackend &backend)
{
    registerComplianceEvidenceFunctions(backend);
    // Expiry dates from p_from to p_to, both days included, of the workplace's records that are
    // not archived and whose type is known, earliest first.
    backend.registerRpc(QStringLiteral("list_compliance_expiry_calendar"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call, "office");
        const std::optional<QDate> from = dayParam(call, "p_from");
        const std::optional<QDate> to = dayParam(call, "p_to");
        const QString depotId = textParam(call, "p_depot_id");
        QHash<QString, QString> typeNames;
        for (const Json &type :
             companyRows(*call.backend, QStringLiteral("compliance_types"), companyId))
            typeNames.insert(platform::json::stringAt(type, "id"),
                             platform::json::stringAt(type, "name"));
        QList<Json> entries;
        for (const Json &row :
             companyRows(*call.backend, QStringLiteral("driver_compliance_records"), companyId)) {
            const QDate expiry = QDate::fromString(
                platform::json::stringAt(row, "expiry_date").left(10), Qt::ISODate);
            const QString typeId = platform::json::stringAt(row, "compliance_type_id");
            const QString owner = platform::json::stringAt(row, "driver_id");
            if (!expiry.isValid() || !typeNames.contains(typeId))
                continue;
            if (!row.value("archived_at", Json()).is_null()
                || platform::json::stringAt(row, "status") == QLatin1String("archived"))
                continue;
            if ((from && expiry < *from) || (to && expiry > *to))
                continue;
            if (!depotId.isEmpty() && homeDepotOf(*call.backend, companyId, owner) != depotId)
                continue;
            entries.append(Json{{"record_id", platform::json::stringAt(row, "id")},
                                {"driver_id", owner},
                                {"driver_name", driverName(*call.backend, owner)},
                                {"compliance_type_id", typeId},
                                {"compliance_type_name", typeNames.value(typeId)},
                                {"expiry_date", expiry.toString(Qt::ISODate)},
                                {"status", row.value("status", Json("valid"))}});
        }
        std::stable_sort(entries.begin(), entries.end(), [](const Json &a, const Json &b) {
            return platform::json::stringAt(a, "expiry_date")
                < platform::json::stringAt(b, "expiry_date");
        });
        Json list = Json::array();
        for (const Json &entry : entries)
            list.push_back(entry);
        return list;
    });

    backend.registerRpc(QStringLiteral("list_driver_compliance_records"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call);
        // A driver's own records whatever driver they name.
        const QString driverId
            = isOffice(call) ? textParam(call, "p_driver_id") : call.caller.userId;
        const QString status = textParam(call, "p_status");
        const QString typeId = textParam(call, "p_compliance_type_id");
        const QString depotId = textParam(call, "p_depot_id");
        QHash<QString, QString> typeNames;
        for (const Json &type :
             companyRows(*call.backend, QStringLiteral("compliance_types"), companyId))
            typeNames.insert(platform::json::stringAt(type, "id"),
                             platform::json::stringAt(type, "name"));
        Json records = Json::array();
        for (Json row :
             companyRows(*call.backend, QStringLiteral("driver_compliance_records"), companyId)) {
            const QString owner = platform::json::stringAt(row, "driver_id");
            if (!driverId.isEmpty() && owner != driverId)
                continue;
            if (!status.isEmpty() && platform::json::stringAt(row, "status") != status)
                continue;
            if (!typeId.isEmpty() && platform::json::stringAt(row, "compliance_type_id") != typeId)
                continue;
            if (!depotId.isEmpty() && homeDepotOf(*call.backend, companyId, owner) != depotId)
                continue;
            const QString typeName
                = typeNames.value(platform::json::stringAt(row, "compliance_type_id"));
            row["compliance_type_name"] = typeName.isEmpty() ? Json() : Json(typeName);
            records.push_back(row);
        }
        return records;
    });
}

} // namespace localbackend::functions
