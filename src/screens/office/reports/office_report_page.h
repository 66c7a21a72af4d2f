#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

#include "backend/company_scope.h"
#include "platform/async/generation.h"
#include "platform/time/date_time.h"
#include "reports/report_date_range.h"
#include "reports/report_models.h"
#include "time/company_clock.h"
#include "workplace/company.h"

class QVBoxLayout;
class ReportExportBar;
class ReportService;

namespace platform::ui {
class Dialogs;
}

// The life every office report page shares: the period starts on this week; once the company
// clock is in, both custom days are today and the period is resolved and loaded; every preset
// or custom-day change resolves and loads again, and only the newest load is shown. It also
// runs the page's exports and prints, one at a time under one busy flag. Results that arrive
// after the page has gone are dropped; an export still saves its file.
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
                                 const std::optional<QString> &icon = std::nullopt);
    void showMessage(const QString &text);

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
    platform::Generation m_resolves;
    platform::Generation m_loads;
    bool m_busy = false;
    QWidget *m_leadSlot = nullptr;
    QWidget *m_periodSlot = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QPointer<ReportExportBar> m_exportBar;
};
