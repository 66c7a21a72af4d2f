/*
 * Carries what the office report pages share: the company clock, the period bar, filters, exports
 * and overtime review. Opening reads the company first, because the period and the default custom
 * days depend on its time zone; after that each change of period or filter goes through reload(),
 * which resolves the period and then calls the derived page's loadPeriod. Two separate
 * generations, one for resolving and one for loading, let newer requests overtake older ones. Long
 * work runs as detached coroutines that hold a guarded pointer to the page and test it after
 * waiting. A derived page adds its areas first and then calls start().
 */
#include "screens/office/reports/office_report_page.h"

#include <QShortcut>
#include <QVBoxLayout>

#include "app/ui/app_theme.h"
#include "attendance/attendance_exception.h"
#include "attendance/attendance_service.h"
#include "backend/user_facing_error.h"
#include "platform/async/detached.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "reports/csv_builder.h"
#include "reports/report_file_exporter.h"
#include "reports/report_print.h"
#include "reports/report_service.h"
#include "screens/office/office_scaffold.h"
#include "screens/office/reports/office_overtime_decision_dialog.h"
#include "widgets/async_state_card.h"
#include "widgets/flow_layout.h"
#include "widgets/office_page_header.h"
#include "widgets/office_reports/office_report_blocks.h"
#include "widgets/office_reports/report_export_bar.h"
#include "widgets/office_reports/report_period_bar.h"

namespace office_report_page_detail {

// A filter's entries: each one's id and the name it is listed by.
template <typename Entry>
QList<OfficeReportFilterDropdown<QString>::Item> idItems(const QList<Entry> &entries,
                                                         QString Entry::*id, QString Entry::*name)
{
    // Pointers to members let one template serve drivers, depots and vehicles: for vehicles it
    // pairs Vehicle::id with the registration. The order of the input is kept.
    QList<OfficeReportFilterDropdown<QString>::Item> items;
    for (const Entry &entry : entries)
        items.append({entry.*id, entry.*name});
    return items;
}

} // namespace office_report_page_detail

namespace orpd = office_report_page_detail;

// Without a scope in the options the default CompanyScope is used, and without dialogs the page
// makes widget dialogs for itself. Tests or callers that pass their own dialogs have them used for
// the period bar and the overtime review alike.
OfficeReportPage::OfficeReportPage(Options options, Texts texts, QWidget *parent)
    : QWidget(parent)
    , m_scope(options.scope.value_or(CompanyScope()))
    , m_reportService(std::make_shared<ReportService>(m_scope))
    , m_dialogs(options.dialogs ? std::move(options.dialogs)
                                : std::make_shared<platform::ui::WidgetDialogs>(this))
    , m_texts(std::move(texts))
{
    m_leadSlot = makeSlot(QStringLiteral("reportLeadSlot"));
    // Hidden while empty, so it takes no gap.
    m_leadSlot->hide();
    m_periodSlot = makeSlot(QStringLiteral("reportPeriodSlot"));
    QWidget *body = makeSlot(QStringLiteral("reportPageBody"));
    // The cast holds because makeSlot gives each slot a QVBoxLayout; changing the layout there
    // would break it.
    m_bodyLayout = static_cast<QVBoxLayout *>(body->layout());

    OfficeScaffold::Options scaffold;
    OfficePageHeader::Options headerOptions;
    headerOptions.title = m_texts.title;
    headerOptions.subtitle = m_texts.subtitle;
    scaffold.children
        = {new OfficePageHeader(std::move(headerOptions)), m_leadSlot, m_periodSlot, body};
    scaffold.fillHeight = true;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new OfficeScaffold(std::move(scaffold)));
    // There is no clock or period yet, so this first call puts the loading card in the slot.
    renderPeriodBar();

    auto *reloadKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 works only while the focus is on this page or a widget inside it, so other pages in the
    // window do not react.
    reloadKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reloadKey, &QShortcut::activated, this, &OfficeReportPage::requestReload);
}

OfficeReportPage::~OfficeReportPage() = default;

// Kept apart from the constructor so that a derived page can finish its own first: the work
// started here leads to loadPeriod, which must reach the derived class.
void OfficeReportPage::start()
{
    platform::runDetached(initPeriod(), QStringLiteral("report period"));
}

