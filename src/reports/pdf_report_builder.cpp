/*
 * Turns loaded report models into finished PDF bytes. Each render method reduces its report to a
 * Layout of metric texts, column headings and string cells, and document() draws that Layout, so
 * the four reports differ in content but share one look. The awaitable methods take their
 * arguments by value, and offThread() stamps the time and hands the matching render method to
 * ReportWorker. Nothing is remembered between documents: the one cache, RecurringTexts, lives for
 * a single driver hours rendering.
 */
#include "reports/pdf_report_builder.h"

#include <QHash>
#include <algorithm>

#include "attendance/hours_calculator.h"
#include "checks/tyre_tread_depth.h"
#include "platform/pdf/pdf_document.h"
#include "platform/time/clock.h"
#include "reports/report_worker.h"

namespace pdf = platform::pdf;

namespace {

const QColor kTileBorder(0xD6, 0xEA, 0xF2);
const QColor kReportSecondary(0x6B, 0x72, 0x80);
const QColor kHeaderFill(0xEA, 0xF6, 0xFC);
const QString kDash = QStringLiteral("—");

// Used for the period, generated and "No rows" lines; the headings, tiles, table and footer note
// each set their own size.
constexpr double kDefaultTextSize = 10;

struct Metric
{
    QString label;
    QString value;
};

// Takes both texts by value and moves them on, so the temporaries that count(), percent() and the
// like return are not copied.
Metric metric(QString label, QString value)
{
    return Metric{std::move(label), std::move(value)};
}

QString count(int value)
{
    return QString::number(value);
}

// Fixed notation with a decimal point whatever the system locale, so 7 gives "7.0".
QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

// Divides as doubles, so 2 of 3 gives "66.7%". A whole of 0 gives "0.0%" rather than a division by
// zero. The result is not capped: a part larger than the whole prints more than 100%.
QString percent(int part, int whole)
{
    return oneDecimal(whole == 0 ? 0.0 : double(part) / double(whole) * 100.0) + QLatin1Char('%');
}

// What one report hands to document(). The cells of a row match the columns by position alone, so
// a column added, removed or moved in a render method needs the same change where that method
// builds its rows.
struct Layout
{
    // Printed under the title and also joined to it in the file's title.
    QString subtitle;
    QList<Metric> metrics;
    QStringList columns;
    QList<QStringList> rows;
    // When unset, neither the note nor the gap above it is added.
    std::optional<QString> footerNote;
};

// The Layout comes in by value because its rows are moved into the table; the render methods pass
// theirs with std::move, so even the uncapped driver hours rows are not copied on the way.
QByteArray document(const CompanyClock &clock, const QString &title,
                    const platform::DateTime &generatedAt, const QString &periodLabel,
                    Layout layout)
{
    const pdf::TextStyle body{kDefaultTextSize};
    QList<pdf::ElementPtr> tiles;
    pdf::BoxStyle tile;
    tile.padding = QMarginsF(8, 8, 8, 8);
    tile.borderWidth = 1;
    tile.borderColor = kTileBorder;
    tile.radius = 4;
    // The list is a non-const local, and as_const keeps the loop from detaching it, which would
    // copy every metric if the list were shared.
    for (const Metric &each : std::as_const(layout.metrics))
        tiles.append(pdf::box(pdf::column({pdf::text(each.label, {9, false, kReportSecondary}),
                                           pdf::text(each.value, {12, true})}),
                              tile));

    // The parts are stacked in list order, so this order is the order on the page. The table or
    // its replacement sentence, and then the note, are appended after it.
    QList<pdf::ElementPtr> parts{
        pdf::text(title, {18, true}),
        pdf::spacer(4),
        pdf::text(layout.subtitle, {14, true}),
        pdf::spacer(4),
        pdf::text(QStringLiteral("Period: ") + periodLabel, body),
        pdf::text(QStringLiteral("Generated: ") + clock.formatDateTime(generatedAt)
                      + QStringLiteral(" (company TZ)"),
                  body),
        pdf::spacer(16),
        pdf::flow(tiles, 12, 8),
        pdf::spacer(16),
    };
    // An empty report gets a sentence instead of a table with headings only. The tiles above are
    // printed either way, as they come from the summary and not from the rows.
    if (layout.rows.isEmpty()) {
        parts.append(pdf::text(QStringLiteral("No rows for this period."), body));
    } else {
        pdf::TableSpec table;
        table.headers = layout.columns;
        // The rows are gone from the layout after this move, so the isEmpty() test has to come
        // first and nothing below may read them.
        table.rows = std::move(layout.rows);
        table.headerStyle = {9, true};
        table.cellStyle = {8};
        table.headerFill = kHeaderFill;
        table.cellPadding = 5;
        table.borderWidth = 1;
        parts.append(pdf::table(std::move(table)));
    }
    // Independent of the table: a note that is set also prints under the "No rows" sentence.
    if (layout.footerNote) {
        parts.append(pdf::spacer(12));
        parts.append(pdf::text(*layout.footerNote, {8, false, kReportSecondary}));
    }

    pdf::PdfSection section;
    section.margins = QMarginsF(32, 32, 32, 32);
    section.body = pdf::column(parts);
    pdf::PdfDocument file;
    file.setTitle(title + QStringLiteral(" · ") + layout.subtitle);
    file.addSection(std::move(section));
    return file.toPdf();
}

// Calls cells only for the rows that will be shown, so a long report costs no more formatting than
// a capped one: of 100 rows the first 40 are built, of 12 all 12. The order is the report's own.
// The result does not tell that rows were dropped, so a caller that wants to say so must compare
// the report's size with kRowCap itself.
template <typename Row, typename Cells>
QList<QStringList> firstRows(const QList<Row> &rows, Cells cells)
{
    QList<QStringList> out;
    // The template argument is spelled out because size() is a qsizetype and kRowCap an int, from
    // which std::min could not deduce one type.
    const qsizetype shown = std::min<qsizetype>(rows.size(), PdfReportBuilder::kRowCap);
    out.reserve(shown);
    for (qsizetype i = 0; i < shown; ++i)
        out.append(cells(rows[i]));
    return out;
}

// Pads on the left only: 7 becomes "07", 12 stays as it is, and a longer number is not cut.
QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

// Expects a time already converted to company time; it only reads the hour and minute, so 6 and 5
// give "06:05".
QString clockTime(const CompanyDateTime &local)
{
    return twoDigits(local.hour()) + QLatin1Char(':') + twoDigits(local.minute());
}

// Texts that recur on row after row of a month, made once per document: the few hundred start
// and end instants many drivers share, converted to company time, and the usual durations.
class RecurringTexts
{
public:
    explicit RecurringTexts(const CompanyClock &clock)
        : m_clock(clock)
    { }

