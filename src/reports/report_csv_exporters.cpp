/*
 * Turns finished report models into CSV text, built up in one string per call. Each exporter
 * appends a header through CsvBuilder, then walks the report's rows in the order they arrive and
 * appends their cells. Cells are positional: a value is tied to its column only by its place in
 * the list, so a header and its cell list have to change together. A missing value therefore
 * becomes an empty CsvCell instead of being left out. The helpers up front share this work between
 * exporters, and the sole state kept between calls is a constant table of formatted durations.
 */
#include "reports/report_csv_exporters.h"

#include "attendance/hours_calculator.h"
#include "checks/check_formatters.h"
#include "checks/tyre_tread_depth.h"
#include "reports/csv_builder.h"

namespace {

// Shared by the walkaround and tyre tread files, so both show the positions under the same names.
// The order has to match the order of the cells from TyreTreadDepth::csvCells, because
// appendTreadCells pairs the two by index alone.
const QStringList kTreadColumns = {
    QStringLiteral("nsfMm"),   QStringLiteral("nsrInnerMm"), QStringLiteral("nsrOuterMm"),
    QStringLiteral("osfMm"),   QStringLiteral("osrInnerMm"), QStringLiteral("osrOuterMm"),
    QStringLiteral("spareMm"),
};

// Returns a string that already holds the header line, ready for rows to be appended. With no rows
// the caller returns it as it is, so an empty report still yields a file with its column names.
QString begin(const QStringList &header, qsizetype rows, qsizetype bytesPerRow)
{
    QString out;
    // An estimate that avoids repeated regrowth, not a limit: longer rows just make the string
    // grow. QString reserves characters, so 100 rows at 260 give room for 26,256 of them, header
    // allowance included.
    out.reserve(rows * bytesPerRow + 256);
    CsvBuilder::appendHeader(out, header);
    return out;
}

// The seven tread cells under kTreadColumns; a position without a reading is an empty cell.
void appendTreadCells(QList<CsvCell> &cells, const QList<TyreTreadReading> &readings)
{
    const QStringList treads = TyreTreadDepth::csvCells(readings);
    // The loop is bounded by the columns, not by the cells returned. Five returned cells would be
    // followed by two empty ones, and an eighth would be dropped, so whatever is appended after
    // the treads still lands under its own heading.
    for (qsizetype i = 0; i < kTreadColumns.size(); ++i)
        cells.append(i < treads.size() ? CsvCell(treads.at(i)) : CsvCell());
}

// Keeps the column in place when an optional text is unset, and avoids dereferencing an empty
// optional.
CsvCell textCell(const std::optional<QString> &value)
{
    return value ? CsvCell(*value) : CsvCell();
}

// Durations repeat on nearly every line of the hours files: those within a day, either sign,
// are formatted once per process.
QString minutes(int value)
{
    constexpr int kDay = 24 * 60;
    // Filled on the first call, and the language makes that initialisation safe when several
    // threads arrive at once. It holds 2 * 1440 + 1 = 2881 texts, from -1440 to 1440 with zero in
    // the middle.
    static const QList<QString> formatted = [] {
        QList<QString> all;
        all.reserve(2 * kDay + 1);
        for (int m = -kDay; m <= kDay; ++m)
            all.append(HoursCalculator::formatMinutes(m));
        return all;
    }();
    // This test has to come before the lookup, since the table has no entry outside one day. Both
    // ends are inside it: 1440 is looked up, 1441 is formatted afresh.
    if (value < -kDay || value > kDay)
        return HoursCalculator::formatMinutes(value);
    // The offset maps negative minutes to valid indexes: -1440 reads entry 0, 0 reads entry 1440
    // and 90 reads entry 1530.
    return formatted[value + kDay];
}

// The formatter takes the optional itself, so the test here is what makes an absent reading an
// empty cell, whatever text the formatter would produce for one. adblueCell follows the same rule.
CsvCell fuelCell(const std::optional<FuelLevelReading> &reading)
{
    return reading ? CsvCell(CheckFormatters::fuelLevelDisplay(reading)) : CsvCell();
}

CsvCell adblueCell(const std::optional<AdBlueLevelReading> &reading)
{
    return reading ? CsvCell(CheckFormatters::adblueLevelDisplay(reading)) : CsvCell();
}

} // namespace

