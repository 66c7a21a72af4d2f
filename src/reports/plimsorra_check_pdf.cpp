/*
 * Prints walkaround checks as a PDF with one section per check, each with its own repeating header
 * and footer. render() walks the list in the order given, and checkBody() stacks the registration
 * and status, the facts, any tyre readings and office note, and the checklist grouped by section.
 * build() does the same work through ReportWorker. inWindow() is a separate step for the caller:
 * it picks the checks of a time window and sorts them, which render() does not do.
 */
#include "reports/plimsorra_check_pdf.h"

#include <algorithm>

#include "checks/check_formatters.h"
#include "checks/tyre_tread_depth.h"
#include "platform/errors/errors.h"
#include "platform/pdf/pdf_document.h"
#include "platform/time/clock.h"
#include "reports/report_worker.h"

namespace pdf = platform::pdf;

namespace PlimsorraDownloadWindowX {

// The spans are exact seconds and not calendar days: 24 × 3,600 = 86,400, then 7 and 30 times
// that.
qint64 spanSeconds(PlimsorraDownloadWindow window)
{
    switch (window) {
    case PlimsorraDownloadWindow::past24Hours:
        return 86'400;
    case PlimsorraDownloadWindow::past7Days:
        return 604'800;
    case PlimsorraDownloadWindow::past30Days:
        return 2'592'000;
    }
    // Reached only by a value outside the enumerators, which gets the shortest window. With no
    // default label in the switch, compilers can warn when a new enumerator has no case.
    return 86'400;
}

} // namespace PlimsorraDownloadWindowX

