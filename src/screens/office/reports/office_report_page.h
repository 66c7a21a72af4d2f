#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <type_traits>
#include <utility>

#include "backend/company_scope.h"
#include "fleet/vehicle.h"
#include "platform/async/generation.h"
#include "platform/time/date_time.h"
#include "reports/report_date_range.h"
#include "reports/report_models.h"
#include "sites/depot.h"
#include "time/company_clock.h"
#include "widgets/office_reports/office_report_area.h"
#include "workplace/app_user.h"
#include "workplace/company.h"

class QVBoxLayout;
class ReportExportBar;
class ReportService;
class OfficeReportFilterField;

namespace platform::ui {
class Dialogs;
}

// The life every office report page shares: the period starts on this week; once the company
// clock is in, both custom days are today and the period is resolved and loaded; every preset
// or custom-day change resolves and loads again, and only the newest load is shown. It also
// runs the page's exports and prints, one at a time under one busy flag. Results that arrive
// after the page has gone are dropped; an export still saves its file. A page's loads show in
// its area, which picks the report's wide, narrow or compact form, and its filter bar narrows
// the report through the filters kept here.
class OfficeReportPage : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeReportPage)

public:
    struct Options
    {
        // None: the active workplace.
        std::optional<CompanyScope> scope{};
        // None: real dialogs over the page. Tests hand in scripted ones.
        std::shared_ptr<platform::ui::Dialogs> dialogs{};
    };

    ~OfficeReportPage() override;

    ReportPeriodPreset preset() const { return m_preset; }
    const std::optional<ReportDateRange> &period() const { return m_period; }
    const std::optional<CompanyClock> &clock() const { return m_clock; }
    std::optional<platform::DateTime> customStart() const { return m_customStart; }
    std::optional<platform::DateTime> customEnd() const { return m_customEnd; }
    bool isBusy() const { return m_busy; }
    // What the page's filter bar narrows its report to (nothing on a page without one).
    const ReportFilters &filters() const { return m_filters; }

    // Resolves the period again and loads it; not awaited by the control that asks.
    void requestReload();

Q_SIGNALS:
    // The page has laid out what a load or a state change gave it (for tests and the host).
    void contentShown();

