#pragma once

#include <optional>

#include "reports/office_report_presentation.h"
#include "screens/office/reports/office_report_page.h"

// One page for the six module reports ("/office/reports/holidays", "jobs", "fuel-logs",
// "tyre-tread", "incidents", "compliance"): its kind fixes the texts, the report it loads and
// its file. The CSV is the text built when the report loaded; rows are display only.
class OfficeModuleReportScreen final : public OfficeReportPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeModuleReportScreen)

public:
    explicit OfficeModuleReportScreen(OfficeModuleReportKind kind, QWidget *parent = nullptr);
    OfficeModuleReportScreen(OfficeModuleReportKind kind, Options options, QWidget *parent);
    ~OfficeModuleReportScreen() override;

    OfficeModuleReportKind kind() const { return m_kind; }
    const std::optional<ModuleReportPresentation::View> &shownView() const { return m_view; }

protected:
    QCoro::Task<> loadPeriod(ReportDateRange period, platform::Generation::Ticket ticket) override;

private:
    static Texts textsOf(OfficeModuleReportKind kind);
    QCoro::Task<ModuleReportPresentation::View> loadView(const ReportService &service,
                                                         ReportDateRange period) const;
    QWidget *reportView();

    OfficeModuleReportKind m_kind;
    ModuleReportPresentation::Copy m_copy;
    std::optional<ModuleReportPresentation::View> m_view;
    OfficeReportArea *m_area = nullptr;
};