namespace {

const QColor kAccent(0x1D, 0x4E, 0x89);
const QColor kMain(0x1F, 0x29, 0x37);
const QColor kSecondary(0x6B, 0x72, 0x80);
const QColor kFault(0xB4, 0x53, 0x09);
const QColor kPass(0x15, 0x80, 0x3D);
const QColor kPassFill(0xDC, 0xFC, 0xE7);
const QColor kDefectFill(0xFF, 0xF7, 0xED);
const QColor kBorder(0xE5, 0xE7, 0xEB);
const QColor kStrip(0xF3, 0xF8, 0xFC);

// One width for all facts, so that the values line up in columns when facts() flows them.
constexpr double kFactWidth = 240;

pdf::TextStyle style(double size, const QColor &colour, bool bold = false, double lineHeight = 0)
{
    return pdf::TextStyle{size, bold, colour, lineHeight};
}

// Formats the instant as it is handed over; the change to device time for the footer is made in
// render() before the call.
QString dateTimeText(const platform::DateTime &instant)
{
    return CheckFormatters::date(instant) + QLatin1Char(' ') + CheckFormatters::time(instant);
}

// The counter in the second line counts checks and not pages: index is zero-based, so index 0 of 3
// prints "1 of 3" on each page that check fills. Without a period label the counter is left out
// too.
pdf::ElementPtr pageHeader(int count, int index, const QString &title,
                           const std::optional<QString> &periodLabel)
{
    QList<pdf::ElementPtr> parts;
    parts.append(pdf::row({{pdf::text(title, style(12, kAccent, true)), true},
                           {pdf::text(QStringLiteral("Plimsorra check"), style(11, kSecondary))}}));
    if (periodLabel) {
        parts.append(pdf::spacer(2));
        parts.append(pdf::text(*periodLabel + QStringLiteral(" · ") + QString::number(index + 1)
                                   + QStringLiteral(" of ") + QString::number(count),
                               style(9, kSecondary)));
    }
    parts.append(pdf::spacer(8));
    parts.append(pdf::rule(2, kAccent));
    parts.append(pdf::spacer(14));
    return pdf::column(parts);
}

// The page number and count come from the context passed for each page, which is why the footer is
// given to the section as a callback and not as a finished element.
pdf::ElementPtr pageFooter(const platform::DateTime &generatedAt, const pdf::PageContext &page)
{
    const pdf::TextStyle footer = style(8, kSecondary);
    return pdf::column(
        {pdf::spacer(8),
         pdf::row(
             {{pdf::text(QStringLiteral("Generated ") + dateTimeText(generatedAt), footer), true},
              {pdf::text(QStringLiteral("Page %1 of %2").arg(page.pageNumber).arg(page.pageCount),
                         footer)}})});
}

pdf::ElementPtr sectionTitle(const QString &text)
{
    return pdf::column({pdf::text(text, style(12, kMain, true)), pdf::spacer(6)});
}

pdf::ElementPtr facts(const QList<std::pair<QString, QString>> &entries)
{
    QList<pdf::ElementPtr> cells;
    for (const auto &[label, value] : entries) {
        pdf::BoxStyle cell;
        cell.width = kFactWidth;
        cells.append(pdf::box(pdf::column({pdf::text(label, style(8, kSecondary)), pdf::spacer(1),
                                           pdf::text(value, style(11, kMain, true))}),
                              cell));
    }
    return pdf::flow(cells, 12, 8);
}

pdf::ElementPtr statusChip(bool defectReported)
{
    pdf::BoxStyle chip;
    chip.padding = QMarginsF(10, 4, 10, 4);
    chip.radius = 20;
    chip.fill = defectReported ? kDefectFill : kPassFill;
    return pdf::box(pdf::text(defectReported ? QStringLiteral("Defect") : QStringLiteral("Pass"),
                              style(11, defectReported ? kFault : kPass, true)),
                    chip);
}

pdf::ElementPtr itemRow(const ChecklistItem &item)
{
    // Decides both the colour of the status and whether the notes are shown.
    const bool fault = ChecklistItemStatusX::isFailure(item.status);
    QList<pdf::ElementPtr> lines;
    lines.append(pdf::row({{pdf::text(item.title, style(10, kMain)), true},
                           {pdf::text(CheckFormatters::itemStatusLabel(item.status),
                                      style(9, fault ? kFault : kPass, true))}},
                          8));
    // Notes that are only spaces add no line. Notes on an item that is not a failure are not
    // printed, even if some were kept.
    const QString notes = item.defectNotes.trimmed();
    if (fault && !notes.isEmpty()) {
        lines.append(pdf::spacer(3));
        lines.append(pdf::text(notes, style(9, kFault, false, 1.3)));
    }
    pdf::BoxStyle inset;
    inset.padding = QMarginsF(10, 5, 10, 5);
    // The line goes above the item, so it parts the first item from the section's strip and each
    // later one from the item before.
    return pdf::column({pdf::rule(1, kBorder), pdf::box(pdf::column(lines), inset)});
}

pdf::ElementPtr sectionBlock(const QString &name, const QList<ChecklistItem> &items)
{
    const auto faults = std::count_if(items.begin(), items.end(), [](const ChecklistItem &item) {
        return ChecklistItemStatusX::isFailure(item.status);
    });
    // Faults take the place of the item count: 12 items with 2 faults read "2 faults", with one "1
    // fault", with none "12 items".
    const QString count = faults > 0 ? QString::number(faults)
            + (faults == 1 ? QStringLiteral(" fault") : QStringLiteral(" faults"))
                                     : QString::number(items.size()) + QStringLiteral(" items");
    pdf::BoxStyle strip;
    strip.padding = QMarginsF(10, 6, 10, 6);
    strip.fill = kStrip;
    QList<pdf::ElementPtr> parts;
    parts.append(
        pdf::box(pdf::row({{pdf::text(name, style(10, kMain, true)), true},
                           {pdf::text(count, style(9, faults > 0 ? kFault : kSecondary, true))}},
                          8),
                 strip));
    for (const ChecklistItem &item : items)
        parts.append(itemRow(item));
    pdf::BoxStyle frame;
    frame.borderWidth = 1;
    frame.borderColor = kBorder;
    frame.radius = 6;
    return pdf::box(pdf::column(parts), frame);
}

// The order of the tests matters: a reading marked not applicable prints "N/A" even if it holds a
// measurement, and only then does a missing measurement read "Not recorded".
QString tyreValue(const TyreTreadReading &reading)
{
    if (reading.notApplicable)
        return QStringLiteral("N/A");
    if (!reading.millimetres)
        return QStringLiteral("Not recorded");
    return TyreTreadDepth::formatMm(*reading.millimetres);
}

pdf::ElementPtr checkBody(const WalkaroundCheck &check)
{
    const OdometerUnit unit = check.vehicle.odometerUnit;
    // The entries are shown in list order, so each end reading is appended right after its start
    // reading. The duration is rewrapped because the formatter takes an optional qint64; an unset
    // one is passed on as unset.
    QList<std::pair<QString, QString>> entries{
        {QStringLiteral("Driver"), check.driverNameSnapshot},
        {QStringLiteral("Started"), dateTimeText(check.startedAt)},
        {QStringLiteral("Finished"), dateTimeText(PlimsorraCheckPdf::finishedAt(check))},
        {QStringLiteral("Duration"),
         CheckFormatters::duration(
             check.durationSeconds ? std::optional<qint64>(*check.durationSeconds) : std::nullopt)},
        {QStringLiteral("Mileage"), CheckFormatters::mileageDisplay(check.mileage, unit)}};
    // End readings appear only when recorded, while the start mileage, fuel and AdBlue lines are
    // always there.
    if (check.endMileage)
        entries.append({QStringLiteral("End mileage"),
                        CheckFormatters::mileageDisplay(*check.endMileage, unit)});
    entries.append({QStringLiteral("Fuel"), CheckFormatters::fuelLevelDisplay(check.fuelLevel)});
    if (check.endFuelLevel)
        entries.append(
            {QStringLiteral("End fuel"), CheckFormatters::fuelLevelDisplay(check.endFuelLevel)});
    entries.append(
        {QStringLiteral("AdBlue"), CheckFormatters::adblueLevelDisplay(check.adblueLevel)});
    if (check.endAdblueLevel)
        entries.append({QStringLiteral("End AdBlue"),
                        CheckFormatters::adblueLevelDisplay(check.endAdblueLevel)});

    QList<pdf::ElementPtr> parts;
    parts.append(pdf::row({{pdf::text(check.vehicle.registration, style(22, kMain, true)), true},
                           {statusChip(check.status == WalkaroundCheckStatus::defectReported)}},
                          8));
    parts.append(pdf::spacer(12));
    parts.append(facts(entries));

    // The heading is added only when the check has readings, so a check without them shows no
    // empty tyre block.
    if (!check.tyreTreadDepths.isEmpty()) {
        QList<std::pair<QString, QString>> tyres;
        const QList<TyreTreadReading> readings = TyreTreadDepth::forReport(check.tyreTreadDepths);
        for (const TyreTreadReading &reading : readings)
            tyres.append({reading.position, tyreValue(reading)});
        parts.append(pdf::spacer(12));
        parts.append(sectionTitle(QStringLiteral("Tyre tread")));
        parts.append(facts(tyres));
    }

    // An absent note and one of only spaces both become empty here and are skipped alike.
    const QString note = check.officeNote.value_or(QString()).trimmed();
    if (!note.isEmpty()) {
        parts.append(pdf::spacer(12));
        parts.append(sectionTitle(QStringLiteral("Office note")));
        parts.append(pdf::text(note, style(10, kMain, false, 1.35)));
    }

    parts.append(pdf::spacer(16));
    parts.append(sectionTitle(QStringLiteral("Checklist")));
    // Two parallel lists: groups[n] holds the items of sections[n], so both must grow together.
    // Sections keep the order in which they first appear, which a hash would lose. Items in
    // sections A, B, A give A with two items, then B with one.
    QStringList sections;
    QList<QList<ChecklistItem>> groups;
    for (const ChecklistItem &item : check.items) {
        // Searches by name, so items of one section are brought together even when they are not
        // adjacent; -1 means the section is new.
        qsizetype group = sections.indexOf(item.section);
        if (group < 0) {
            sections.append(item.section);
            groups.append(QList<ChecklistItem>());
            group = sections.size() - 1;
        }
        groups[group].append(item);
    }
    for (qsizetype g = 0; g < groups.size(); ++g) {
        parts.append(sectionBlock(sections[g], groups[g]));
        parts.append(pdf::spacer(8));
    }
    return pdf::column(parts);
}

} // namespace