QString ReportCsvExporters::attendance(const AttendanceReport &report)
{
    QString out = begin(
        {QStringLiteral("driver"), QStringLiteral("driverId"), QStringLiteral("shiftId"),
         QStringLiteral("depot"), QStringLiteral("scheduledStart"), QStringLiteral("scheduledEnd"),
         QStringLiteral("actualStart"), QStringLiteral("actualEnd"), QStringLiteral("status"),
         QStringLiteral("lateReason"), QStringLiteral("minutesLate"),
         QStringLiteral("checkInMethod"), QStringLiteral("officeAdjusted")},
        report.rows.size(), 260);
    for (const AttendanceReportRow &row : report.rows) {
        // Lateness is written only when positive: 7 gives "7", while 0 gives an empty cell, unlike
        // the hours file, which writes its zero. The check-in method is tested before it is
        // dereferenced, because reading an empty optional is undefined.
        CsvBuilder::appendLine(
            out,
            {row.driverName, row.driverId, row.shiftId, textCell(row.depotName), row.scheduledStart,
             row.scheduledEnd, row.actualStart, row.actualEnd, attendanceStatusName(row.status),
             row.lateReasonLabel(), row.lateMinutes > 0 ? CsvCell(row.lateMinutes) : CsvCell(),
             row.checkInMethod ? CsvCell(attendanceMethodName(*row.checkInMethod)) : CsvCell(),
             row.officeAdjusted});
    }
    return out;
}

QString ReportCsvExporters::driverHours(const DriverHoursReport &report)
{
    // Report rows are drivers here, while file lines are shifts, so the lines are counted first to
    // size the buffer. Drivers with 5, 0 and 4 shifts give 9 lines and room for 9 * 260 + 256 =
    // 2596 characters.
    qsizetype lines = 0;
    for (const DriverHoursReportRow &row : report.rows)
        lines += row.shifts.size();
    QString out = begin(
        {QStringLiteral("driver"), QStringLiteral("driverId"), QStringLiteral("shiftId"),
         QStringLiteral("depot"), QStringLiteral("scheduledStart"), QStringLiteral("scheduledEnd"),
         QStringLiteral("actualStart"), QStringLiteral("actualEnd"), QStringLiteral("scheduled"),
         QStringLiteral("worked"), QStringLiteral("late"), QStringLiteral("scheduledMinutes"),
         QStringLiteral("netMinutes"), QStringLiteral("lateMinutes")},
        lines, 260);
    for (const DriverHoursReportRow &row : report.rows) {
        // The driver's name and id are repeated on each of his lines, so a line can be read by
        // itself. A driver without shift records adds no line here, though he still gets one in
        // the week summary.
        for (const DriverHoursShiftRecord &shift : row.shifts) {
            // This is the summary of the single shift. The row has a summary of its own for the
            // driver, which belongs in the week file.
            const DriverHoursSummary &s = shift.summary;
            // Each duration is written twice from the same field: first as display text, then as
            // plain minutes for calculation. "worked" and "netMinutes" both come from netMinutes,
            // so the two groups must stay in the same order.
            CsvBuilder::appendLine(
                out,
                {row.driverName, row.driverId, shift.shiftId, textCell(shift.depotName),
                 shift.scheduledStart, shift.scheduledEnd, shift.actualStart, shift.actualEnd,
                 minutes(s.scheduledMinutes), minutes(s.netMinutes), minutes(s.lateMinutes),
                 s.scheduledMinutes, s.netMinutes, s.lateMinutes});
        }
    }
    return out;
}