QCoro::Task<> OfficeReportPage::initPeriod()
{
    QPointer<OfficeReportPage> self(this);
    // Own reference, so the service outlives the read even if the page is closed meanwhile.
    const std::shared_ptr<ReportService> service = m_reportService;
    // A QCoro task starts running when it is created, so the company read is already under way
    // while opening() runs. It is awaited only afterwards.
    QCoro::Task<Company> companyRead = service->company();
    opening();
    Company company;
    try {
        company = co_await std::move(companyRead);
    } catch (const std::exception &) {
        // The page stays on its loading cards; leaving and opening it again tries again.
        co_return;
    }
    // The page may have been destroyed during the wait; no member may be touched before this test.
    if (!self)
        co_return;
    m_clock = CompanyClock::forTimezone(company.timezone);
    m_companyName = company.name;
    m_openingCompany = company;
    // Midnight of the company's current day. For a company two hours ahead of UTC, that instant is
    // 22:00 UTC on the day before.
    const CompanyDateTime today = m_clock->startOfDay(m_clock->nowLocal());
    // Days that are already set are kept. Otherwise both start as today, which makes the first
    // custom range a single day.
    if (!m_customStart)
        m_customStart = today.instant();
    if (!m_customEnd)
        m_customEnd = today.instant();
    // Called with the clock, company name and custom days in place, and before the first load, so
    // a derived page can use them here.
    clockReady();
    co_await reload();
}

// For callers that cannot await, such as the shortcut and the bar's callbacks.
void OfficeReportPage::requestReload()
{
    platform::runDetached(reload(), QStringLiteral("report reload"));
}

QCoro::Task<> OfficeReportPage::reload()
{
    // Before the company is read, F5 or a filter change ends here; initPeriod makes the first load
    // itself once the clock is set.
    if (!m_clock)
        co_return;
    QPointer<OfficeReportPage> self(this);
    // Not used by name below. The copy in this coroutine's frame keeps the service alive until
    // loadPeriod has finished, even if the page goes first.
    const std::shared_ptr<ReportService> service = m_reportService;
    // A resolution that a newer one overtakes is dropped; one that fails leaves the loads
    // already under way (and what they show) alone.
    const platform::Generation::Ticket resolving = m_resolves.next();
    // An optional, so it can be filled inside the try and used after it.
    std::optional<ReportDateRange> resolved;
    try {
        // The page's clock is the company's, read when the page opened: the period needs no
        // second read of the company.
        resolved.emplace(
            ReportService::resolvePeriodOn(*m_clock, m_preset, m_customStart, m_customEnd));
    } catch (const std::exception &error) {
        if (self && resolving.isCurrent())
            showMessage(m_texts.resolveFailurePrefix + UserFacingError::displayText(error));
        co_return;
    }
    if (!self || !resolving.isCurrent())
        co_return;
    // Set before the bar is drawn, which shows the loading card as long as there is no period. The
    // export file names are taken from it too.
    m_period = resolved;
    renderPeriodBar();
    // The load's ticket is drawn only once the period is known, and drawing it makes the tickets
    // of earlier loads out of date.
    const platform::Generation::Ticket loading = m_loads.next();
    co_await loadPeriod(*resolved, loading);
}

// Builds a new bar each time instead of updating the old one, so every change to the preset, the
// range or a custom day has to be followed by a call to this.
void OfficeReportPage::renderPeriodBar()
{
    if (!m_clock || !m_period) {
        fillSlot(
            m_periodSlot,
            new AsyncStateCard(QStringLiteral("hourglass_empty"), m_texts.periodLoading, true));
        return;
    }
    // The bar's callbacks hold the guarded pointer, not this, so a late call after the page is
    // gone does nothing.
    QPointer<OfficeReportPage> self(this);
    ReportPeriodBar::Options bar;
    bar.preset = m_preset;
    bar.range = m_period;
    bar.clock = *m_clock;
    bar.customStart = m_customStart;
    bar.customEnd = m_customEnd;
    bar.dialogs = m_dialogs;
    bar.onPreset = [self](ReportPeriodPreset preset) {
        if (self)
            self->onPreset(preset);
    };
    bar.onCustomStart = [self](platform::DateTime day) {
        if (self)
            self->onCustomStart(day);
    };
    bar.onCustomEnd = [self](platform::DateTime day) {
        if (self)
            self->onCustomEnd(day);
    };
    fillSlot(m_periodSlot, new ReportPeriodBar(std::move(bar)));
}

// The bar is redrawn at once for a quick response. It shows the new preset with the previous range
// until reload() has resolved the new one and draws it again.
void OfficeReportPage::onPreset(ReportPeriodPreset preset)
{
    m_preset = preset;
    renderPeriodBar();
    requestReload();
}

// The day is not compared with the custom end here. Both go to resolvePeriodOn as they are, and an
// exception from it is shown as a message while the old period stays.
void OfficeReportPage::onCustomStart(platform::DateTime day)
{
    m_customStart = day;
    renderPeriodBar();
    requestReload();
}

