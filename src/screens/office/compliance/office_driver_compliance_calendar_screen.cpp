#include "screens/office/compliance/office_driver_compliance_calendar_screen.h"

#include <QPointer>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "backend/user_facing_error.h"
#include "documents/driver_compliance_service.h"
#include "documents/office_compliance_presentation.h"
#include "platform/async/detached.h"
#include "platform/ui/retire_widget.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/office_compliance_chrome.h"
#include "widgets/office_shell_scope.h"
#include "widgets/status_chips.h"

OfficeDriverComplianceCalendarScreen::OfficeDriverComplianceCalendarScreen(QWidget *parent)
    : QWidget(parent)
    , m_service(std::make_shared<DriverComplianceService>())
{
    setObjectName(QStringLiteral("officeDriverComplianceCalendarScreen"));
    QWidget *header
        = officeCompliancePageHeader(QStringLiteral("Expiry calendar"),
                                     QStringLiteral("Upcoming compliance expiries"), {}, parent);
    auto *body = new QWidget;
    m_bodyLayout = new QVBoxLayout(body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    OfficeScaffold::Options scaffold;
    scaffold.children = {header, body};
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new OfficeScaffold(std::move(scaffold)));
    render();
    platform::runDetached(load(), QStringLiteral("compliance expiry calendar load"));
}

OfficeDriverComplianceCalendarScreen::~OfficeDriverComplianceCalendarScreen() = default;

QCoro::Task<> OfficeDriverComplianceCalendarScreen::load()
{
    const QPointer<OfficeDriverComplianceCalendarScreen> self = this;
    const std::shared_ptr<DriverComplianceService> service = m_service;
    std::optional<QList<ComplianceCalendarEntry>> entries;
    std::optional<QString> failure;
    try {
        entries = co_await service->listExpiryCalendar(std::nullopt, std::nullopt);
    } catch (const std::exception &error) {
        failure = UserFacingError::displayText(error);
    }
    if (!self)
        co_return;
    m_loading = false;
    m_failure = failure;
    m_entries = std::move(entries);
    render();
    Q_EMIT loadSettled();
}

void OfficeDriverComplianceCalendarScreen::render()
{
    while (QLayoutItem *item = m_bodyLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            platform::ui::retireWidget(widget);
        delete item;
    }
    if (m_loading) {
        auto *card = new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                        QStringLiteral("Loading calendar…"), true);
        card->setObjectName(QStringLiteral("calendarLoadingCard"));
        m_bodyLayout->addWidget(card);
    } else if (m_failure || !m_entries) {
        auto *card
            = new AsyncStateCard(QStringLiteral("error_outline"),
                                 m_failure.value_or(QStringLiteral("Something went wrong.")));
        card->setObjectName(QStringLiteral("calendarErrorCard"));
        m_bodyLayout->addWidget(card);
    } else if (m_entries->isEmpty()) {
        auto *card
            = new AsyncStateCard(QStringLiteral("calendar_month"),
                                 QStringLiteral("No upcoming expiries in the next 90 days."));
        card->setObjectName(QStringLiteral("calendarEmptyCard"));
        m_bodyLayout->addWidget(card);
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
                 officeComplianceCell(new OfficeComplianceStatusChip(entry.status))},
                true);
            row->setObjectName(QStringLiteral("calendarRow"));
            row->setAccessibleName(entry.driverName + QStringLiteral(", ")
                                   + entry.complianceTypeName);
            const QString driverId = entry.driverId;
            connect(row, &OfficeWeightedTableRow::clicked, this, [driverId] {
                OfficeNavigation::push(AppRoutes::officeDriverComplianceDriver(driverId));
            });
            rows.append(row);
        }
        m_bodyLayout->addWidget(
            officeComplianceTable(columns, rows, QStringLiteral("calendarTable")));
    }
    m_bodyLayout->addStretch(1);
}
