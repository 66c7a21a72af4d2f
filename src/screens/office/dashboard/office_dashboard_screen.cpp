#include "screens/office/dashboard/office_dashboard_screen.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

#include "app/app_session.h"
#include "app/office_dashboard_layout.h"
#include "attendance/attendance_service.h"
#include "checks/check_service.h"
#include "checks/defect_service.h"
#include "comms/alert_service.h"
#include "fleet/vehicle_service.h"
#include "maintenance/maintenance_service.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/ui/retire_widget.h"
#include "rota/shift_service.h"
#include "screens/office/dashboard/office_dashboard_compact_content.h"
#include "screens/office/office_live_record_loads.h"
#include "screens/office/office_scaffold.h"
#include "sites/depot_service.h"
#include "widgets/async_state_card.h"
#include "widgets/office_style.h"
#include "workplace/company_service.h"

Q_LOGGING_CATEGORY(lcOfficeDashboard, "plimsorra.office.dashboard")

namespace office_dashboard_screen_detail {

template <typename T> T &ensureService(std::unique_ptr<T> &service)
{
    if (!service)
        service = std::make_unique<T>();
    return *service;
}

} // namespace office_dashboard_screen_detail

namespace odsd = office_dashboard_screen_detail;

OfficeDashboardScreen::OfficeDashboardScreen(QWidget *parent)
    : OfficeDashboardScreen(Options{}, parent)
{ }

OfficeDashboardScreen::OfficeDashboardScreen(Options options, QWidget *parent)
    : QWidget(parent)
    , m_load(std::move(options.load))
{
    setObjectName(QStringLiteral("officeDashboardScreen"));
    QPointer<OfficeDashboardScreen> self(this);
    OfficeLiveRecordLoads::Options loads;
    loads.tables = {RealtimeTable::attendance, RealtimeTable::alerts};
    loads.debounce = softRefreshDebounce;
    loads.gateways = std::move(options.gateways);
    loads.name = QStringLiteral("office dashboard");
    loads.load = [self]() -> QCoro::Task<OfficeLiveRecordLoads::Loaded> {
        if (!self)
            throw platform::StateError(QStringLiteral("The dashboard was closed."));
        OfficeDashboardDataPtr data = co_await self->load();
        const QString companyId = data->company().id;
        co_return OfficeLiveRecordLoads::Loaded{[self, data]() {
                                                    if (self)
                                                        self->showRecord(data);
                                                },
                                                companyId};
    };
    loads.failed = [self](const std::exception &error, bool first) {
        qCWarning(lcOfficeDashboard).noquote()
            << (first ? "Overview load failed:" : "Overview refresh failed:") << error.what();
        if (self && !self->m_shown) {
            self->m_failed = true;
            self->render();
        }
    };
    loads.retrying = [self] {
        if (!self || self->m_shown)
            return;
        self->m_failed = false;
        self->setBody(new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                         QStringLiteral("Loading overview…"), true));
    };
    m_loads = std::make_unique<OfficeLiveRecordLoads>(std::move(loads));

    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("dashboardBody"));
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    OfficeScaffold::Options scaffold;
    scaffold.children = {m_body};
    // The body always takes the page: the phone form scrolls inside the compact content itself,
    // and a second scroll area around it would let it grow instead of scroll.
    scaffold.fillHeight = true;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new OfficeScaffold(std::move(scaffold)));

    setBody(new AsyncStateCard(QStringLiteral("hourglass_empty"),
                               QStringLiteral("Loading overview…"), true));
    // Window-wide while the page is shown: after sign-in the focus is often in the shell's
    // navigation, not in the page, and a hidden page's shortcut is off.
    auto *reload = new QShortcut(QKeySequence(Qt::Key_F5), this);
    reload->setContext(Qt::WindowShortcut);
    connect(reload, &QShortcut::activated, this, &OfficeDashboardScreen::refreshDashboard);
    m_loads->start();
}

OfficeDashboardScreen::~OfficeDashboardScreen() = default;

QCoro::Task<QList<VehicleMaintenanceItem>> OfficeDashboardScreen::loadMaintenanceItems()
{
    MaintenanceService &service = odsd::ensureService(m_maintenanceService);
    try {
        QList<VehicleMaintenanceItem> items
            = co_await service.listMaintenanceItems(std::nullopt, false);
        co_return items;
    } catch (const std::exception &error) {
        // Without maintenance the board still shows; the upcoming list then says none is due.
        qCInfo(lcOfficeDashboard).noquote() << "Maintenance items unavailable:" << error.what();
    }
    co_return QList<VehicleMaintenanceItem>();
}

QCoro::Task<OfficeDashboardDataPtr> OfficeDashboardScreen::load()
{
    if (!m_load) {
        OfficeDashboardDataPtr data = co_await readAll();
        co_return data;
    }
    // A copy: the screen may be gone by the time the load ends.
    const std::function<QCoro::Task<OfficeDashboardDataPtr>()> given = m_load;
    OfficeDashboardDataPtr data = co_await given();
    co_return data;
}