void OfficeReportPage::onCustomEnd(platform::DateTime day)
{
    m_customEnd = day;
    renderPeriodBar();
    requestReload();
}

// Widgets added by repeated calls stack in call order. The slot starts hidden, so it has to be
// shown here.
void OfficeReportPage::insertAbovePeriod(QWidget *widget)
{
    m_leadSlot->layout()->addWidget(widget);
    m_leadSlot->show();
}

// A name not yet read and an empty one both give the word "Company".
QString OfficeReportPage::companyName() const
{
    return m_companyName && !m_companyName->isEmpty() ? *m_companyName : QStringLiteral("Company");
}

// The slot has no parent until it is placed in a layout. Its own layout is what fillSlot empties
// and fills.
QWidget *OfficeReportPage::makeSlot(const QString &objectName)
{
    auto *slot = new QWidget;
    slot->setObjectName(objectName);
    auto *layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::lg);
    return slot;
}

// Fixed-width tiles in a layout that wraps: three tiles of 180 with a spacing of 12 need 564
// pixels to stand in one row. Each tile gets the same icon, and an empty list gives an empty
// widget.
QWidget *OfficeReportPage::makeKpiTiles(const QString &objectName,
                                        const QList<QPair<QString, QString>> &figures,
                                        int tileWidth, const std::optional<QString> &icon,
                                        int spacing)
{
    auto *tiles = new QWidget;
    tiles->setObjectName(objectName);
    auto *flow = new FlowLayout(tiles, spacing, spacing);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const auto &[label, value] : figures) {
        OfficeReportKpiTile::Options options;
        options.label = label;
        options.value = value;
        options.icon = icon;
        auto *tile = new OfficeReportKpiTile(std::move(options));
        tile->setFixedWidth(tileWidth);
        flow->addWidget(tile);
    }
    return tiles;
}

void OfficeReportPage::fillSlot(QWidget *slot, QWidget *content)
{
    QLayout *layout = slot->layout();
    // takeAt passes ownership of the layout item to the caller, hence the delete; the item does
    // not own its widget. The widget is retired separately, because it may be the very bar whose
    // callback led here.
    while (QLayoutItem *item = layout->takeAt(0)) {
        platform::ui::retireWidget(item->widget());
        delete item;
    }
    // Null content simply leaves the slot empty.
    if (content != nullptr)
        layout->addWidget(content);
}

void OfficeReportPage::showMessage(const QString &text)
{
    platform::ui::showTransientMessage(window(), text);
}

// The area belongs to the page body through its layout, so callers keep a plain pointer and do not
// delete it. Areas appear in the order they are added.
OfficeReportArea *OfficeReportPage::addArea(OfficeReportArea::Options options)
{
    auto *area = new OfficeReportArea(std::move(options));
    m_bodyLayout->addWidget(area);
    return area;
}

// A null failure means the load succeeded. An exception_ptr cannot be read directly, so it is
// thrown again here to get at its text.
void OfficeReportPage::showLoaded(OfficeReportArea *area, const std::exception_ptr &failure)
{
    if (!failure) {
        area->showReport();
    } else {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            area->showFailure(UserFacingError::displayText(error));
        }
    }
    // Sent for a shown report and a shown failure alike.
    Q_EMIT contentShown();
}

// Must come before the first showFilters, which fills m_filterSlot without testing it. The slot
// takes its place among the areas by call order, so adding it first puts the filters on top.
void OfficeReportPage::addFilterSlot(const QString &name)
{
    m_filterSlot = makeSlot(name);
    m_bodyLayout->addWidget(m_filterSlot);
}

void OfficeReportPage::showFilters(const QList<QWidget *> &fields)
{
    fillSlot(m_filterSlot, new OfficeReportFilterBar(fields));
}

// The filters are stored before the two calls, so both the redrawn fields and the new load see the
// changed values.
void OfficeReportPage::changeFilters(const ReportFilters::Changes &changes)
{
    m_filters = m_filters.copyWith(changes);
    renderFilters();
    requestReload();
}

OfficeReportFilterField *OfficeReportPage::driverFilter(const QList<AppUser> &drivers)
{
    return idFilter(IdFilter::driver, orpd::idItems(drivers, &AppUser::id, &AppUser::displayName));
}

OfficeReportFilterField *OfficeReportPage::depotFilter(const QList<Depot> &depots)
{
    return idFilter(IdFilter::depot, orpd::idItems(depots, &Depot::id, &Depot::name));
}

