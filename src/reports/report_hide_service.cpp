/*
 * Reads and extends the lists of entries left out of reports by calling named server functions. A
 * read builds its parameters, passes them with the scope through RepositoryCall::inWorkplace and
 * awaits listIds, which reduces the answered rows to a set of ids. A change checks its id first
 * and goes through reportHideServiceCall, which drops the answer. Both helpers hand a failure to
 * SupabaseWriteErrorMapper, so the methods above them need no catch of their own.
 */
#include "reports/report_hide_service.h"

#include "backend/repository_call.h"
#include "backend/supabase_client_provider.h"
#include "backend/supabase_write_error_mapper.h"
#include "backend/wire_value_table.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"

namespace {

// Pairs an enum value with the text sent as p_entity_type; a type added to the enum needs a row
// here to have a wire text.
constexpr WireValue<ReportHideEntityType> kReportHideEntityTypeWire[] = {
    {ReportHideEntityType::walkaroundCheck, "walkaround_check"},
    {ReportHideEntityType::shiftVehicleUsage, "shift_vehicle_usage"},
    {ReportHideEntityType::shift, "shift"},
};

// The ids of one column of a list of rows: numbers as their decimal text, empty ones dropped.
QSet<QString> idsOf(const Json &answer, const char *column)
{
    if (!answer.is_array())
        throw platform::TypeError(QStringLiteral("The report list is not a list of rows."));
    QSet<QString> ids;
    for (const Json &row : answer) {
        if (!row.is_object())
            throw platform::TypeError(QStringLiteral("The report list is not a list of rows."));
        // A missing column reads as null and, like an empty string, adds no id, so such a row is
        // skipped rather than failing the list. Integers and strings both end as text, so 42 and
        // "42" give the same entry.
        const Json &value = row.value(column, Json());
        QString id;
        if (value.is_string())
            id = platform::json::string(value);
        else if (value.is_number_integer())
            id = QString::number(value.get<qint64>());
        else if (value.is_number())
            id = QString::number(value.get<double>(), 'g', 17);
        else if (!value.is_null())
            id = QString::fromStdString(value.dump());
        if (!id.isEmpty())
            ids.insert(id);
    }
    return ids;
}

QCoro::Task<QSet<QString>> listIds(QString function, Json params, const char *column)
{
    std::exception_ptr failure;
    try {
        const Json answer
            = co_await SupabaseClientProvider::client().rpc(std::move(function), std::move(params));
        // Parsed inside the try, so a malformed answer takes the same way through the mapper as a
        // failed call.
        co_return idsOf(answer, column);
    } catch (...) {
        failure = std::current_exception();
    }
    SupabaseWriteErrorMapper::throwAsStateError(failure);
}

QCoro::Task<> reportHideServiceCall(QString function, Json params)
{
    std::exception_ptr failure;
    try {
        // The answer is dropped: finishing without an exception is the sign of success.
        co_await SupabaseClientProvider::client().rpc(std::move(function), std::move(params));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    SupabaseWriteErrorMapper::throwAsStateError(failure);
}

} // namespace

QString ReportHideEntityTypeX::wireValue(ReportHideEntityType type)
{
    return wireTableText(kReportHideEntityTypeWire, type);
}

QCoro::Task<QSet<QString>> ReportHideService::hiddenIds(ReportHideEntityType type) const
{
    Json params = Json::object();
    params["p_entity_type"] = ReportHideEntityTypeX::wireValue(type);
    co_return co_await listIds(QStringLiteral("list_report_entry_hides"),
                               RepositoryCall::inWorkplace(m_scope, std::move(params)),
                               "entity_id");
}

QCoro::Task<QSet<QString>> ReportHideService::deletedAttendanceShiftIds() const
{
    co_return co_await listIds(QStringLiteral("list_attendance_office_deletes"),
                               RepositoryCall::inWorkplace(m_scope, Json::object()), "shift_id");
}

QCoro::Task<> ReportHideService::hide(QString entityId, ReportHideEntityType type) const
{
    // Checked after trimming, so a text of blanks counts as empty and " 7 " is sent as "7".
    const QString id = entityId.trimmed();
    if (id.isEmpty())
        throw platform::StateError(QStringLiteral("Nothing to remove from reports."));
    Json params = Json::object();
    params["p_entity_type"] = ReportHideEntityTypeX::wireValue(type);
    params["p_entity_id"] = id;
    // Sent as an explicit null: this client gives no reason for the hide.
    params["p_reason"] = nullptr;
    co_await reportHideServiceCall(QStringLiteral("hide_report_entry"),
                                   RepositoryCall::inWorkplace(m_scope, std::move(params)));
}

QCoro::Task<> ReportHideService::deleteAttendance(QString shiftId) const
{
    const QString id = shiftId.trimmed();
    if (id.isEmpty())
        throw platform::StateError(QStringLiteral("Nothing to delete."));
    Json params = Json::object();
    params["p_shift_id"] = id;
    params["p_reason"] = nullptr;
    co_await reportHideServiceCall(QStringLiteral("delete_office_attendance"),
                                   RepositoryCall::inWorkplace(m_scope, std::move(params)));
}