QCoro::Task<OfficeDashboardDataPtr> OfficeDashboardScreen::readAll()
{
    QPointer<OfficeDashboardScreen> self(this);
    const auto gone = [&self] {
        if (!self)
            throw platform::StateError(QStringLiteral("The dashboard was closed."));
    };
    OfficeDashboardData::Fields fields;
    fields.company = co_await odsd::ensureService(m_companyService).getCurrentCompany();
    gone();
    fields.clock = CompanyClock::forTimezone(fields.company.timezone);
    ShiftServiceOptions shiftOptions;
    shiftOptions.clock = fields.clock;
    ShiftService shifts(std::move(shiftOptions));
    const CompanyDateTime now = fields.clock.nowLocal();
    fields.now = now.instant();
    // Exactly 86,400 s: on a clock-change day the window ends an hour off local midnight.
    const platform::DateTime start = fields.clock.startOfDay(now).instant();
    const platform::DateTime end = start.addSeconds(86'400);

    QList<Shift> dayShifts = co_await shifts.getShiftsInRange(start, end);
    gone();
    dayShifts.removeIf([](const Shift &shift) { return shift.status == ShiftStatus::cancelled; });
    std::stable_sort(dayShifts.begin(), dayShifts.end(), [](const Shift &a, const Shift &b) {
        return a.scheduledStart.isBefore(b.scheduledStart);
    });
    fields.shifts = std::move(dayShifts);
    fields.attendance
        = co_await odsd::ensureService(m_attendanceService).getCompanyAttendanceInRange(start, end);
    gone();
    fields.vehicles = co_await odsd::ensureService(m_vehicleService).getVehicles();
    gone();
    fields.checks = co_await odsd::ensureService(m_checkService).getChecksInRange(start, end);
    gone();
    fields.depots = co_await odsd::ensureService(m_depotService).getDepots();
    gone();
    fields.openAlerts = co_await odsd::ensureService(m_alertService).getOpenAlerts();
    gone();
    fields.defects = co_await odsd::ensureService(m_defectService).getDefects();
    gone();
    fields.maintenanceItems = co_await loadMaintenanceItems();
    gone();
    co_return std::make_shared<const OfficeDashboardData>(std::move(fields));
}

void OfficeDashboardScreen::showRecord(OfficeDashboardDataPtr data)
{
    m_shown = std::move(data);
    m_failed = false;
    render();
}

DebouncedRealtimeRefresher &OfficeDashboardScreen::refresher()
{
    return m_loads->refresher();
}

void OfficeDashboardScreen::refreshDashboard()
{
    m_loads->refresh();
}

bool OfficeDashboardScreen::usesDesktopLayout(int width) const
{
    return OfficeDashboardLayout::useDesktopChrome(width);
}

bool OfficeDashboardScreen::fillsPage(int width) const
{
    return !OfficeDashboardLayout::isPhoneLayout(width);
}

void OfficeDashboardScreen::render()
{
    m_renderedDesktop = usesDesktopLayout(width());
    if (m_shown) {
        QPointer<OfficeDashboardScreen> self(this);
        const auto refresh = [self] {
            if (self)
                self->refreshDashboard();
        };
        if (m_renderedDesktop) {
            // The compact content of this record waits aside, so a resize back shows it again
            // without its snapshot card loading anew.
            m_parkedCompact.reset();
            if (m_compact && m_compact->data() == m_shown) {
                m_body->layout()->removeWidget(m_compact);
                m_compact->hide();
                m_compact->setParent(nullptr);
                m_parkedCompact.reset(m_compact.data());
            }
            m_compact = nullptr;
            setBody(new OfficeDashboardDesktopContent(m_shown, refresh));
        } else {
            if (m_parkedCompact && m_parkedCompact->data() == m_shown) {
                m_compact = m_parkedCompact.release();
                m_compact->setFill(fillsPage(width()));
            } else {
                m_parkedCompact.reset();
                m_compact = new OfficeDashboardCompactContent(m_shown, refresh, fillsPage(width()));
            }
            setBody(m_compact);
            // Hidden while it waited aside, and a layout does not show what was hidden.
            m_compact->show();
        }
        Q_EMIT recordShown();
        return;
    }
    m_compact = nullptr;
    m_parkedCompact.reset();
    if (!m_failed)
        return;
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *card = new AsyncStateCard(QStringLiteral("error_outline"),
                                    QStringLiteral("Unable to load the overview."));
    card->setObjectName(QStringLiteral("overviewErrorCard"));
    layout->addWidget(card);
    if (!m_renderedDesktop) {
        auto *retry = new QPushButton(
            MaterialIcons::icon(QStringLiteral("refresh"), 18, OfficePalette::brandBlue),
            QStringLiteral("Try again"));
        retry->setObjectName(QStringLiteral("tryAgainButton"));
        retry->setFlat(true);
        connect(retry, &QPushButton::clicked, this, &OfficeDashboardScreen::refreshDashboard);
        layout->addWidget(retry, 0, Qt::AlignLeft);
    }
    layout->addStretch(1);
    setBody(column);
}

void OfficeDashboardScreen::setBody(QWidget *content)
{
    QLayout *layout = m_body->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *old = item->widget(); old && old != content) {
            platform::ui::retireWidget(old);
        }
        delete item;
    }
    layout->addWidget(content);
}

void OfficeDashboardScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A layout change re-lays what is shown; a resize never reloads.
    const int width = event->size().width();
    if (!m_shown && !m_failed)
        return;
    if (usesDesktopLayout(width) != m_renderedDesktop)
        render();
    else if (m_compact)
        m_compact->setFill(fillsPage(width));
}
