/*
 * Converts inspection results to and from their wire texts through a single table, which also
 * supplies the list of values.
 */
#include "maintenance/pmi_completion_record.h"

#include "backend/wire_value_table.h"

namespace {

// completePmi sends these texts as p_result, so an edit here changes what the backend receives. A
// new result needs a row.
constexpr WireValue<PmiInspectionResult> kPmiInspectionResultWire[] = {
    {PmiInspectionResult::passed, "passed"},
    {PmiInspectionResult::passedWithAdvisories, "passed_with_advisories"},
    {PmiInspectionResult::failed, "failed"},
    {PmiInspectionResult::vehicleRemovedFromService, "vehicle_removed_from_service"},
};

} // namespace

namespace PmiInspectionResultX {

const QList<PmiInspectionResult> &values()
{
    static const QList<PmiInspectionResult> all = wireTableValues(kPmiInspectionResultWire);
    return all;
}

QString wireValue(PmiInspectionResult result)
{
    return wireTableText(kPmiInspectionResultWire, result);
}

} // namespace PmiInspectionResultX

PmiInspectionResult pmiInspectionResultFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kPmiInspectionResultWire, text).value_or(PmiInspectionResult::passed);
}
