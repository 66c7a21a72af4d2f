/*
 * Keeps company documents as versioned rows sharing a family_id, along with their assignments and
 * the drivers' receipts. The publishing calls resolve an office member's workplace through
 * companyOf and then work on that workplace's rows: a new version joins a family, an assignment
 * rewrites the family's assignment rows, and archiving stamps its versions. The two reading calls
 * find one version by id and hand updateReceipt a small change to apply to the caller's receipt.
 * Checks come before writes, so a refused call leaves the tables as they were.
 */
#include "localbackend/functions/documents.h"

#include <QUuid>
#include <algorithm>
#include <functional>

#include "localbackend/functions/caller_workplace.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"

namespace localbackend::functions {
namespace {

using workplace::nowText;
using workplace::refuse;

const QString kDocuments = QStringLiteral("company_documents");
const QString kAssignments = QStringLiteral("document_assignments");
const QString kDocumentReceipts = QStringLiteral("document_receipts");

// The workplace the call is for, of the caller's membership (of the given role, when one is
// named).
QString companyOf(const RpcCall &call, const char *role = nullptr)
{
    // A null role accepts any membership. The role also picks the refusal text below, so a call
    // that passes one is told that publishing is for office members.
    if (const std::optional<Json> membership = workplace::callerMembership(call, role))
        return platform::json::stringAt(*membership, "company_id");
    throw platform::RestError(role ? QStringLiteral("Only office members can publish documents.")
                                   : QStringLiteral("Not a member of this workplace."),
                              QStringLiteral("42501"));
}

// A family is the workplace's while one of its versions is: an office names only its own.
void requireCompanyFamily(const LocalBackend &backend, const QString &companyId,
                          const QString &familyId)
{
    // Both ids must match on the same row. A family of another workplace is therefore answered as
    // not found, like one that does not exist.
    for (const Json &row : backend.rows(kDocuments)) {
        if (platform::json::stringAt(row, "family_id") == familyId
            && platform::json::stringAt(row, "company_id") == companyId)
            return;
    }
    throw platform::RestError(QStringLiteral("Document family not found."),
                              QStringLiteral("P0002"));
}

// Only the id and the workplace are compared; publication, expiry and archive dates play no part
// in finding the document.
Json documentOf(const RpcCall &call, const QString &companyId)
{
    const QString id = platform::json::stringAt(call.params, "p_document_id");
    for (const Json &row : call.backend->rows(kDocuments)) {
        if (platform::json::stringAt(row, "id") == id
            && platform::json::stringAt(row, "company_id") == companyId)
            return row;
    }
    throw platform::RestError(QStringLiteral("Document not found."), QStringLiteral("P0002"));
}

// The caller's receipt of the document with the changes applied, inserted when it is new.
Json updateReceipt(const RpcCall &call, const Json &document,
                   const std::function<void(Json &)> &change)
{
    const QString documentId = platform::json::stringAt(document, "id");
    const QString now = nowText(*call.backend);
    // Tries the update first and inserts only when nothing matched, which keeps one receipt per
    // document and caller however often a document is opened.
    const QList<Json> updated = call.backend->updateRows(
        kDocumentReceipts,
        [&](const Json &receipt) {
            return platform::json::stringAt(receipt, "document_id") == documentId
                && platform::json::stringAt(receipt, "driver_id") == call.caller.userId;
        },
        [&](Json &receipt) {
            change(receipt);
            receipt["updated_at"] = now;
        });
    if (!updated.isEmpty())
        return updated.first();
    // A new receipt holds just its three keys when the change runs on it, so a change must read
    // other columns with a default, as the callers do for first_viewed_at.
    Json receipt{{"company_id", document["company_id"]},
                 {"document_id", documentId},
                 {"driver_id", call.caller.userId}};
    change(receipt);
    return call.backend->insertRows(kDocumentReceipts, receipt).front();
}

} // namespace

void registerDocumentFunctions(LocalBackend &backend)
{
    backend.registerRpc(QStringLiteral("register_company_document"), [](const RpcCall &call) {
        const QString companyId = companyOf(call, "office");
        const Json &familyParam = call.param("p_family_id");
        // Stands for a new family at version 1; both values are replaced when the call names an
        // existing family.
        QString familyId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        qint64 version = 1;
        if (!familyParam.is_null()) {
            familyId = platform::json::string(familyParam);
            bool known = false;
            for (const Json &row : call.backend->rows(kDocuments)) {
                if (platform::json::stringAt(row, "family_id") != familyId
                    || platform::json::stringAt(row, "company_id") != companyId)
                    continue;
                known = true;
                // Ends one above the highest stored version whatever the row order: versions 1, 3
                // and 2 take it to 2, then 4, where it stays. A row without a version counts as 1.
                version = std::max(version, row.value("version", qint64(1)) + 1);
            }
            if (!known)
                throw platform::RestError(QStringLiteral("Document family not found."),
                                          QStringLiteral("P0002"));
        }
        // The workplace, the version and the author are worked out here, while the descriptive
        // fields are stored as the call sent them.
        Json row{{"company_id", companyId},
                 {"family_id", familyId},
                 {"title", call.param("p_title")},
                 {"description", call.param("p_description")},
                 {"category", call.param("p_category")},
                 {"storage_path", call.param("p_storage_path")},
                 {"original_filename", call.param("p_original_filename")},
                 {"mime_type", call.param("p_mime_type")},
                 {"file_size_bytes", call.param("p_file_size_bytes")},
                 {"version", version},
                 {"requires_acknowledgement", call.param("p_requires_acknowledgement")},
                 {"published_at", call.param("p_published_at")},
                 {"expires_at", call.param("p_expires_at")},
                 {"created_by", call.caller.userId}};
        return call.backend->insertRows(kDocuments, row).front();
    });
    // An assignment replaces the family's earlier ones.
    backend.registerRpc(QStringLiteral("assign_company_document"), [](const RpcCall &call) {
        const QString companyId = companyOf(call, "office");
        const QString familyId = platform::json::stringAt(call.params, "p_family_id");
        requireCompanyFamily(*call.backend, companyId, familyId);
        // Any scope other than selected_drivers is treated as all drivers.
        const bool selected
            = platform::json::stringAt(call.params, "p_scope") == QLatin1String("selected_drivers");
        const Json driverIds = call.params.value("p_driver_ids", Json::array());
        if (selected && driverIds.is_array()) {
            // Every id is checked before the delete below, so one unknown driver refuses the call
            // with the earlier assignments still in place.
            for (const Json &driverId : driverIds) {
                if (!driverId.is_string()
                    || !workplace::activeMembership(*call.backend, platform::json::string(driverId),
                                                    companyId, "driver"))
                    refuse(QStringLiteral("Driver not found."), "P0002");
            }
        }
        // The old rows go first so that a family changing scope does not end up with both an
        // all_drivers row and rows for selected drivers.
        call.backend->deleteRows(kAssignments, [&](const Json &row) {
            return platform::json::stringAt(row, "family_id") == familyId
                && platform::json::stringAt(row, "company_id") == companyId;
        });
        const Json base{{"company_id", companyId},
                        {"family_id", familyId},
                        {"assigned_by", call.caller.userId}};
        Json rows = Json::array();
        if (selected) {
            // Two selected drivers give two rows that differ in driver_id. An empty list, or a
            // value that is not an array, gives none.
            for (const Json &driverId : driverIds.is_array() ? driverIds : Json::array()) {
                Json row = base;
                row["assignment_scope"] = "selected_drivers";
                row["driver_id"] = driverId;
                rows.push_back(row);
            }
        } else {
            Json row = base;
            row["assignment_scope"] = "all_drivers";
            rows.push_back(row);
        }
        // With no rows to insert the delete above still stands, so selecting nobody withdraws the
        // family's assignment.
        if (!rows.empty())
            call.backend->insertRows(kAssignments, rows);
        return Json();
    });
    backend.registerRpc(QStringLiteral("archive_company_document_family"), [](const RpcCall &call) {
        const QString companyId = companyOf(call, "office");
        const QString familyId = platform::json::stringAt(call.params, "p_family_id");
        requireCompanyFamily(*call.backend, companyId, familyId);
        // Read once, so all versions archived by this call carry the same time.
        const QString now = nowText(*call.backend);
        // Versions archived earlier are passed over and keep their first archived_at, so repeating
        // the call changes nothing.
        call.backend->updateRows(
            kDocuments,
            [&](const Json &row) {
                return platform::json::stringAt(row, "family_id") == familyId
                    && platform::json::stringAt(row, "company_id") == companyId
                    && row.value("archived_at", Json()).is_null();
            },
            [&](Json &row) {
                row["archived_at"] = now;
                row["updated_at"] = now;
            });
        return Json();
    });
    backend.registerRpc(QStringLiteral("mark_document_viewed"), [](const RpcCall &call) {
        const Json document = documentOf(call, companyOf(call));
        const QString now = nowText(*call.backend);
        // The first view is written once and then kept, while the last view moves with each call.
        return updateReceipt(call, document, [&](Json &receipt) {
            if (receipt.value("first_viewed_at", Json()).is_null())
                receipt["first_viewed_at"] = now;
            receipt["last_viewed_at"] = now;
        });
    });
    backend.registerRpc(QStringLiteral("acknowledge_company_document"), [](const RpcCall &call) {
        const Json document = documentOf(call, companyOf(call));
        const QString now = nowText(*call.backend);
        // Acknowledging counts as viewing too, so a receipt created by this call also gets its
        // first and last view times.
        return updateReceipt(call, document, [&](Json &receipt) {
            if (receipt.value("first_viewed_at", Json()).is_null())
                receipt["first_viewed_at"] = now;
            receipt["last_viewed_at"] = now;
            receipt["acknowledged_at"] = now;
            // The version and the wording are copied into the receipt, so it shows what was agreed
            // to. Acknowledging again overwrites both.
            receipt["acknowledged_version"] = document["version"];
            receipt["acknowledgement_text_snapshot"] = call.param("p_acknowledgement_text");
        });
    });
}

} // namespace localbackend::functions