OfficeReportFilterField *OfficeReportPage::vehicleFilter(const QList<Vehicle> &vehicles)
{
    return idFilter(IdFilter::vehicle,
                    orpd::idItems(vehicles, &Vehicle::id, &Vehicle::registration));
}

// Driver, depot and vehicle fields differ only in texts and in the filter they set, so the kind
// chooses both. The current id is passed in because the field is built anew each time the filters
// are drawn.
OfficeReportFilterField *
OfficeReportPage::idFilter(IdFilter kind,
                           const QList<OfficeReportFilterDropdown<QString>::Item> &items)
{
    QPointer<OfficeReportPage> self(this);
    const auto changed = [self, kind](std::optional<QString> id) {
        if (!self)
            return;
        // Only the fields of this kind are set. Choosing depot "d7" gives depotId "d7" with
        // clearDepot false; choosing "All depots" gives no id with clearDepot true, which tells a
        // cleared filter from one the change does not mention.
        ReportFilters::Changes changes;
        switch (kind) {
        case IdFilter::driver:
            changes.driverId = id;
            changes.clearDriver = !id;
            break;
        case IdFilter::depot:
            changes.depotId = id;
            changes.clearDepot = !id;
            break;
        case IdFilter::vehicle:
            changes.vehicleId = id;
            changes.clearVehicle = !id;
            break;
        }
        self->changeFilters(changes);
    };
    switch (kind) {
    case IdFilter::driver:
        return OfficeReportFilterDropdown<QString>::create(QStringLiteral("Driver"),
                                                           QStringLiteral("All drivers"),
                                                           m_filters.driverId, items, changed);
    case IdFilter::depot:
        return OfficeReportFilterDropdown<QString>::create(QStringLiteral("Depot"),
                                                           QStringLiteral("All depots"),
                                                           m_filters.depotId, items, changed);
    // Vehicle leaves the switch for the return below it, so every path returns a field.
    case IdFilter::vehicle:
        break;
    }
    return OfficeReportFilterDropdown<QString>::create(QStringLiteral("Vehicle"),
                                                       QStringLiteral("All vehicles"),
                                                       m_filters.vehicleId, items, changed);
}

ReportExportBar *OfficeReportPage::makeExportBar(std::function<void()> onCsv,
                                                 std::function<void()> onPdf,
                                                 std::function<void()> onPrint)
{
    ReportExportBar::Options options;
    options.onCsv = std::move(onCsv);
    options.onPdf = std::move(onPdf);
    options.onPrint = std::move(onPrint);
    // A bar rebuilt while an export is running starts out busy, like the one it replaces.
    options.busy = m_busy;
    auto *bar = new ReportExportBar(std::move(options));
    // Remembered so that setBusy can reach it. Only the latest bar is tracked.
    m_exportBar = bar;
    return bar;
}

ReportExportBar *OfficeReportPage::makeReportExportBar(QString csv, QString prefix, PdfBuild pdf)
{
    QPointer<OfficeReportPage> self(this);
    std::function<void()> onPdf;
    std::function<void()> onPrint;
    // Without a PDF builder both callbacks stay empty, which makes the bar CSV only.
    if (pdf) {
        onPdf = [self, pdf, prefix] {
            if (self)
                self->exportPdf(pdf, prefix);
        };
        onPrint = [self, pdf] {
            if (self)
                self->printPdf(pdf);
        };
    }
    // The CSV text moves into its callback, the only one that needs it, and is the text as it was
    // when the view was built. The prefix is copied, as the PDF callback uses it too.
    return makeExportBar(
        [self, csv = std::move(csv), prefix] {
            if (self)
                self->exportCsv(csv, prefix);
        },
        std::move(onPdf), std::move(onPrint));
}

// The flag is kept on the page as well as on the bar, since the bar can be replaced during an
// export.
void OfficeReportPage::setBusy(bool busy)
{
    m_busy = busy;
    if (m_exportBar)
        m_exportBar->setBusy(busy);
}

void OfficeReportPage::exportCsv(QString csv, QString prefix)
{
    // One export or print at a time. The period is needed because the file is named after it.
    if (m_busy || !m_period)
        return;
    const QString fileName = CsvBuilder::filename(m_period->filenameSegment(), prefix);
    platform::runDetached(runCsvExport(std::move(csv), fileName), QStringLiteral("CSV export"));
}

void OfficeReportPage::exportPdf(PdfBuild build, QString prefix)
{
    if (m_busy || !m_period)
        return;
    // Named in the same way as the CSV, from period and prefix, with the extension pdf. The PDF
    // itself is built only now, on request, unlike the CSV text.
    const QString fileName
        = CsvBuilder::filename(m_period->filenameSegment(), prefix, QStringLiteral("pdf"));
    platform::runDetached(runPdfExport(std::move(build), fileName), QStringLiteral("PDF export"));
}