    // Keyed by the exact instant, so drivers who start at the same moment share one conversion to
    // company time.
    QString time(const platform::DateTime &instant)
    {
        const qint64 key = instant.microsecondsSinceEpoch();
        // constFind looks without changing the table; operator[] would add an empty text for each
        // missing key, which the next lookup would then take for a cached one.
        const auto found = m_times.constFind(key);
        if (found != m_times.constEnd())
            return found.value();
        // insert() returns an iterator to the new entry, which saves a second lookup. The text is
        // returned by value, so the caller holds nothing that a later insert could invalidate when
        // the table grows.
        return m_times.insert(key, clockTime(m_clock.toLocal(instant))).value();
    }

    // Also keyed by the instant and not by the date, because the date is known only after
    // conversion. Starts at 06:00 and 14:00 on one day therefore make two entries with the same
    // label.
    QString day(const platform::DateTime &instant)
    {
        const qint64 key = instant.microsecondsSinceEpoch();
        const auto found = m_days.constFind(key);
        if (found != m_days.constEnd())
            return found.value();
        return m_days.insert(key, m_clock.formatDayLabel(instant)).value();
    }

    // The text depends on the number alone, so the net and late columns can share one table.
    QString minutes(int value)
    {
        const auto found = m_minutes.constFind(value);
        if (found != m_minutes.constEnd())
            return found.value();
        return m_minutes.insert(value, HoursCalculator::formatMinutes(value)).value();
    }

private:
    // Held by reference, so the clock must outlive this object. The only user makes it as a local
    // from a clock it was itself passed.
    const CompanyClock &m_clock;
    QHash<qint64, QString> m_times;
    // Kept apart from the times because both use the same keys: a scheduled start is looked up
    // once for its day and once for its time, and a shared table would answer one with the other.
    QHash<qint64, QString> m_days;
    QHash<int, QString> m_minutes;
};

// Everything is taken by value because this is a coroutine: it can be suspended after the caller's
// own objects are gone, and references would then dangle. The render argument is called with
// clock, company name, report and generation time, in the order the four render methods declare.
template <typename Report, typename Work>
QCoro::Task<QByteArray> offThread(CompanyClock clock, QString companyName, Report report,
                                  Work render)
{
    // Read before the work is handed over, so the document shows when it was asked for and not
    // when the worker got round to it.
    const platform::DateTime generatedAt = platform::Clock::nowUtc();
    // The closure owns its clock, name and report, so the work reads nothing that belongs to the
    // calling thread.
    auto work = [clock = std::move(clock), companyName = std::move(companyName),
                 report = std::move(report), render,
                 generatedAt] { return render(clock, companyName, report, generatedAt); };
    QCoro::Task<QByteArray> rendering = ReportWorker::run(std::move(work));
    co_return co_await std::move(rendering);
}

} // namespace