QString ReportCsvExporters::driverHoursWeekSummary(const DriverHoursReport &report)
{
    // The extra row in the size estimate is the closing total line.
    QString out = begin({QStringLiteral("driver"), QStringLiteral("scheduled"),
                         QStringLiteral("worked"), QStringLiteral("nonWorking"),
                         QStringLiteral("variance"), QStringLiteral("completedShifts"),
                         QStringLiteral("missedShifts"), QStringLiteral("incompleteAttendance"),
                         QStringLiteral("scheduledMinutes"), QStringLiteral("workedMinutes")},
                        report.rows.size() + 1, 120);
    // One lambda writes both driver lines and the total, so their columns cannot drift apart. It
    // captures the output by reference and appends in place. The incomplete attendance value
    // arrives as a ready cell because the total line has none to give.
    auto line
        = [&out](const QString &name, const DriverHoursSummary &s, const CsvCell &incomplete) {
              CsvBuilder::appendLine(out,
                                     {name, minutes(s.scheduledMinutes), minutes(s.netMinutes),
                                      minutes(s.nonWorkingMinutes), minutes(s.varianceMinutes),
                                      s.completedCount, s.missedCount, incomplete,
                                      s.scheduledMinutes, s.netMinutes});
          };
    for (const DriverHoursReportRow &row : report.rows)
        line(row.driverName, row.summary, row.incompleteAttendance);
    // The totals are taken from the report as they stand and are not added up from the lines
    // above. The empty cell fills "incompleteAttendance", which keeps the two minute columns under
    // their headings.
    line(QStringLiteral("TOTAL"), report.total, CsvCell());
    return out;
}

QString ReportCsvExporters::walkaroundCompliance(const WalkaroundComplianceReport &report)
{
    // Nine fixed columns come first and the seven tread columns are added after them, 16 in all.
    // The cells below are assembled in the same two steps.
    QStringList header
        = {QStringLiteral("state"),   QStringLiteral("label"),   QStringLiteral("driver"),
           QStringLiteral("vehicle"), QStringLiteral("depot"),   QStringLiteral("shiftId"),
           QStringLiteral("checkId"), QStringLiteral("usageId"), QStringLiteral("occurredAt")};
    header += kTreadColumns;
    QString out = begin(header, report.rows.size(), 220);
    for (const WalkaroundComplianceRow &row : report.rows) {
        // The ids and the depot may each be unset, as a row need not have a shift, a check or a
        // usage behind it. textCell then leaves the cell empty.
        QList<CsvCell> cells = {WalkaroundComplianceStateX::name(row.state),
                                row.label,
                                row.driverName,
                                row.registration,
                                textCell(row.depotName),
                                textCell(row.shiftId),
                                textCell(row.checkId),
                                textCell(row.usageId),
                                row.occurredAt};
        appendTreadCells(cells, row.tyreTreadDepths);
        CsvBuilder::appendLine(out, cells);
    }
    return out;
}

QString ReportCsvExporters::defects(const DefectReport &report)
{
    QString out = begin({QStringLiteral("defectId"), QStringLiteral("vehicle"),
                         QStringLiteral("severity"), QStringLiteral("status"),
                         QStringLiteral("category"), QStringLiteral("description"),
                         QStringLiteral("reportedBy"), QStringLiteral("reportedAt"),
                         QStringLiteral("ageDays"), QStringLiteral("resolvedAt")},
                        report.rows.size(), 240);
    for (const DefectReportRow &row : report.rows) {
        const Defect &d = row.defect;
        // The last column holds the closing time when there is one, and the resolving time
        // otherwise: a defect resolved on the 3rd and closed on the 5th shows the 5th. Vehicle and
        // reporter come from the snapshot fields on the defect, so no lookup is needed.
        CsvBuilder::appendLine(
            out,
            {d.id, d.vehicleRegistrationSnapshot, DefectSeverityX::name(d.severity),
             DefectStatusX::name(d.status), d.category, d.description, d.reportedByNameSnapshot,
             d.reportedAt, row.ageDays, d.closedAt ? CsvCell(*d.closedAt) : CsvCell(d.resolvedAt)});
    }
    return out;
}