protected:
    struct Texts
    {
        QString title;
        QString subtitle;
        // Shown until the clock and a period are known.
        QString periodLoading = QStringLiteral("Loading report period...");
        // Before the failure's display text when a period cannot be resolved.
        QString resolveFailurePrefix = QStringLiteral("Unable to resolve period: ");
    };

    OfficeReportPage(Options options, Texts texts, QWidget *parent);

    // Called by the subclass's constructor once it can take loads: starts the period.
    void start();
    // Loads what the page shows for a resolved period. The ticket stays current while this load
    // is the newest; the page checks it after every await.
    virtual QCoro::Task<> loadPeriod(ReportDateRange period, platform::Generation::Ticket ticket)
        = 0;
    // Runs once the clock and the company are in, before the first load.
    virtual void clockReady() { }
    // Runs as the page opens, beside its company read: where a page starts the reads of its
    // first load that need no period.
    virtual void opening() { }

    QCoro::Task<> reload();

    ReportService &reportService() { return *m_reportService; }
    std::shared_ptr<ReportService> sharedReportService() const { return m_reportService; }
    const CompanyScope &scope() const { return m_scope; }
    platform::ui::Dialogs &dialogs() { return *m_dialogs; }
    std::shared_ptr<platform::ui::Dialogs> sharedDialogs() const { return m_dialogs; }
    QString companyName() const;
    // The company read as the page opened, once: the first load rests on it instead of reading
    // it again; later loads read their own.
    std::optional<Company> takeOpeningCompany() { return std::exchange(m_openingCompany, {}); }
    // Puts a view of the page's own between the header and the period bar.
    void insertAbovePeriod(QWidget *widget);
    // The page's body below the period bar.
    QVBoxLayout *bodyLayout() const { return m_bodyLayout; }
    // Replaces what a slot holds (the old content leaves the tree safely, even from within
    // one of its own signals).
    static void fillSlot(QWidget *slot, QWidget *content);
    static QWidget *makeSlot(const QString &objectName);
    // Headline figures (label, value) as fixed-width tiles flowing 8 apart, each with the icon
    // when one is given.
    static QWidget *makeKpiTiles(const QString &objectName,
                                 const QList<QPair<QString, QString>> &figures, int tileWidth = 160,
                                 const std::optional<QString> &icon = std::nullopt,
                                 int spacing = 8);
    void showMessage(const QString &text);

    // The area the page's loads show in, below its filters; it shows its loading card until the
    // first load is in.
    OfficeReportArea *addArea(OfficeReportArea::Options options);
    // One load of the area: its loading card at once, then the report that read asks the
    // service for, kept in shown and laid out by the area; or, when the read fails, nothing kept
    // and the area's failure card. A load that a newer one overtakes shows nothing.
    template <typename Report>
    QCoro::Task<>
    loadArea(OfficeReportArea *area, platform::Generation::Ticket ticket,
             std::optional<Report> &shown,
             std::type_identity_t<std::function<QCoro::Task<Report>(const ReportService &)>> read)
    {
        area->showLoading();
        const std::shared_ptr<ReportService> service = m_reportService;
        std::optional<Report> report;
        std::exception_ptr failure;
        try {
            report.emplace(co_await read(*service));
        } catch (const std::exception &) {
            failure = std::current_exception();
        }
        if (!ticket.isCurrent())
            co_return;
        shown = std::move(report);
        showLoaded(area, failure);
    }

    // What a page's filter bar offers to narrow by, read as the page opens.
    struct FilterOptions
    {
        QList<AppUser> drivers;
        QList<Depot> depots;
        QList<Vehicle> vehicles;
    };
    // The slot of the page's filter bar, between the period bar and the area; empty until the
    // page shows its filters.
    void addFilterSlot(const QString &name);
    void showFilters(const QList<QWidget *> &fields);
    // Narrows or widens the report: the filter bar is laid again and the period reloaded.
    void changeFilters(const ReportFilters::Changes &changes);
    // Lays the page's filter bar from its filters, once its options are in.
    virtual void renderFilters() { }
    // The filters every report that narrows by them shares, each with its "All …" entry.
    OfficeReportFilterField *driverFilter(const QList<AppUser> &drivers);
    OfficeReportFilterField *depotFilter(const QList<Depot> &depots);
    OfficeReportFilterField *vehicleFilter(const QList<Vehicle> &vehicles);

    using PdfBuild = std::function<QCoro::Task<QByteArray>()>;
    // The export bar of the shown report, whose buttons follow the busy flag.
    ReportExportBar *makeExportBar(std::function<void()> onCsv, std::function<void()> onPdf = {},
                                   std::function<void()> onPrint = {});
    // The bar of a report saved as this CSV text under the prefix; with a document build, its
    // PDF download and print as well.
    ReportExportBar *makeReportExportBar(QString csv, QString prefix, PdfBuild pdf = {});
    void exportCsv(QString csv, QString prefix);
    void exportPdf(PdfBuild build, QString prefix);
    void printPdf(PdfBuild build);
    // Asks the overtime dialog about the row and sends the office's decision; a decision that
    // lands reloads the page.
    void reviewOvertime(AttendanceReportRow row);

private:
    // The outcome of a load: the kept report laid out, else the failure's card.
    void showLoaded(OfficeReportArea *area, const std::exception_ptr &failure);
    enum class IdFilter { driver, depot, vehicle };
    OfficeReportFilterField *idFilter(IdFilter kind, const QList<QPair<QString, QString>> &items);
    QCoro::Task<> runOvertimeReview(AttendanceReportRow row);
    QCoro::Task<> initPeriod();
    QCoro::Task<> runCsvExport(QString csv, QString fileName);
    QCoro::Task<> runPdfExport(PdfBuild build, QString fileName);
    QCoro::Task<> runPrint(PdfBuild build);
    void setBusy(bool busy);
    void renderPeriodBar();
    void onPreset(ReportPeriodPreset preset);
    void onCustomStart(platform::DateTime day);
    void onCustomEnd(platform::DateTime day);

    CompanyScope m_scope;
    std::shared_ptr<ReportService> m_reportService;
    std::shared_ptr<platform::ui::Dialogs> m_dialogs;
    Texts m_texts;
    ReportPeriodPreset m_preset = ReportPeriodPreset::thisWeek;
    std::optional<platform::DateTime> m_customStart;
    std::optional<platform::DateTime> m_customEnd;
    std::optional<CompanyClock> m_clock;
    std::optional<QString> m_companyName;
    std::optional<Company> m_openingCompany;
    std::optional<ReportDateRange> m_period;
    ReportFilters m_filters;
    platform::Generation m_resolves;
    platform::Generation m_loads;
    bool m_busy = false;
    QWidget *m_leadSlot = nullptr;
    QWidget *m_periodSlot = nullptr;
    QWidget *m_filterSlot = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QPointer<ReportExportBar> m_exportBar;
};