QByteArray PdfReportBuilder::renderAttendanceSummary(const CompanyClock &clock,
                                                     const QString &companyName,
                                                     const AttendanceReport &report,
                                                     const platform::DateTime &generatedAt)
{
    const AttendanceReportSummary &s = report.summary;
    // On-time and late arrivals both count as attended. Completed shifts stand in only when there
    // are no arrivals at all: with 7 on time, 2 late and 10 expected the tile shows "90.0%", and
    // with no arrivals but 5 completed it shows "50.0%".
    int attended = s.onTime + s.late;
    if (attended == 0)
        attended = s.completed;
    Layout layout;
    layout.subtitle = QStringLiteral("Attendance summary");
    // The average runs over the late shifts only, so 45 late minutes over 2 late shifts give "22.5
    // min". With no late shift a dash is shown, which also avoids dividing by zero.
    layout.metrics = {
        metric(QStringLiteral("Expected shifts"), count(s.total)),
        metric(QStringLiteral("On-time"), count(s.onTime)),
        metric(QStringLiteral("Late"), count(s.late)),
        metric(QStringLiteral("Missed"), count(s.missed)),
        metric(QStringLiteral("Attendance %"), percent(attended, s.total)),
        metric(QStringLiteral("Avg lateness"),
               s.late > 0 ? oneDecimal(double(s.totalLateMinutes) / double(s.late))
                       + QStringLiteral(" min")
                          : kDash),
    };
    layout.columns = {QStringLiteral("Driver"),          QStringLiteral("Depot"),
                      QStringLiteral("Scheduled start"), QStringLiteral("Actual start"),
                      QStringLiteral("Late reason"),     QStringLiteral("Status"),
                      QStringLiteral("How late")};
    layout.rows = firstRows(report.rows, [&clock](const AttendanceReportRow &row) {
        // A missing depot or actual start prints a dash, while a shift that was not late leaves
        // its last cell blank.
        return QStringList{
            row.driverName,
            row.depotName.value_or(kDash),
            clock.formatDateTime(row.scheduledStart),
            row.actualStart ? clock.formatTime(*row.actualStart) : kDash,
            row.lateReasonLabel(),
            attendanceStatusName(row.status),
            row.lateMinutes > 0 ? HoursCalculator::formatMinutes(row.lateMinutes) : QString(),
        };
    });
    // Only set when rows were really cut: 40 rows give no note, 41 give "Showing first 40 of 41
    // rows."
    if (report.rows.size() > kRowCap)
        layout.footerNote
            = QStringLiteral("Showing first %1 of %2 rows. Export CSV for full detail.")
                  .arg(kRowCap)
                  .arg(report.rows.size());
    return document(clock, companyName, generatedAt, report.range.label(), std::move(layout));
}

