// The rota spreadsheet import on a large workplace: an .xlsx rota of 2,000 shift rows for 200
// drivers (shared strings for the texts, serial numbers for dates and times, as spreadsheet
// programs write them) decoded, parsed and matched against the week's drivers, vehicles,
// depots, job types and 1,000 shifts already on the rota. Held to 300 ms on one core on
// average; a slower run is reported as an error.
// Then the review of a rota at the decoder's bound (20,000 rows: the header and 19,999 shifts,
// a tenth of them for drivers nobody knows): the dialog opened over a 1,280 × 800 window until
// it has been drawn, and one box clicked until the row and the add button are drawn again.
// Each aimed at under 100 ms. The figures are printed beside their aims after the table.
#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QElapsedTimer>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>
#include <string>

#include "app/ui/app_theme.h"
#include "bench_aims.h"
#include "platform/ui/dialog_shell.h"
#include "rota/rota_spreadsheet_matcher.h"
#include "rota/rota_spreadsheet_parser.h"
#include "rota/spreadsheet_grid.h"
#include "screens/office/rota/rota_import_candidates_view.h"
#include "screens/office/rota/rota_spreadsheet_import_dialog.h"

namespace {

// The CPU time this thread has used, in nanoseconds: on a shared machine the wall time also
// counts the time spent waiting for the core.
qint64 rotaImportThreadCpuNanoseconds()
{
    // This clock counts only the calling thread, and its value means something only as a
    // difference between two readings. Work handed to another thread would not show in it.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// 2,000 rows over 200 drivers is ten shifts each: seven early ones from Monday to Sunday, then
// late ones from Monday to Wednesday.
constexpr int kRotaImportDrivers = 200;
constexpr int kRotaImportRows = 2000;

// The last digit picks the first name and the tens pick the surname: 37 gives "Hal Dale". Ten by
// twenty makes 200 different names, and 200 would be "Amy Adams" again. No two first names share
// an initial and no two surnames do, so the initials alone also tell the drivers apart.
QString rotaImportDriverName(int index)
{
    static const char *first[]
        = {"Amy", "Ben", "Cara", "Dev", "Ella", "Finn", "Gwen", "Hal", "Isla", "Jack"};
    static const char *last[]
        = {"Adams", "Brook", "Carter", "Dale", "Evans", "Frost", "Green", "Hart", "Irwin", "Jones",
           "Kerr",  "Lowe",  "Marsh",  "Nash", "Owen",  "Price", "Quinn", "Reid", "Shaw",  "Todd"};
    return QString::fromLatin1(first[index % 10]) + QLatin1Char(' ')
        + QString::fromLatin1(last[index / 10 % 20]);
}

// Escapes &, <, > and double quotes, so that any text can stand between two tags without breaking
// the XML.
QByteArray rotaImportXml(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

// `rows` shift rows under the header; with strangers, every tenth row's driver is nobody the
// workplace knows and every fiftieth row's vehicle none it has, each named differently.
QByteArray rotaImportWorkbook(int rows = kRotaImportRows, bool strangers = false)
{
    QStringList shared;
    QHash<QString, int> sharedIndex;
    // Gives a text's position in the shared table, adding it when it is new. The header takes 0 to
    // 8, so the first shift row adds "AA" as 9, "Trunk" as 10, "SF00 VAN" as 11 and "north" as 12;
    // later rows with the same texts reuse those numbers.
    const auto sharedRef = [&shared, &sharedIndex](const QString &text) {
        const auto found = sharedIndex.constFind(text);
        if (found != sharedIndex.cend())
            return *found;
        sharedIndex.insert(text, int(shared.size()));
        shared.append(text);
        return int(shared.size()) - 1;
    };
    const char *columns = "ABCDEFGHI";
    const QStringList header{"Date", "Start", "Finish", "Driver", "Job",
                             "Reg",  "Depot", "Break",  "Notes"};
    QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                       "main\"><sheetData><row r=\"1\">";
    for (int c = 0; c < header.size(); ++c)
        sheet += QStringLiteral("<c r=\"%1%2\" t=\"s\"><v>%3</v></c>")
                     .arg(QLatin1Char(columns[c]))
                     .arg(1)
                     .arg(sharedRef(header.at(c)))
                     .toUtf8();
    sheet += "</row>";
    const double monday = 46370; // 14 December 2026
    for (int row = 0; row < rows; ++row) {
        // Sheet rows count from 1 and the header has row 1, so the first shift is in row 2.
        const int r = row + 2;
        const int driver = row % kRotaImportDrivers;
        // A block of 200 rows puts every driver on one day, and the next block moves to the next
        // day. The day wraps after seven blocks, so every date stays inside the week being
        // imported, however many rows are asked for. From row 1,400 on all shifts are late, so a
        // sheet of 19,999 rows repeats the same late shifts many times.
        const int day = row / kRotaImportDrivers % 7;
        const bool early = row / kRotaImportDrivers < 7;
        // The body starts inside the still open tag, so it must supply its own attributes and the
        // closing bracket: column 7 of row 2 becomes <c r="H2"><v>30</v></c>. It is filled in
        // last, so a percent sign in it is not taken for a placeholder.
        const auto cell = [&sheet, r, columns](int column, const QString &body) {
            sheet += QStringLiteral("<c r=\"%1%2\"%3</c>")
                         .arg(QLatin1Char(columns[column]))
                         .arg(r)
                         .arg(body)
                         .toUtf8();
        };
        sheet += QStringLiteral("<row r=\"%1\">").arg(r).toUtf8();
        cell(0, QStringLiteral(" s=\"1\"><v>%1</v>").arg(monday + day));
        // Times are fractions of a day: 0.25 is 06:00, and the longer ones are 14:00 and 22:00.
        // They are written with six significant digits, so 14:00 goes out as 0.583333, about 30 ms
        // early; a reader that cut off the seconds instead of rounding would get 13:59.
        cell(1, QStringLiteral(" s=\"2\"><v>%1</v>").arg(early ? 0.25 : 0.5833333333333334));
        cell(2,
             QStringLiteral(" s=\"2\"><v>%1</v>")
                 .arg(early ? 0.5833333333333334 : 0.9166666666666666));
        // Strangers are decided first: row 9 is "Guest 9". Otherwise every fourth driver appears
        // by initials only, driver 4 (Ella Adams) as "EA", and the rest by full name. The matcher
        // thus has to resolve both forms.
        const QString driverText = strangers && row % 10 == 9 ? QStringLiteral("Guest %1").arg(row)
            : driver % 4 == 0 ? rotaImportDriverName(driver).section(QLatin1Char(' '), 0, 0).left(1)
                + rotaImportDriverName(driver).section(QLatin1Char(' '), 1, 1).left(1)
                              : rotaImportDriverName(driver);
        cell(3, QStringLiteral(" t=\"s\"><v>%1</v>").arg(sharedRef(driverText)));
        // "Trunk", "Clean" and the depot "north" are shortened forms of the workplace's
        // "Trunking", "Vehicle clean" and "Northam", so comparing for equality would not find
        // them.
        cell(4,
             QStringLiteral(" t=\"s\"><v>%1</v>")
                 .arg(sharedRef(row % 3 == 0 ? QStringLiteral("Trunk") : QStringLiteral("Clean"))));
        // Row 49 names "ZZ49 HIRE". Every such row is also a tenth row, so an unknown vehicle
        // always comes with an unknown driver.
        cell(5,
             QStringLiteral(" t=\"s\"><v>%1</v>")
                 .arg(sharedRef(
                     strangers && row % 50 == 49
                         ? QStringLiteral("ZZ%1 HIRE").arg(row)
                         : QStringLiteral("SF%1 VAN").arg(row % 40, 2, 10, QLatin1Char('0')))));
        cell(6, QStringLiteral(" t=\"s\"><v>%1</v>").arg(sharedRef(QStringLiteral("north"))));
        cell(7, QStringLiteral("><v>30</v>"));
        // The notes differ in every row, so they are written into the cell itself and do not swell
        // the shared table.
        cell(8,
             QStringLiteral(" t=\"inlineStr\"><is><t>%1</t></is>")
                 .arg(QString::fromUtf8(rotaImportXml(QStringLiteral("Row %1").arg(r)))));
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    // Written only after the last row, because the rows fill the table as they go. A text's place
    // in this list is the number the cells refer to, so the order must be kept.
    QByteArray strings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"http://"
                         "schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    for (const QString &text : shared)
        strings += "<si><t>" + rotaImportXml(text) + "</t></si>";
    strings += "</sst>";
    const QByteArray workbook
        = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
          "<sheets><sheet name=\"Rota\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const QByteArray rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
                            "2006/relationships\"><Relationship Id=\"rId1\" "
                            "Target=\"worksheets/sheet1.xml\"/></Relationships>";
    QBuffer buffer;
    QuaZip zip(&buffer);
    zip.open(QuaZip::mdCreate);
    // The parts are tied together by name: the workbook's sheet carries rId1, and the
    // relationships resolve that to the worksheet's path relative to xl/. Renaming one means
    // changing the others.
    const QList<std::pair<QString, QByteArray>> entries{
        {QStringLiteral("xl/workbook.xml"), workbook},
        {QStringLiteral("xl/_rels/workbook.xml.rels"), rels},
        {QStringLiteral("xl/sharedStrings.xml"), strings},
        {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}};
    // Each entry is closed before the next is opened, as the archive is written as one stream.
    for (const auto &[name, bytes] : entries) {
        QuaZipFile file(&zip);
        file.open(QIODevice::WriteOnly, QuaZipNewInfo(name));
        file.write(bytes);
        file.close();
    }
    // Closing writes the archive's directory at its end; bytes taken from the buffer before this
    // would not be a readable zip.
    zip.close();
    return buffer.data();
}

struct RotaImportCompany
{
    QList<AppUser> users;
    QList<Vehicle> vehicles;
    QList<Depot> depots;
    QList<ShiftNotePreset> presets;
    QList<Shift> shifts;
};

// The ids and names here must fit what the workbook writes: the same 200 driver names and the same
// 40 registrations, SF00 to SF39.
RotaImportCompany rotaImportCompany(const CompanyClock &clock)
{
    RotaImportCompany company;
    for (int index = 0; index < kRotaImportDrivers; ++index) {
        AppUser user;
        user.id = QStringLiteral("driver-%1").arg(index);
        user.displayName = rotaImportDriverName(index);
        user.role = UserRole::driver;
        user.homeDepotId = QStringLiteral("depot-0");
        company.users.append(user);
        for (int day = 0; day < 5; ++day) {
            Shift shift;
            shift.driverId = user.id;
            // Five nights for each driver, Monday to Friday, make the 1,000 existing shifts. They
            // end at 05:00, before the earliest imported start at 06:00, so they give the matcher
            // work without overlapping an imported shift.
            shift.scheduledStart = clock.combineLocal(QDate(2026, 12, 14 + day), 2, 0).instant();
            shift.scheduledEnd = clock.combineLocal(QDate(2026, 12, 14 + day), 5, 0).instant();
            company.shifts.append(shift);
        }
    }
    for (int index = 0; index < 40; ++index) {
        Vehicle vehicle;
        vehicle.id = QStringLiteral("vehicle-%1").arg(index);
        vehicle.registration = QStringLiteral("SF%1 VAN").arg(index, 2, 10, QLatin1Char('0'));
        company.vehicles.append(vehicle);
    }
    for (const char *name : {"Northam", "Eastleigh", "Portsmouth"}) {
        Depot depot;
        // The id is taken from the list's size before the append, so Northam becomes depot-0, the
        // home depot given to every driver.
        depot.id = QStringLiteral("depot-%1").arg(company.depots.size());
        depot.name = QString::fromLatin1(name);
        company.depots.append(depot);
    }
    for (const char *name : {"Trunking", "Vehicle clean", "Shunting"}) {
        ShiftNotePreset preset;
        preset.id = QString::fromLatin1(name);
        preset.name = QString::fromLatin1(name);
        company.presets.append(preset);
    }
    return company;
}

// Building the workbook and the workplace stays outside the loop. Wall and CPU time are taken side
// by side so that a slow result can be told from a busy machine, but only the wall time decides
// the outcome.
void BM_RotaImportOf2000Rows(benchmark::State &state)
{
    const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    const QByteArray bytes = rotaImportWorkbook();
    const RotaImportCompany company = rotaImportCompany(clock);
    const CompanyDateTime weekStart = clock.combineLocal(QDate(2026, 12, 14), 0, 0);
    qint64 total = 0;
    qint64 cpuTotal = 0;
    qint64 runs = 0;
    qsizetype ready = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const qint64 cpuStart = rotaImportThreadCpuNanoseconds();
        const SpreadsheetGrid grid = SpreadsheetGrid::decode(bytes, QStringLiteral("rota.xlsx"));
        const RotaSpreadsheetParseResult parsed = RotaSpreadsheetParser::parse(grid, weekStart);
        const QList<RotaSpreadsheetCandidate> candidates = RotaSpreadsheetMatcher::resolve(
            clock, QStringLiteral("company-1"), company.depots, parsed.drafts, company.users,
            company.shifts, company.presets, QStringLiteral("week-1"), company.vehicles);
        benchmark::DoNotOptimize(candidates.size());
        total += timer.nsecsElapsed();
        cpuTotal += rotaImportThreadCpuNanoseconds() - cpuStart;
        ++runs;
        // Counted after both clocks are read, so it is not in the mean, though it is in the
        // library's own figure. Resetting it leaves the count of the last pass, not a sum over all
        // of them.
        ready = 0;
        for (const RotaSpreadsheetCandidate &candidate : candidates)
            ready += candidate.issues.isEmpty() ? 1 : 0;
    }
    state.counters["candidates_ready"] = double(ready);
    // Whole milliseconds, rounded down: 300.9 ms counts as 300 and passes, 301 does not.
    const qint64 mean = runs > 0 ? total / runs / 1000000 : 0;
    const qint64 cpuMean = runs > 0 ? cpuTotal / runs / 1000000 : 0;
    state.counters["cpu_ms"] = double(cpuMean);
    // Correctness comes before speed: an import that matched nothing could be fast and mean
    // nothing. Fewer than 1,000 rows without issues is an error whatever the time.
    if (ready < kRotaImportRows / 2) {
        state.SkipWithError("fewer than half the rows matched: the benchmark's rota is wrong");
    } else if (mean > 300) {
        static std::string failure;
        failure = "an import took " + std::to_string(mean) + " ms to decode, parse and match ("
            + std::to_string(cpuMean) + " ms of CPU time), over 300";
        state.SkipWithError(failure.c_str());
    }
}
BENCHMARK(BM_RotaImportOf2000Rows)->Unit(benchmark::kMillisecond);

// A rota at the decoder's bound, read and matched once, outside every timing.
struct RotaReviewSheet
{
    CompanyClock clock;
    QList<RotaSpreadsheetCandidate> candidates;
    QList<RotaSpreadsheetIssue> issues;
};

// The static is filled on the first call, which both review benchmarks make before their loops.
// Later calls, including the library's repeated runs of the same benchmark, reuse it. One row less
// than the bound is asked for because the header takes one too.
const RotaReviewSheet &rotaReviewSheet()
{
    static const RotaReviewSheet sheet = [] {
        const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
        const RotaImportCompany company = rotaImportCompany(clock);
        const SpreadsheetGrid grid = SpreadsheetGrid::decode(
            rotaImportWorkbook(SpreadsheetGrid::kMaxRows - 1, true), QStringLiteral("rota.xlsx"));
        const RotaSpreadsheetParseResult parsed
            = RotaSpreadsheetParser::parse(grid, clock.combineLocal(QDate(2026, 12, 14), 0, 0));
        return RotaReviewSheet{clock,
                               RotaSpreadsheetMatcher::resolve(
                                   clock, QStringLiteral("company-1"), company.depots,
                                   parsed.drafts, company.users, company.shifts, company.presets,
                                   QStringLiteral("week-1"), company.vehicles),
                               parsed.issues};
    }();
    return sheet;
}

// The office window the review opens over.
QWidget &rotaReviewHost()
{
    // The window is never deleted. A static widget object would be destroyed after main had ended
    // its QApplication, which widgets must not outlive. The events are run once here so that the
    // window's own first drawing is over before a dialog is timed.
    static QWidget *host = [] {
        auto *window = new QWidget;
        window->resize(1280, 800);
        window->show();
        QApplication::processEvents();
        return window;
    }();
    return *host;
}

// Counts what is drawn of one dialog.
class RotaReviewPaints final : public QObject
{
public:
    explicit RotaReviewPaints(QWidget *dialog)
        : m_dialog(dialog)
    {
        // Painting goes to the dialog's child widgets as well as to the dialog, so the filter sits
        // on the application, where the events of all of them pass.
        qApp->installEventFilter(this);
    }
    ~RotaReviewPaints() override { qApp->removeEventFilter(this); }
    RotaReviewPaints(const RotaReviewPaints &) = delete;
    RotaReviewPaints &operator=(const RotaReviewPaints &) = delete;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The widget check must come before the cast. The pointer is tested because it turns null
        // once the dialog is deleted, while this filter is still installed. Returning false lets
        // every event go on to its receiver, so counting changes nothing.
        if (event->type() == QEvent::Paint && watched->isWidgetType() && m_dialog
            && (watched == m_dialog || m_dialog->isAncestorOf(static_cast<QWidget *>(watched))))
            ++m_count;
        return false;
    }

    // Runs the events until the dialog has been drawn and a further pass draws nothing more:
    // what a user sees has settled. False when nothing was drawn within ten seconds.
    bool settle()
    {
        // Only drawing after this point counts. Call this straight after the action that asks for
        // a redraw: if that drawing has already been done, the loop below waits out its ten
        // seconds and reports failure.
        const int before = m_count;
        QElapsedTimer waited;
        waited.start();
        while (m_count == before) {
            if (waited.elapsed() > 10000)
                return false;
            QApplication::processEvents();
        }
        int seen = 0;
        // One pass can ask for more drawing in the next, so passes go on until one adds nothing to
        // the count. There is no time limit here: something that repainted in every pass would
        // keep it going.
        do {
            seen = m_count;
            QApplication::processEvents();
        } while (m_count != seen);
        return true;
    }

private:
    QPointer<QWidget> m_dialog;
    int m_count = 0;
};

// Both events are delivered directly, so the target has handled them when this returns; only the
// redraw they ask for is left to the event loop. The release says no button is held any more, as a
// real one does.
void rotaReviewClick(QWidget *target, QPoint at)
{
    const QPointF local(at);
    const QPointF global(target->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// A pass covers building the dialog, opening it and drawing it until it settles. Each dialog gets
// its own list of candidates, so ticks made in it cannot reach the sheet the other passes use.
void BM_RotaImportReviewShownAt20000Rows(benchmark::State &state)
{
    const RotaReviewSheet &sheet = rotaReviewSheet();
    QWidget &host = rotaReviewHost();
    bool drawn = true;
    for (auto _ : state) {
        auto *dialog = new RotaSpreadsheetImportDialog(
            sheet.clock, std::make_shared<QList<RotaSpreadsheetCandidate>>(sheet.candidates),
            sheet.issues, QStringLiteral("rota.xlsx"), &host);
        RotaReviewPaints paints(dialog);
        platform::ui::openInShell(dialog);
        // The wait stands first so that it runs in every pass, even after one has failed.
        drawn = paints.settle() && drawn;
        // Taking the dialog down is not timed. The events are run once more before the clock
        // resumes, so that leftovers of this dialog do not land in the next pass.
        state.PauseTiming();
        dialog->reject();
        delete dialog;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["candidates"] = double(sheet.candidates.size());
    if (!drawn)
        state.SkipWithError("the review was never drawn");
}
BENCHMARK(BM_RotaImportReviewShownAt20000Rows)->Unit(benchmark::kMillisecond);

void BM_RotaImportReviewToggleAt20000Rows(benchmark::State &state)
{
    const RotaReviewSheet &sheet = rotaReviewSheet();
    auto *dialog = new RotaSpreadsheetImportDialog(
        sheet.clock, std::make_shared<QList<RotaSpreadsheetCandidate>>(sheet.candidates),
        sheet.issues, QStringLiteral("rota.xlsx"), &rotaReviewHost());
    RotaReviewPaints paints(dialog);
    platform::ui::openInShell(dialog);
    // Lets the first drawing finish, so that the first timed click pays only for its own redraw.
    paints.settle();
    auto *list = dialog->findChild<QListView *>(QStringLiteral("importCandidateList"));
    // Finds the first candidate without issues. Its position is used below as the row in the list,
    // which holds only while the list shows the candidates in the sheet's order.
    qsizetype ready = 0;
    while (ready < sheet.candidates.size() && !sheet.candidates.at(ready).issues.isEmpty())
        ++ready;
    if (list == nullptr || ready == sheet.candidates.size()) {
        state.SkipWithError("the review has no row to tick");
        delete dialog;
        return;
    }
    const QModelIndex row = list->model()->index(int(ready), 0);
    // The rectangle is in the viewport's coordinates, so the clicks must go to the viewport and
    // not to the list itself.
    const QPoint box
        = RotaImportCandidateDelegate::checkBoxRect(list->visualRect(row), list).center();
    const int ticked = dialog->selectedCount();
    bool answered = true;
    for (auto _ : state) {
        const int before = dialog->selectedCount();
        rotaReviewClick(list->viewport(), box);
        answered = paints.settle() && answered;
        // The row is expected to start ticked, so clicks alternate between one fewer and the
        // starting count: from 18,000 the first leaves 17,999 and the second restores 18,000. Any
        // other count marks the run as failed, as does a click that draws nothing.
        answered = answered && dialog->selectedCount() == (before == ticked ? ticked - 1 : ticked);
    }
    // Deleted before the result is judged, so a failed run leaves no dialog over the shared host
    // window.
    delete dialog;
    QApplication::processEvents();
    if (!answered)
        state.SkipWithError("a click on the box did not tick or untick its row");
}
BENCHMARK(BM_RotaImportReviewToggleAt20000Rows)->Unit(benchmark::kMillisecond);

// The names must stay the same as those of the benchmark functions, and the run must be over
// before this is called.
void printRotaImportAims(const bench_aims::AimReporter &reporter)
{
    std::printf("\n");
    reporter.printTime("BM_RotaImportOf2000Rows",
                       "Import of 2,000 rows read and matched:", "aim: under 300 ms");
    reporter.printTime("BM_RotaImportReviewShownAt20000Rows",
                       "Review of 20,000 rows shown:", "aim: under 100 ms");
    reporter.printTime("BM_RotaImportReviewToggleAt20000Rows",
                       "One tick in a 20,000-row review:", "aim: under 100 ms");
}

} // namespace

int main(int argc, char **argv)
{
    // The review is drawn offscreen; no window is ever put on a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application comes first, since the theme is applied to it and the benchmarks create
    // widgets. The theme is set before any dialog exists, so all of them are measured with the
    // styling in place.
    QApplication app(argc, argv);
    AppTheme::applyLight(app);
    CompanyClock::ensureInitialized();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench_aims::AimReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRotaImportAims(reporter);
    benchmark::Shutdown();
    return 0;
}