// A check that has no submission time counts as finished when it started. The printed "Finished"
// line and inWindow() both use this, so the window and the page agree.
platform::DateTime PlimsorraCheckPdf::finishedAt(const WalkaroundCheck &check)
{
    return check.submittedAt.value_or(check.startedAt);
}

QByteArray PlimsorraCheckPdf::render(const QList<WalkaroundCheck> &checks, const QString &title,
                                     const std::optional<QString> &periodLabel)
{
    // An empty list is an error and not a blank document, so callers have to check what inWindow()
    // left before asking for a PDF.
    if (checks.isEmpty())
        throw platform::StateError(QStringLiteral("There are no checks to put in the PDF."));
    // The footer shows the device's own clock, unlike the check times.
    const platform::DateTime generatedAt = platform::Clock::nowUtc().toLocal();
    pdf::PdfDocument document;
    document.setTitle(title);
    const int count = int(checks.size());
    for (int i = 0; i < count; ++i) {
        pdf::PdfSection section;
        section.margins = QMarginsF(36, 32, 36, 36);
        // Captures by value, since the callback is kept in the section and outlives this turn of
        // the loop; a reference to i would no longer give this check's number. The page context is
        // ignored because the header is the same on all pages of a check.
        section.header = [count, i, title, periodLabel](const pdf::PageContext &) {
            return pageHeader(count, i, title, periodLabel);
        };
        section.footer
            = [generatedAt](const pdf::PageContext &page) { return pageFooter(generatedAt, page); };
        section.body = checkBody(checks[i]);
        // The section is moved away, which is why each check starts with a new one.
        document.addSection(std::move(section));
    }
    return document.toPdf();
}

