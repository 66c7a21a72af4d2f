/*
 * Shows driver compliance expiries as a table and leaves the loading to OfficeRecordPage. The
 * constructor gives that frame one callback that drops the entries and one that draws them, then
 * starts the single load, whose coroutine answers a closure that stores the list in m_entries.
 * render first lets the frame show a loading or error state, and past that draws either the empty
 * card or one row per entry.
 */
#include "screens/office/compliance/office_driver_compliance_calendar_screen.h"

#include <QPointer>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "backend/user_facing_error.h"
#include "documents/driver_compliance_service.h"
#include "documents/office_compliance_presentation.h"
#include "widgets/async_state_card.h"
#include "widgets/office_compliance_chrome.h"
#include "widgets/office_record_page.h"
#include "widgets/office_shell_scope.h"
#include "widgets/status_chips.h"

OfficeDriverComplianceCalendarScreen::OfficeDriverComplianceCalendarScreen(QWidget *parent)
    : QWidget(parent)
    , m_service(std::make_shared<DriverComplianceService>())
{
    setObjectName(QStringLiteral("officeDriverComplianceCalendarScreen"));
    OfficeRecordPage::Options frame;
    frame.above
        = {officeCompliancePageHeader(QStringLiteral("Expiry calendar"),
                                      QStringLiteral("Upcoming compliance expiries"), {}, parent)};
    // Resetting gives nullopt, which means not loaded; an empty list means loaded with nothing to
    // show, and render treats the two differently.
    frame.forget = [this] { m_entries.reset(); };
    frame.render = [this] { render(); };
    m_frame = new OfficeRecordPage(this, std::move(frame));
    // Once: the backend picks the window, and nothing on this page changes it.
    m_frame->load(
        [this, service = m_service]() -> QCoro::Task<OfficeRecordPage::Commit> {
            // The closure holds its own shared_ptr, so the service does not depend on m_service
            // alone while the request is pending.
            auto entries = co_await service->listExpiryCalendar(std::nullopt, std::nullopt);
            // The coroutine writes no member itself; the list reaches m_entries only when the
            // returned closure is run.
            co_return [this, entries = std::move(entries)] { m_entries = entries; };
        },
        QStringLiteral("compliance expiry calendar load"), [this] { Q_EMIT loadSettled(); });
}

OfficeDriverComplianceCalendarScreen::~OfficeDriverComplianceCalendarScreen() = default;

bool OfficeDriverComplianceCalendarScreen::isLoading() const
{
    return m_frame->isLoading();
}

void OfficeDriverComplianceCalendarScreen::render()
{
    // The code below dereferences m_entries without a test, so it relies on this call answering
    // true while there is no value.
    if (m_frame->showsState(QStringLiteral("Loading calendar…"),
                            QStringLiteral("calendarErrorCard"), m_entries.has_value(), {},
                            QStringLiteral("calendarLoadingCard")))
        return;
    if (m_entries->isEmpty()) {
        auto *card
            = new AsyncStateCard(QStringLiteral("calendar_month"),
                                 QStringLiteral("No upcoming expiries in the next 90 days."));
        card->setObjectName(QStringLiteral("calendarEmptyCard"));
        m_frame->show({card});
    } else {
        const QList<OfficeTableColumn> columns{{QStringLiteral("Driver"), 3},
                                               {QStringLiteral("Type"), 3},
                                               {QStringLiteral("Expires"), 2},
                                               {QStringLiteral("Status"), 2}};
        QList<OfficeWeightedTableRow *> rows;
        for (const ComplianceCalendarEntry &entry : *m_entries) {
            OfficeWeightedTableRow *row = officeComplianceRow(
                columns,
                {officeComplianceText(entry.driverName, true),
                 officeComplianceText(entry.complianceTypeName),
                 officeComplianceText(OfficeCompliancePresentation::dateOr(entry.expiryDate, {})),
                 officeRecordCell(new OfficeComplianceStatusChip(entry.status))},
                true);
            row->setObjectName(QStringLiteral("calendarRow"));
            row->setAccessibleName(entry.driverName + QStringLiteral(", ")
                                   + entry.complianceTypeName);
            // Copied out of the entry, because the click comes later, when the list in m_entries
            // may have been replaced or reset.
            const QString driverId = entry.driverId;
            connect(row, &OfficeWeightedTableRow::clicked, this, [driverId] {
                OfficeNavigation::push(AppRoutes::officeDriverComplianceDriver(driverId));
            });
            rows.append(row);
        }
        m_frame->show({officeRecordTable(columns, rows, QStringLiteral("calendarTable"),
                                         OfficeRecordTableSurface::dashboard)});
    }
}