QByteArray PdfReportBuilder::renderDriverHoursSummary(const CompanyClock &clock,
                                                      const QString &companyName,
                                                      const DriverHoursReport &report,
                                                      const platform::DateTime &generatedAt)
{
    const DriverHoursSummary &t = report.total;
    Layout layout;
    layout.subtitle = QStringLiteral("Driver hours summary");
    layout.metrics = {
        metric(QStringLiteral("Scheduled"), HoursCalculator::formatMinutes(t.scheduledMinutes)),
        metric(QStringLiteral("Actual"), HoursCalculator::formatMinutes(t.actualMinutes)),
        metric(QStringLiteral("Net"), HoursCalculator::formatMinutes(t.netMinutes)),
        metric(QStringLiteral("Variance"), HoursCalculator::formatMinutes(t.varianceMinutes)),
        metric(QStringLiteral("Completed shifts"), count(t.completedCount)),
        metric(QStringLiteral("Missed shifts"), count(t.missedCount)),
    };
    layout.columns
        = {QStringLiteral("Driver"), QStringLiteral("Shift"), QStringLiteral("Scheduled"),
           QStringLiteral("Actual"), QStringLiteral("Net"),   QStringLiteral("Late")};
    // The shorter dash joins the two ends of a time range; kDash is the one that stands for a
    // missing value.
    const QString dash = QStringLiteral("–");
    const QString noCheckIn = QStringLiteral("No check-in");
    const QString stillOut = QStringLiteral("…");
    // One cache for the whole table, so texts are shared across drivers and not just within one
    // driver's shifts.
    RecurringTexts recurring(clock);
    // The shifts are counted first so that the row list is allocated once; the number of drivers
    // says nothing about the number of rows.
    qsizetype shifts = 0;
    for (const DriverHoursReportRow &driver : report.rows)
        shifts += driver.shifts.size();
    layout.rows.reserve(shifts);
    // The whole period, every shift: this table has no cap.
    for (const DriverHoursReportRow &driver : report.rows) {
        for (const DriverHoursShiftRecord &record : driver.shifts) {
            // The start decides: without one the cell keeps this text even if an end is present.
            // With a start, a missing end prints the ellipsis in its place.
            QString actual = noCheckIn;
            if (record.actualStart) {
                actual = recurring.time(*record.actualStart) + dash
                    + (record.actualEnd ? recurring.time(*record.actualEnd) : stillOut);
            }
            // One row per shift with the driver's name repeated, so a driver without shifts does
            // not appear. The day is that of the scheduled start: a shift from 22:00 to 06:00 is
            // listed under the evening it began.
            layout.rows.append(QStringList{
                driver.driverName,
                recurring.day(record.scheduledStart),
                recurring.time(record.scheduledStart) + dash + recurring.time(record.scheduledEnd),
                actual,
                recurring.minutes(record.summary.netMinutes),
                recurring.minutes(record.summary.lateMinutes),
            });
        }
    }
    // Set whatever the rows are, so the payroll caution is on every driver hours document, even an
    // empty one.
    layout.footerNote = QStringLiteral(
        "Operational hours derived from attendance — review before payroll use. Not an "
        "authoritative payroll calculation.");
    return document(clock, companyName, generatedAt, report.range.label(), std::move(layout));
}