QCoro::Task<QByteArray> PlimsorraCheckPdf::build(QList<WalkaroundCheck> checks, QString title,
                                                 std::optional<QString> periodLabel)
{
    // The closure owns the checks and texts, so the caller's copies may go away meanwhile. An
    // empty list throws inside this work, not before it, and the footer's time is read when
    // rendering starts.
    auto work
        = [checks = std::move(checks), title = std::move(title),
           periodLabel = std::move(periodLabel)] { return render(checks, title, periodLabel); };
    QCoro::Task<QByteArray> rendering = ReportWorker::run(std::move(work));
    co_return co_await std::move(rendering);
}

QList<WalkaroundCheck> PlimsorraCheckPdf::inWindow(const QList<WalkaroundCheck> &checks,
                                                   PlimsorraDownloadWindow window)
{
    // Read once, so that all checks are measured against the same moment.
    const platform::DateTime cutoff
        = platform::Clock::nowUtc().addSeconds(-PlimsorraDownloadWindowX::spanSeconds(window));
    QList<WalkaroundCheck> kept;
    for (const WalkaroundCheck &check : checks) {
        // Drafts are left out however recent. A check finished exactly at the cutoff is kept: at
        // 12:00, the 24-hour window includes yesterday's 12:00 but not 11:59.
        if (check.status != WalkaroundCheckStatus::draft && !finishedAt(check).isBefore(cutoff))
            kept.append(check);
    }
    // Newest finish first. The stable sort leaves checks with the same finish in the order they
    // came in.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const WalkaroundCheck &a, const WalkaroundCheck &b) {
                         // Must stay a strict comparison: the sort needs two equal finishes to
                         // compare false both ways.
                         return finishedAt(a).isAfter(finishedAt(b));
                     });
    return kept;
}
