#include "screens/office/dashboard/office_dashboard_screen.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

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
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"
#include "workplace/company_service.h"

Q_LOGGING_CATEGORY(lcOfficeDashboard, "plimsorra.office.dashboard")

namespace office_dashboard_screen_detail {

// Awaits one of the board's reads that were started together, keeping the first failure
// rather than throwing it, so that every read is awaited before the load gives up: none is
// left running on facades that the load's frame is about to free.
template <typename T>
QCoro::Task<T> keepFirstFailure(QCoro::Task<T> read, std::shared_ptr<std::exception_ptr> failure)
{
    try {
        T value = co_await std::move(read);
        co_return value;
    } catch (...) {
        if (!*failure)
            *failure = std::current_exception();
    }
    co_return T();
}

QCoro::Task<QList<VehicleMaintenanceItem>>
maintenanceItemsOrNone(QCoro::Task<QList<VehicleMaintenanceItem>> read)
{
    try {
        QList<VehicleMaintenanceItem> items = co_await std::move(read);
        co_return items;
    } catch (const std::exception &error) {
        // Without maintenance the board still shows; the upcoming list then says none is due.
        qCInfo(lcOfficeDashboard).noquote() << "Maintenance items unavailable:" << error.what();
    }
    co_return QList<VehicleMaintenanceItem>();
}

// What the board shows of one attendance record: two lists that agree here show alike.
bool sameAttendance(const AttendanceRecord &a, const AttendanceRecord &b)
{
    return a.id == b.id && a.status == b.status && a.actualStart == b.actualStart
        && a.actualEnd == b.actualEnd && a.manualStartReason == b.manualStartReason
        && a.manualEndReason == b.manualEndReason && a.scheduledStart == b.scheduledStart
        && a.scheduledEnd == b.scheduledEnd && a.updatedAt == b.updatedAt
        && a.driverNameSnapshot == b.driverNameSnapshot;
}

// Re-reads the day's attendance and the open alerts, the tables the board's feed watches, and
// answers whether they differ from the record shown: a change made between that record's
// reads and the feed's joining has no event of its own. Two reads, not the board's whole load.
QCoro::Task<bool> watchedRowsChanged(OfficeDashboardDataPtr shown)
{
    AttendanceService attendance;
    AlertService alerts;
    const platform::DateTime start = shown->clock().startOfDay(shown->now()).instant();
    const platform::DateTime end = start.addSeconds(86'400);
    const auto failure = std::make_shared<std::exception_ptr>();
    QCoro::Task<QList<AttendanceRecord>> attendanceRead
        = keepFirstFailure(attendance.getCompanyAttendanceInRange(start, end), failure);
    QCoro::Task<QList<Alert>> alertsRead = keepFirstFailure(alerts.getOpenAlerts(), failure);
    const QList<AttendanceRecord> records = co_await std::move(attendanceRead);
    const QList<Alert> openAlerts = co_await std::move(alertsRead);
    if (*failure)
        std::rethrow_exception(*failure);
    if (openAlerts != shown->openAlerts())
        co_return true;
    const QList<AttendanceRecord> &shownRecords = shown->attendance();
    co_return !std::equal(records.begin(), records.end(), shownRecords.begin(), shownRecords.end(),
                          sameAttendance);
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
    // Loads handed in by a test stand for the backend; the first live moment then reloads.
    if (!m_load) {
        loads.missedCheck = [self]() -> QCoro::Task<bool> {
            if (!self)
                co_return false;
            const OfficeDashboardDataPtr shown = self->m_shown;
            if (!shown)
                co_return true;
            const bool changed = co_await odsd::watchedRowsChanged(shown);
            co_return changed;
        };
    }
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
    OfficeLayouts::column(m_body);
    OfficeScaffold::Options scaffold;
    scaffold.children = {m_body};
    // The body always takes the page: the phone form scrolls inside the compact content itself,
    // and a second scroll area around it would let it grow instead of scroll.
    scaffold.fillHeight = true;
    OfficeLayouts::column(this)->addWidget(new OfficeScaffold(std::move(scaffold)));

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
    // The facades live in this read's frame, not in the screen: a screen closed while its reads
    // are out must not free what they still run on. Each read names the active workplace.
    CompanyService companies;
    VehicleService vehicles;
    DepotService depots;
    AlertService alerts;
    DefectService defects;
    MaintenanceService maintenance;
    AttendanceService attendance;
    CheckService checks;
    const auto failure = std::make_shared<std::exception_ptr>();

    // Only the day's shifts, attendance and checks need the company's zone; everything else is
    // asked for together with the company, and the day's reads together once it is in.
    QCoro::Task<Company> companyRead = companies.getCurrentCompany();
    QCoro::Task<QList<Vehicle>> vehiclesRead
        = odsd::keepFirstFailure(vehicles.getVehicles(), failure);
    QCoro::Task<QList<Depot>> depotsRead = odsd::keepFirstFailure(depots.getDepots(), failure);
    QCoro::Task<QList<Alert>> alertsRead = odsd::keepFirstFailure(alerts.getOpenAlerts(), failure);
    QCoro::Task<QList<Defect>> defectsRead = odsd::keepFirstFailure(defects.getDefects(), failure);
    QCoro::Task<QList<VehicleMaintenanceItem>> maintenanceRead
        = odsd::maintenanceItemsOrNone(maintenance.listMaintenanceItems(std::nullopt, false));

    OfficeDashboardData::Fields fields;
    QCoro::Task<Company> companyKept = odsd::keepFirstFailure(std::move(companyRead), failure);
    fields.company = co_await std::move(companyKept);
    std::optional<QCoro::Task<QList<Shift>>> shiftsRead;
    std::optional<QCoro::Task<QList<AttendanceRecord>>> attendanceRead;
    std::optional<QCoro::Task<QList<WalkaroundCheck>>> checksRead;
    std::optional<ShiftService> shifts;
    if (!*failure) {
        fields.clock = CompanyClock::forTimezone(fields.company.timezone);
        ShiftServiceOptions shiftOptions;
        shiftOptions.clock = fields.clock;
        shifts.emplace(std::move(shiftOptions));
        const CompanyDateTime now = fields.clock.nowLocal();
        fields.now = now.instant();
        // Exactly 86,400 s: on a clock-change day the window ends an hour off local midnight.
        const platform::DateTime start = fields.clock.startOfDay(now).instant();
        const platform::DateTime end = start.addSeconds(86'400);
        shiftsRead = odsd::keepFirstFailure(shifts->getShiftsInRange(start, end), failure);
        attendanceRead
            = odsd::keepFirstFailure(attendance.getCompanyAttendanceInRange(start, end), failure);
        checksRead = odsd::keepFirstFailure(checks.getChecksInRange(start, end), failure);
    }
    QList<Shift> dayShifts;
    if (shiftsRead) {
        dayShifts = co_await std::move(*shiftsRead);
        fields.attendance = co_await std::move(*attendanceRead);
        fields.checks = co_await std::move(*checksRead);
    }
    fields.vehicles = co_await std::move(vehiclesRead);
    fields.depots = co_await std::move(depotsRead);
    fields.openAlerts = co_await std::move(alertsRead);
    fields.defects = co_await std::move(defectsRead);
    fields.maintenanceItems = co_await std::move(maintenanceRead);
    if (*failure)
        std::rethrow_exception(*failure);

    dayShifts.removeIf([](const Shift &shift) { return shift.status == ShiftStatus::cancelled; });
    std::stable_sort(dayShifts.begin(), dayShifts.end(), [](const Shift &a, const Shift &b) {
        return a.scheduledStart.isBefore(b.scheduledStart);
    });
    fields.shifts = std::move(dayShifts);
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
    auto *layout = OfficeLayouts::column(column);
    auto *card = new AsyncStateCard(QStringLiteral("error_outline"),
                                    QStringLiteral("Unable to load the overview."));
    card->setObjectName(QStringLiteral("overviewErrorCard"));
    layout->addWidget(card);
    if (!m_renderedDesktop) {
        auto *retry = new QPushButton(
            MaterialIcons::icon(QStringLiteral("refresh"), 18, AppPalette::brandBlue),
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