QString ReportCsvExporters::vehicleUsage(const VehicleUsageReport &report)
{
    QString out
        = begin({QStringLiteral("usageId"), QStringLiteral("vehicle"), QStringLiteral("driver"),
                 QStringLiteral("shiftId"), QStringLiteral("startedAt"), QStringLiteral("endedAt"),
                 QStringLiteral("durationMinutes"), QStringLiteral("status"),
                 QStringLiteral("depot"), QStringLiteral("plannedVehicleIds"),
                 QStringLiteral("startMileage"), QStringLiteral("endMileage")},
                report.rows.size(), 240);
    for (const VehicleUsageReportRow &row : report.rows) {
        const ShiftVehicleUsage &u = row.usage;
        // The duration can be absent, and its cell is then empty rather than 0. The division takes
        // microseconds to whole minutes and drops the remainder: 119 seconds, a count of
        // 119,000,000, is written as 1.
        const auto duration = u.duration();
        // The planned vehicles share a single cell, joined with a bar instead of a comma so that
        // the list does not look like further columns. No planned vehicle gives an empty text.
        CsvBuilder::appendLine(
            out,
            {u.id, u.vehicleRegistrationSnapshot, u.driverNameSnapshot, u.shiftId, u.startedAt,
             u.endedAt, duration ? CsvCell(qint64(duration->count() / 60'000'000)) : CsvCell(),
             shiftVehicleUsageStatusWireValue(u.status), textCell(row.depotName),
             row.plannedVehicleIds.join(QLatin1Char('|')), u.startMileage, u.endMileage});
    }
    return out;
}

QString ReportCsvExporters::mileage(const MileageReport &report)
{
    QString out = begin(
        {QStringLiteral("vehicle"), QStringLiteral("mileage"), QStringLiteral("capturedAt"),
         QStringLiteral("source"), QStringLiteral("driver"), QStringLiteral("deltaFromPrevious"),
         QStringLiteral("flag"), QStringLiteral("checkId"), QStringLiteral("usageId"),
         QStringLiteral("fuel"), QStringLiteral("adblue")},
        report.rows.size(), 200);
    for (const MileageReportRow &row : report.rows) {
        // Fuel and AdBlue are formatted here from the raw readings, whereas the fuel log rows
        // bring ready labels. The previous-reading delta and the flag are also taken from the row;
        // nothing is compared between lines here.
        CsvBuilder::appendLine(out,
                               {row.registration, row.mileage, row.capturedAt, row.source,
                                row.driverName, row.deltaFromPrevious, MileageFlagX::name(row.flag),
                                textCell(row.checkId), textCell(row.usageId),
                                fuelCell(row.fuelLevel), adblueCell(row.adblueLevel)});
    }
    return out;
}

// The module files.

QString ReportCsvExporters::compliance(const ComplianceExpiryReport &report)
{
    // The module exporters start from an empty string and add the header themselves. They reserve
    // nothing, so the text grows as rows are added; the result is put together in the same way as
    // above.
    QString out;
    CsvBuilder::appendHeader(out,
                             {QStringLiteral("driver"), QStringLiteral("type"),
                              QStringLiteral("expiryDate"), QStringLiteral("status"),
                              QStringLiteral("recordId")});
    for (const ComplianceExpiryReportRow &row : report.rows) {
        CsvBuilder::appendLine(out,
                               {row.driverName, row.typeName, row.expiryDate,
                                complianceRecordStatusWireValue(row.status), row.recordId});
    }
    return out;
}

QString ReportCsvExporters::incidents(const IncidentReport &report)
{
    QString out;
    CsvBuilder::appendHeader(out,
                             {QStringLiteral("type"), QStringLiteral("status"),
                              QStringLiteral("occurredAt"), QStringLiteral("reporter"),
                              QStringLiteral("vehicle"), QStringLiteral("location"),
                              QStringLiteral("description"), QStringLiteral("incidentId")});
    for (const IncidentReportRow &row : report.rows) {
        // The bare CsvCell holds the place of "vehicle". Without it the location would slide under
        // that heading and every later value would be one column off.
        CsvBuilder::appendLine(out,
                               {row.typeLabel, IncidentStatusX::wireValue(row.status),
                                row.occurredAt, row.reporterName, CsvCell(), row.location,
                                row.description, row.incidentId});
    }
    return out;
}

