#include "reports/report_hide_service.h"

#include "backend/repository_call.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"

namespace {

// The ids of one column of a list of rows: numbers as their decimal text, empty ones dropped.
QSet<QString> idsOf(const Json &answer, const char *column)
{
    if (!answer.is_array())
        throw platform::TypeError(QStringLiteral("The report list is not a list of rows."));
    QSet<QString> ids;
    for (const Json &row : answer) {
        if (!row.is_object())
            throw platform::TypeError(QStringLiteral("The report list is not a list of rows."));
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
    const Json answer = co_await RepositoryCall::mappedCall(std::move(function), std::move(params));
    co_return RepositoryCall::readMapped([&] { return idsOf(answer, column); });
}

} // namespace

QString ReportHideEntityTypeX::wireValue(ReportHideEntityType type)
{
    switch (type) {
    case ReportHideEntityType::walkaroundCheck:
        return QStringLiteral("walkaround_check");
    case ReportHideEntityType::shiftVehicleUsage:
        return QStringLiteral("shift_vehicle_usage");
    case ReportHideEntityType::shift:
        return QStringLiteral("shift");
    }
    return QStringLiteral("shift");
}

QCoro::Task<QSet<QString>> ReportHideService::hiddenIds(ReportHideEntityType type) const
{
    Json params = Json::object();
    params["p_entity_type"] = ReportHideEntityTypeX::wireValue(type);
    co_return co_await listIds(QStringLiteral("list_report_entry_hides"), std::move(params),
                               "entity_id");
}

QCoro::Task<QSet<QString>> ReportHideService::deletedAttendanceShiftIds() const
{
    co_return co_await listIds(QStringLiteral("list_attendance_office_deletes"), Json::object(),
                               "shift_id");
}

QCoro::Task<> ReportHideService::hide(QString entityId, ReportHideEntityType type) const
{
    const QString id = entityId.trimmed();
    if (id.isEmpty())
        throw platform::StateError(QStringLiteral("Nothing to remove from reports."));
    Json params = Json::object();
    params["p_entity_type"] = ReportHideEntityTypeX::wireValue(type);
    params["p_entity_id"] = id;
    params["p_reason"] = nullptr;
    co_await RepositoryCall::writeCall(QStringLiteral("hide_report_entry"), std::move(params));
}

QCoro::Task<> ReportHideService::deleteAttendance(QString shiftId) const
{
    const QString id = shiftId.trimmed();
    if (id.isEmpty())
        throw platform::StateError(QStringLiteral("Nothing to delete."));
    Json params = Json::object();
    params["p_shift_id"] = id;
    params["p_reason"] = nullptr;
    co_await RepositoryCall::writeCall(QStringLiteral("delete_office_attendance"),
                                       std::move(params));
}
