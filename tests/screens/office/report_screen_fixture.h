#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <optional>

#include "platform/services/outward_services.h"
#include "platform/time/date_time.h"
#include "screens/office/reports/office_report_page.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_file_dialogs.h"
#include "time/company_clock.h"

namespace testsupport {

// The signed-in workplace in Auckland (13 hours ahead of UTC in December, so never the
// machine's zone) on Thursday 10 December 2026 at 12:30 local time, with scripted dialogs, save
// dialogs and printer, and the locations the pages go to recorded.
class ReportScreenFixture : public SignedInBackendFixture
{
protected:
    static inline const QString kDepotNorth
        = QStringLiteral("5e000000-0000-4000-8000-0000000000a1");
    static inline const QString kDepotSouth
        = QStringLiteral("5e000000-0000-4000-8000-0000000000a2");

    void SetUp() override;
    void TearDown() override;

    static CompanyClock companyClock();
    // Company-local wall-clock time on a December 2026 day.
    static platform::DateTime local(int day, int hour, int minute = 0);

    struct ShiftSeed
    {
        QString id;
        QString driverId;
        QString driverName;
        std::optional<QString> depotId{};
        platform::DateTime start;
        std::optional<platform::DateTime> checkIn{};
        std::optional<platform::DateTime> checkOut{};
        QString status = QStringLiteral("onShift");
        std::optional<QString> lateReason{};
        std::optional<QString> overtimeStatus{};
        std::optional<platform::DateTime> requestedEnd{};
        QStringList plannedVehicles{};
        std::optional<QString> depotName{}; // the shift's snapshot of its depot's name
    };
    // A shift of eight hours with its attendance record (none when it has no check-in and no
    // status beyond expected).
    void seedShift(const ShiftSeed &shift);
    void seedDepots();

    static inline const QString kVanA = QStringLiteral("5e000000-0000-4000-8000-0000000000c1");
    static inline const QString kVanB = QStringLiteral("5e000000-0000-4000-8000-0000000000c2");
    static inline const QString kVanC = QStringLiteral("5e000000-0000-4000-8000-0000000000c3");
    // AB12 CDE, XY34 ZZZ and LM56 NOP, in miles.
    void seedVehicles();

    struct UsageSeed
    {
        QString id;
        QString shiftId;
        QString driverId;
        QString driverName;
        QString vehicleId;
        QString registration;
        platform::DateTime start;
        std::optional<platform::DateTime> end{};
        std::optional<double> startMileage{};
        std::optional<double> endMileage{};
    };
    // Completed when it has an end, else active.
    void seedUsage(const UsageSeed &usage);

    struct CheckSeed
    {
        QString id;
        QString vehicleId;
        QString registration;
        QString driverId;
        QString driverName;
        platform::DateTime submitted;
        double mileage = 0;
        QString status = QStringLiteral("pass");
        std::optional<QString> shiftId{};
        std::optional<QString> usageId{};
        Json treadDepths = Json::array();
        std::optional<QString> fuelLevel{};
    };
    // A submitted walkaround check, started 15 minutes before it was submitted.
    void seedCheck(const CheckSeed &check);

    OfficeReportPage::Options pageOptions();
    // Shows the page in a window of the size and waits for its first content.
    void showPage(QWidget *page, int width = 1400);
    bool waitForContent(OfficeReportPage *page);
    // The transient message showing over the page's window, empty when none is.
    QString message(QWidget *page) const;
    void click(QWidget *widget);

    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    std::shared_ptr<ScriptedFileSelector> files = std::make_shared<ScriptedFileSelector>();
    std::shared_ptr<platform::RecordingPdfPrinter> printer
        = std::make_shared<platform::RecordingPdfPrinter>();
    QStringList visited;
    QTemporaryDir saveDir;

private:
    void drainPages();

    QList<QWidget *> m_windows;
};

} // namespace testsupport
