#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include "platform/time/date_time.h"
#include "reports/report_models.h"
#include "time/company_clock.h"

// The summary reports the office downloads or prints as PDF: a heading, a row of metric tiles
// and one table over as many A4 pages as it needs. Dates and times are in company time. Only
// lays out: saving and printing are the caller's.
class PdfReportBuilder
{
public:
    PdfReportBuilder() = delete;

    // Built off the GUI thread, stamped with the current instant. The company name is the
    // document's title.
    static QCoro::Task<QByteArray> attendanceSummary(CompanyClock clock, QString companyName,
                                                     AttendanceReport report);
    static QCoro::Task<QByteArray> driverHoursSummary(CompanyClock clock, QString companyName,
                                                      DriverHoursReport report);
    static QCoro::Task<QByteArray> walkaroundComplianceSummary(CompanyClock clock,
                                                               QString companyName,
                                                               WalkaroundComplianceReport report);
    static QCoro::Task<QByteArray> defectSummary(CompanyClock clock, QString companyName,
                                                 DefectReport report);

    // The same documents on the calling thread, with the generation time given.
    static QByteArray renderAttendanceSummary(const CompanyClock &clock, const QString &companyName,
                                              const AttendanceReport &report,
                                              const platform::DateTime &generatedAt);
    static QByteArray renderDriverHoursSummary(const CompanyClock &clock,
                                               const QString &companyName,
                                               const DriverHoursReport &report,
                                               const platform::DateTime &generatedAt);
    static QByteArray renderWalkaroundComplianceSummary(const CompanyClock &clock,
                                                        const QString &companyName,
                                                        const WalkaroundComplianceReport &report,
                                                        const platform::DateTime &generatedAt);
    static QByteArray renderDefectSummary(const CompanyClock &clock, const QString &companyName,
                                          const DefectReport &report,
                                          const platform::DateTime &generatedAt);

    // Tables beyond this many rows are cut (all but the driver hours table, which has no cap).
    static constexpr int kRowCap = 40;
};