QString ReportCsvExporters::tyreTreadDepths(const TyreTreadReport &report)
{
    QStringList header = {QStringLiteral("vehicle"), QStringLiteral("driver"),
                          QStringLiteral("capturedAt"), QStringLiteral("mileage")};
    header += kTreadColumns;
    // These three columns follow the treads, so the row code has to append their values after
    // appendTreadCells: 4 + 7 + 3 = 14 cells.
    header += {QStringLiteral("lowestMm"), QStringLiteral("belowLegalCount"),
               QStringLiteral("checkId")};
    QString out;
    CsvBuilder::appendHeader(out, header);
    for (const TyreTreadReportRow &row : report.rows) {
        QList<CsvCell> cells
            = {row.vehicleRegistration, row.driverName, row.capturedAt, row.mileage};
        appendTreadCells(cells, row.readings);
        // Both figures are worked out from the same readings that filled the tread cells, so they
        // describe exactly the values on this line.
        cells.append(TyreTreadDepth::lowestMm(row.readings));
        cells.append(TyreTreadDepth::belowLegalCount(row.readings));
        cells.append(row.checkId);
        CsvBuilder::appendLine(out, cells);
    }
    return out;
}

QString ReportCsvExporters::fuelLogs(const FuelLogReport &report)
{
    QString out;
    CsvBuilder::appendHeader(out,
                             {QStringLiteral("vehicle"), QStringLiteral("driver"),
                              QStringLiteral("capturedAt"), QStringLiteral("fuel"),
                              QStringLiteral("adblue"), QStringLiteral("mileage"),
                              QStringLiteral("source"), QStringLiteral("checkId")});
    for (const FuelLogReportRow &row : report.rows) {
        CsvBuilder::appendLine(out,
                               {row.vehicleRegistration, row.driverName, row.capturedAt,
                                row.fuelLabel, row.adblueLabel, row.mileage, row.source,
                                row.checkId});
    }
    return out;
}

QString ReportCsvExporters::jobs(const JobsReport &report)
{
    QString out;
    CsvBuilder::appendHeader(
        out,
        {QStringLiteral("kind"), QStringLiteral("status"), QStringLiteral("driver"),
         QStringLiteral("vehicle"), QStringLiteral("dueAt"), QStringLiteral("createdAt"),
         QStringLiteral("completedAt"), QStringLiteral("notes"), QStringLiteral("jobId"),
         QStringLiteral("startMileage"), QStringLiteral("startFuel"), QStringLiteral("startAdblue"),
         QStringLiteral("endMileage"), QStringLiteral("endFuel"), QStringLiteral("endAdblue")});
    for (const JobsReportRow &row : report.rows) {
        // Kind and status go through their wire value functions, so a change to those texts also
        // changes this file. The last six cells are the start readings and then the end readings,
        // each as mileage, fuel, AdBlue.
        CsvBuilder::appendLine(out,
                               {driverVehicleJobKindWireValue(row.kind),
                                driverVehicleJobStatusWireValue(row.status), row.driverName,
                                row.vehicleRegistration, row.dueAt, row.createdAt, row.completedAt,
                                row.notes, row.jobId, row.startMileage, row.startFuel,
                                row.startAdblue, row.endMileage, row.endFuel, row.endAdblue});
    }
    return out;
}

QString ReportCsvExporters::holidays(const HolidayReport &report)
{
    QString out;
    CsvBuilder::appendHeader(
        out,
        {QStringLiteral("driver"), QStringLiteral("type"), QStringLiteral("status"),
         QStringLiteral("startAt"), QStringLiteral("endAt"), QStringLiteral("allDay"),
         QStringLiteral("days"), QStringLiteral("reason"), QStringLiteral("requestId")});
    for (const HolidayReportRow &row : report.rows) {
        // The type is already text in the row, while the status is an enum that has to be
        // converted to its wire value.
        CsvBuilder::appendLine(out,
                               {row.driverName, row.typeName,
                                availabilityRequestStatusWireValue(row.status), row.startAt,
                                row.endAt, row.allDay, row.days, row.reason, row.requestId});
    }
    return out;
}