QByteArray PdfReportBuilder::renderWalkaroundComplianceSummary(
    const CompanyClock &clock, const QString &companyName, const WalkaroundComplianceReport &report,
    const platform::DateTime &generatedAt)
{
    const WalkaroundComplianceSummary &s = report.summary;
    Layout layout;
    layout.subtitle = QStringLiteral("Walkaround compliance summary");
    // Taken from the summary and not counted from the rows, so the row cap below does not change
    // them. With 18 completed of 20 expected the last tile shows "90.0%".
    layout.metrics = {
        metric(QStringLiteral("Expected (from usage)"), count(s.expected)),
        metric(QStringLiteral("Completed"), count(s.completed)),
        metric(QStringLiteral("Missing"), count(s.missing)),
        metric(QStringLiteral("Passed"), count(s.passed)),
        metric(QStringLiteral("With defects"), count(s.withDefects)),
        metric(QStringLiteral("Compliance %"), percent(s.completed, s.expected)),
    };
    layout.columns
        = {QStringLiteral("State"),   QStringLiteral("Detail"), QStringLiteral("Driver"),
           QStringLiteral("Vehicle"), QStringLiteral("When"),   QStringLiteral("Tyre tread")};
    layout.rows = firstRows(report.rows, [&clock](const WalkaroundComplianceRow &row) {
        // Kept in a local because it is both tested and printed; a check with no tread text gets a
        // dash.
        const QString tyres = TyreTreadDepth::reportSummary(row.tyreTreadDepths);
        return QStringList{
            WalkaroundComplianceStateX::name(row.state),
            row.label,
            row.driverName,
            row.registration,
            clock.formatDateTime(row.occurredAt),
            tyres.isEmpty() ? kDash : tyres,
        };
    });
    layout.footerNote = QStringLiteral(
        "Expected counts use vehicle usage. Missing only when a vehicle was in use without a "
        "walkaround. Submitted checks without a usage link still appear as Passed or Defect.");
    return document(clock, companyName, generatedAt, report.range.label(), std::move(layout));
}

QByteArray PdfReportBuilder::renderDefectSummary(const CompanyClock &clock,
                                                 const QString &companyName,
                                                 const DefectReport &report,
                                                 const platform::DateTime &generatedAt)
{
    const DefectReportSummary &s = report.summary;
    Layout layout;
    layout.subtitle = QStringLiteral("Defect summary");
    // The average age is optional: unset prints a dash, whereas a real average of zero prints "0.0
    // days".
    layout.metrics = {
        metric(QStringLiteral("Open"), count(s.open)),
        metric(QStringLiteral("Critical open"), count(s.criticalOpen)),
        metric(QStringLiteral("Raised in period"), count(s.raisedInPeriod)),
        metric(QStringLiteral("Resolved in period"), count(s.resolvedInPeriod)),
        metric(QStringLiteral("Avg open age"),
               s.averageOpenAgeDays ? oneDecimal(*s.averageOpenAgeDays) + QStringLiteral(" days")
                                    : kDash),
    };
    layout.columns
        = {QStringLiteral("Vehicle"),  QStringLiteral("Severity"), QStringLiteral("Status"),
           QStringLiteral("Category"), QStringLiteral("Reported"), QStringLiteral("Age")};
    // Reads the registration from the defect's own record, so no vehicle has to be looked up. An
    // age of 3 prints as "3d".
    layout.rows = firstRows(report.rows, [&clock](const DefectReportRow &row) {
        return QStringList{
            row.defect.vehicleRegistrationSnapshot,
            DefectSeverityX::name(row.defect.severity),
            DefectStatusX::name(row.defect.status),
            row.defect.category,
            clock.formatDate(row.defect.reportedAt),
            QString::number(row.ageDays) + QLatin1Char('d'),
        };
    });
    return document(clock, companyName, generatedAt, report.range.label(), std::move(layout));
}

// Not a coroutine itself: it moves its arguments straight into offThread() and returns that task,
// so there is one coroutine frame and the report is not copied on the way. The other three work
// the same way.
QCoro::Task<QByteArray> PdfReportBuilder::attendanceSummary(CompanyClock clock, QString companyName,
                                                            AttendanceReport report)
{
    return offThread(std::move(clock), std::move(companyName), std::move(report),
                     &renderAttendanceSummary);
}

QCoro::Task<QByteArray> PdfReportBuilder::driverHoursSummary(CompanyClock clock,
                                                             QString companyName,
                                                             DriverHoursReport report)
{
    return offThread(std::move(clock), std::move(companyName), std::move(report),
                     &renderDriverHoursSummary);
}

QCoro::Task<QByteArray>
PdfReportBuilder::walkaroundComplianceSummary(CompanyClock clock, QString companyName,
                                              WalkaroundComplianceReport report)
{
    return offThread(std::move(clock), std::move(companyName), std::move(report),
                     &renderWalkaroundComplianceSummary);
}

QCoro::Task<QByteArray> PdfReportBuilder::defectSummary(CompanyClock clock, QString companyName,
                                                        DefectReport report)
{
    return offThread(std::move(clock), std::move(companyName), std::move(report),
                     &renderDefectSummary);
}