void OfficeReportPage::printPdf(PdfBuild build)
{
    // No test for a period here, because printing names no file.
    if (m_busy)
        return;
    platform::runDetached(runPrint(std::move(build)), QStringLiteral("report print"));
}

QCoro::Task<> OfficeReportPage::runCsvExport(QString csv, QString fileName)
{
    QPointer<OfficeReportPage> self(this);
    // Runs before the first wait, so a second click already finds the page busy.
    setBusy(true);
    // ReportExportCancelled has its own empty handler ahead of the general one: a closed save
    // dialog shows no message and goes straight on to clearing the busy flag.
    try {
        const std::unique_ptr<ReportFileExporter> exporter = createReportFileExporter();
        const QString path = co_await exporter->exportText(std::move(csv), std::move(fileName));
        if (self)
            self->showMessage(QStringLiteral("CSV exported: ") + path);
    } catch (const ReportExportCancelled &) {
    } catch (const std::exception &error) {
        if (self)
            self->showMessage(QStringLiteral("CSV export failed: ")
                              + UserFacingError::displayText(error));
    }
    // Reached after a success, a cancel and a reported failure alike; without it the page would
    // refuse every later export.
    if (self)
        self->setBusy(false);
}

QCoro::Task<> OfficeReportPage::runPdfExport(PdfBuild build, QString fileName)
{
    QPointer<OfficeReportPage> self(this);
    setBusy(true);
    try {
        // Built before an exporter exists, so a failing build ends in the message before any file
        // is written. The busy flag covers the building as well as the saving.
        QByteArray pdf = co_await build();
        const std::unique_ptr<ReportFileExporter> exporter = createReportFileExporter();
        const QString path = co_await exporter->exportBytes(std::move(pdf), std::move(fileName),
                                                            QStringLiteral("application/pdf"));
        if (self)
            self->showMessage(QStringLiteral("PDF exported: ") + path);
    } catch (const ReportExportCancelled &) {
    } catch (const std::exception &error) {
        if (self)
            self->showMessage(QStringLiteral("PDF export failed: ")
                              + UserFacingError::displayText(error));
    }
    if (self)
        self->setBusy(false);
}

QCoro::Task<> OfficeReportPage::runPrint(PdfBuild build)
{
    QPointer<OfficeReportPage> self(this);
    setBusy(true);
    try {
        // The same builder as for the PDF export. A successful print shows no message.
        QByteArray pdf = co_await build();
        co_await ReportPrint::printPdf(std::move(pdf));
    } catch (const std::exception &error) {
        if (self)
            self->showMessage(QStringLiteral("Print failed: ")
                              + UserFacingError::displayText(error));
    }
    if (self)
        self->setBusy(false);
}

void OfficeReportPage::reviewOvertime(AttendanceReportRow row)
{
    // The dialog needs the company clock to show and pick times.
    if (!m_clock)
        return;
    platform::runDetached(runOvertimeReview(std::move(row)), QStringLiteral("overtime review"));
}

QCoro::Task<> OfficeReportPage::runOvertimeReview(AttendanceReportRow row)
{
    QPointer<OfficeReportPage> self(this);
    // Copied first, because the row is moved into the dialog on the next statement and the id is
    // needed afterwards.
    const QString shiftId = row.shiftId;
    const std::optional<OfficeOvertimeDecisionResult> decision
        = co_await showOfficeOvertimeDecisionDialog(this, std::move(row), *m_clock, m_dialogs);
    // A cancelled review sends nothing and reloads nothing.
    if (!self || !decision)
        co_return;
    // Local to the coroutine, so once the decision is being sent the call can finish even if the
    // page is closed.
    AttendanceService attendance(m_scope);
    // An AttendanceException shows its own message unchanged; other errors get a prefix. After
    // either the list is left as it was, without a reload.
    try {
        co_await attendance.decideOvertime(shiftId, decision->approve, decision->paidEnd,
                                           decision->note);
    } catch (const AttendanceException &error) {
        if (self)
            self->showMessage(error.message());
        co_return;
    } catch (const std::exception &error) {
        if (self)
            self->showMessage(QStringLiteral("Could not update overtime: ")
                              + UserFacingError::displayText(error));
        co_return;
    }
    if (!self)
        co_return;
    showMessage(decision->approve ? QStringLiteral("Overtime approved.")
                                  : QStringLiteral("Overtime declined."));
    // The lists are read again instead of being edited in place, so the page shows the decision as
    // the service now reports it.
    co_await reload();
}
