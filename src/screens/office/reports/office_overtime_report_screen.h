#pragma once

#include <QList>
#include <optional>

#include "reports/report_models.h"
#include "screens/office/reports/office_report_page.h"

// Overtime requests ("/office/reports/overtime"): every request still waiting from the last 90
// days, whatever the period, and those decided within the chosen period. Reviewing one opens the
// overtime dialog.
class OfficeOvertimeReportScreen final : public OfficeReportPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeOvertimeReportScreen)

public:
    struct Snapshot
    {
        QList<AttendanceReportRow> pending;
        QList<AttendanceReportRow> decided;
    };

    explicit OfficeOvertimeReportScreen(QWidget *parent = nullptr);
    OfficeOvertimeReportScreen(Options options, QWidget *parent);
    ~OfficeOvertimeReportScreen() override;

    const std::optional<Snapshot> &shownSnapshot() const { return m_snapshot; }

protected:
    QCoro::Task<> loadPeriod(ReportDateRange period, platform::Generation::Ticket ticket) override;

private:
    // The requests still waiting, then those decided in the period: the second read is left
    // unasked when a newer load has started meanwhile.
    static QCoro::Task<Snapshot> readSnapshot(const ReportService &service, ReportDateRange period,
                                              platform::Generation::Ticket ticket);
    QWidget *snapshotView();
    QWidget *requests(const QList<AttendanceReportRow> &rows, bool actionable);
    OfficeReportDataRow::Options requestRow(const AttendanceReportRow &row, bool actionable);

    OfficeReportArea *m_area = nullptr;
    std::optional<Snapshot> m_snapshot;
};
