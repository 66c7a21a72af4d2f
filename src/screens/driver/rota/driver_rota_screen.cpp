/*
 * Builds the driver's rota tab around one snapshot of data. A coroutine gathers the company,
 * shifts, attendance, vehicles, checks, vehicle usage and availability into a hub, the page loader
 * hands that hub to the screen, and the body is drawn from it until a later load replaces it.
 * Moving to another week only changes the selected Monday and draws again. Opening the Plimsorra
 * check is a separate coroutine that reads a stored draft, works out a route and waits for the
 * pushed page. Its busy flag lives on the screen because the card showing it is rebuilt with each
 * render.
 */
#include "screens/driver/rota/driver_rota_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "app/session_state.h"
#include "attendance/attendance_service.h"
#include "availability/driver_availability_service.h"
#include "availability/work_availability_service.h"
#include "backend/company_scope.h"
#include "backend/connectivity_status_service.h"
#include "backend/storage_gateway.h"
#include "checks/check_service.h"
#include "checks/pending_operations_store.h"
#include "checks/walkaround_draft.h"
#include "fleet/shift_vehicle_usage_service.h"
#include "fleet/vehicle_service.h"
#include "pages/driver/driver_home_presentation.h"
#include "platform/async/detached.h"
#include "platform/async/settled.h"
#include "platform/errors/errors.h"
#include "platform/routing/router.h"
#include "rota/driver_rota_visibility_policy.h"
#include "rota/shift_service.h"
#include "screens/driver/rota/driver_rota_week_schedule.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_home_greeting_header.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"
#include "workplace/company_service.h"

namespace {

using Policy = DriverRotaVisibilityPolicy;

// The object name goes on the text label and not on the returned widget, so a lookup by name finds
// the words themselves.
QWidget *rotaWeekStat(const char *icon, const QString &text, const char *name)
{
    auto *stat = new QWidget;
    auto *layout = OfficeLayouts::column(stat, 4);
    QLabel *glyph = MaterialIcons::label(QString::fromLatin1(icon), 20, AppPalette::brandBlue);
    glyph->setAlignment(Qt::AlignHCenter);
    layout->addWidget(glyph);
    QLabel *label
        = OfficeFonts::wrappedLabel(text, AppType::label, AppWeight::bold, AppPalette::ink);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignHCenter);
    layout->addWidget(label);
    return stat;
}

QFrame *rotaStatDivider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::css(AppPalette::borderBlue)));
    return line;
}

// The text colour is fixed from the enabled argument when the button is built, so a later
// setEnabled alone would leave it in the old colour. That suits the week summary, which is made
// anew on each render.
QPushButton *rotaWeekButton(const char *name, const QString &label, const char *icon,
                            const QString &tip, bool enabled)
{
    const QColor color = enabled ? AppPalette::brandBlue : AppPalette::grey;
    auto *button
        = new QPushButton(MaterialIcons::icon(QString::fromLatin1(icon), 18, color), label);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setEnabled(enabled);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; "
                                         "min-height: 32px; font-weight: 700; color: %1; }")
                              .arg(AppPalette::css(color)));
    return button;
}

// Runs in two waves: the reads that need only the driver id start together, and the reads bounded
// by the visible window start once the company is known. Failures are held as settled values and
// raised in one place near the end, after the started reads have been awaited.
QCoro::Task<std::shared_ptr<const DriverRotaHubData>> readDriverRotaHub()
{
    auto hub = std::make_shared<DriverRotaHubData>();
    // Nobody signed in fails here, except in the demo's stand-in driver.
    const QString driverId = CompanyScope().currentDriverId();
    // What needs no company is asked for with it; the window's reads follow the company, and
    // the attendance follows the shifts. Each read started is awaited whatever the others did,
    // and the facades live in this frame.
    CompanyService companies;
    VehicleService vehicles;
    CheckService checks;
    ShiftVehicleUsageService usages;
    // Settling turns a failure into a value, so awaiting one read cannot throw out of this frame
    // while another is still using a service that lives in it.
    QCoro::Task<platform::Settled<Company>> companyRead
        = platform::settle(companies.getCurrentCompany());
    QCoro::Task<platform::Settled<QList<Vehicle>>> activeRead
        = platform::settle(vehicles.getActiveVehicles());
    QCoro::Task<platform::Settled<QList<WalkaroundCheck>>> checksRead
        = platform::settle(checks.getSubmittedChecks(driverId));
    QCoro::Task<platform::Settled<std::optional<ShiftVehicleUsage>>> usageRead
        = platform::settle(usages.getActiveUsageForDriver(driverId));
    platform::Settled<Company> company = co_await std::move(companyRead);
    const std::optional<AppUser> user = SessionState::instance().currentUser();
    // With no session user the driver counts as full time, which also means that no work offers
    // are read further down.
    hub->employmentType = user ? user->employmentType : EmploymentType::fullTime;
    std::optional<ShiftService> shifts;
    DriverAvailabilityService availability;
    WorkAvailabilityService offers;
    AttendanceService attendance;
    platform::Settled<QList<Shift>> shiftsSettled;
    std::optional<QCoro::Task<platform::Settled<QList<DriverAvailabilityRequest>>>> requestsRead;
    std::optional<QCoro::Task<platform::Settled<QList<WorkAvailabilityOffer>>>> offersRead;
    platform::Settled<QList<AttendanceRecord>> records;
    // Starts as a successful empty list. When there are no shifts the attendance read is skipped,
    // and the take() below still needs a value to hand over.
    records.value.emplace();
    if (company.value) {
        hub->company = *company.value;
        shifts.emplace(ShiftService::forDriver(hub->company));
        hub->clock = shifts->clock();
        hub->visibilityDays = shifts->driverRotaVisibilityDays();
        hub->visibilityCutoff = Policy::visibilityCutoffInclusive(hub->clock, hub->visibilityDays);
        hub->earliestWeekMonday = Policy::earliestWeekMonday(hub->clock);
        // One window, from the Monday of the earliest week up to an exclusive end, bounds the
        // shifts, requests and offers alike. It covers the weeks the driver can step through,
        // which is why week navigation needs no further read.
        const platform::DateTime windowStart = hub->earliestWeekMonday.instant();
        const platform::DateTime windowEnd
            = Policy::visibilityRangeEndExclusive(hub->clock, hub->visibilityDays).instant();
        QCoro::Task<platform::Settled<QList<Shift>>> shiftsRead
            = platform::settle(shifts->getDriverShiftsInRange(driverId, windowStart, windowEnd));
        // Started before the shifts are awaited, so the requests and offers are under way while
        // that read runs.
        requestsRead.emplace(
            platform::settle(availability.listMyRequests(std::nullopt, windowStart, windowEnd)));
        // Offers are read for zero hours drivers only; for the others the hub's offer list stays
        // empty.
        if (hub->employmentType == EmploymentType::zeroHours)
            offersRead.emplace(platform::settle(offers.listMyOffers(windowStart, windowEnd)));
        shiftsSettled = co_await std::move(shiftsRead);
        // Attendance is looked up by shift id, so it has to wait for the shifts, and an empty id
        // list is never sent.
        if (shiftsSettled.value && !shiftsSettled.value->isEmpty()) {
            QStringList ids;
            // The const view keeps the loop from detaching, and so copying, the shared list.
            for (const Shift &shift : std::as_const(*shiftsSettled.value))
                ids.append(shift.id);
            records = co_await platform::settle(attendance.getAttendanceForShiftIds(ids));
        }
    }
    platform::Settled<QList<Vehicle>> activeSettled = co_await std::move(activeRead);
    platform::Settled<QList<WalkaroundCheck>> checksSettled = co_await std::move(checksRead);
    platform::Settled<std::optional<ShiftVehicleUsage>> usageSettled
        = co_await std::move(usageRead);
    platform::Settled<QList<DriverAvailabilityRequest>> requests;
    if (requestsRead)
        requests = co_await std::move(*requestsRead);
    platform::Settled<QList<WorkAvailabilityOffer>> workOffers;
    if (offersRead)
        workOffers = co_await std::move(*offersRead);
    // The company stands first because its failure leaves the shifts unread and without a value,
    // so an error must surface before the take() calls below. Requests and offers are not passed
    // here, so a failure in either does not fail the page.
    platform::raiseFirstFailure(company, shiftsSettled, activeSettled, checksSettled, usageSettled,
                                records);
    hub->shifts = shiftsSettled.take();
    const QList<Vehicle> active = activeSettled.take();
    hub->submittedChecks = checksSettled.take();
    hub->activeUsage = usageSettled.take();
    // Inserting by shift id keeps one record for a shift: if two arrive for the same id, the later
    // one in the list replaces the earlier.
    for (const AttendanceRecord &record : records.take())
        hub->attendanceByShiftId.insert(record.shiftId, record);
    // The requests and offers are optional: without them their lists are empty.
    if (requests.value) {
        for (const DriverAvailabilityRequest &request : std::as_const(*requests.value)) {
            if (driverRotaShowsAvailabilityRequest(request))
                hub->availabilityRequests.append(request);
        }
    }
    if (workOffers.value)
        hub->workOffers = std::move(*workOffers.value);
    // Both lookups come from the active vehicles read above, so a shift whose vehicle is not in
    // that list finds nothing here.
    for (const Vehicle &vehicle : active) {
        hub->registrationsById.insert(vehicle.id, vehicle.registration);
        hub->vehiclesById.insert(vehicle.id, vehicle);
    }
    co_return hub;
}

} // namespace

// Order matters here: the frame comes from the loader, and the header and banner must exist before
// the first render and the first load, which therefore stand last.
DriverRotaScreen::DriverRotaScreen(platform::Router &router, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
{
    setObjectName(QStringLiteral("driverRotaScreen"));
    // render() writes to m_header, so nothing may trigger this callback until the header has been
    // created below.
    m_loader = new DriverPageLoader(this, QStringLiteral("Rota"), [this] { render(); });
    connect(m_loader, &DriverPageLoader::loaded, this, &DriverRotaScreen::loaded);
    m_frame = m_loader->frame();
    m_frame->setReload([this]() -> QCoro::Task<> { return load(); });
    // The greeting stands where a title bar would, on the brand band as on the home tab.
    m_frame->hideTitle();
    m_header = new DriverHomeGreetingHeader([this] { refresh(); });
    auto *band = new QFrame;
    band->setObjectName(QStringLiteral("greetingBand"));
    // The id selector limits the gradient to the band; a bare rule would also reach the widgets
    // inside it.
    band->setStyleSheet(
        QStringLiteral("#greetingBand { border-radius: 20px; background: "
                       "qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, "
                       "stop:1 %2); }")
            .arg(DriverHomeVisual::gradientStart.name(), DriverHomeVisual::gradientEnd.name()));
    auto *bandLayout = new QVBoxLayout(band);
    bandLayout->setContentsMargins(AppSpacing::xs, AppSpacing::sm, AppSpacing::xs, AppSpacing::sm);
    bandLayout->addWidget(m_header);
    m_frame->content()->addWidget(band);
    m_offlineBanner = new QWidget;
    m_offlineBanner->setObjectName(QStringLiteral("offlineBanner"));
    auto *bannerLayout = OfficeLayouts::row(m_offlineBanner);
    auto *bannerBody = new QWidget;
    auto *bannerRow = OfficeLayouts::row(bannerBody);
    bannerRow->addWidget(MaterialIcons::label(QStringLiteral("cloud_off"), 20, AppPalette::amber));
    bannerRow->addWidget(
        OfficeFonts::wrappedLabel(QStringLiteral("Offline — showing previously loaded rota"),
                                  AppType::body, AppWeight::semiBold, AppPalette::ink),
        1);
    bannerLayout->addWidget(new DriverHomeSurfaceCard(bannerBody, QMargins(14, 10, 14, 10), true));
    m_frame->content()->addWidget(m_offlineBanner);
    // Without a connectivity monitor (a host that registers none) the notice never shows.
    updateOfflineBanner(true);
    try {
        // A signal connected now cannot report the state that already holds, so the current state
        // is applied by hand before the connection. If the monitor is missing, the StateError is
        // swallowed and the hidden banner stays as it was.
        ConnectivityStatusService &connectivity = ConnectivityStatusService::instance();
        updateOfflineBanner(connectivity.isOnline());
        connect(&connectivity, &ConnectivityStatusService::onlineChanged, this,
                &DriverRotaScreen::updateOfflineBanner);
    } catch (const platform::StateError &) { }
    render();
    refresh();
}

DriverRotaScreen::~DriverRotaScreen() = default;

void DriverRotaScreen::updateOfflineBanner(bool online)
{
    m_offlineBanner->setVisible(!online);
}

// Starts the load without waiting for it. The frame's own reload differs in that it receives the
// task from load() and can await it.
void DriverRotaScreen::refresh()
{
    platform::runDetached(load(), QStringLiteral("driver rota"));
}

bool DriverRotaScreen::isLoading() const
{
    return m_loader->isLoading();
}

// The hub is swapped only when a load delivers one, so after a failed reload the previous hub is
// still held. render() therefore tests for failure before it looks at the hub.
QCoro::Task<> DriverRotaScreen::load()
{
    return m_loader->load(readDriverRotaHub(),
                          [this](std::shared_ptr<const DriverRotaHubData> hub) { m_hub = hub; });
}

// Needs a hub. The selected week is checked again on each call, because a reload may bring a
// shorter visibility period; a week left with no visible day falls back to the earliest one, while
// the stored selection stays untouched.
CompanyDateTime DriverRotaScreen::shownWeekMonday() const
{
    if (m_selectedWeek
        && Policy::weekContainsVisibleDay(m_hub->clock, m_hub->visibilityDays, *m_selectedWeek))
        return m_hub->clock.startOfDay(*m_selectedWeek);
    return m_hub->earliestWeekMonday;
}

// Only the sign of the argument counts: a negative value goes back seven days, anything else goes
// forward seven. The step is taken from the week on show, not the stored selection, so after a
// fallback it continues from what the driver sees. From Monday the 5th, 1 leads to Monday the
// 12th.
void DriverRotaScreen::goToWeek(int by)
{
    const CompanyDateTime shown = shownWeekMonday();
    const bool allowed = by < 0
        ? Policy::canGoToPreviousWeek(m_hub->clock, shown)
        : Policy::canGoToNextWeek(m_hub->clock, m_hub->visibilityDays, shown);
    if (!allowed)
        return;
    m_selectedWeek = m_hub->clock.addCalendarDays(shown, by < 0 ? -7 : 7);
    render();
}

// Draws the header and a fresh body from the present state. Until a first hub arrives there is no
// company clock, so the greeting uses the default one.
void DriverRotaScreen::render()
{
    const std::optional<AppUser> user = SessionState::instance().currentUser();
    const CompanyClock clock = m_hub ? m_hub->clock : CompanyClock::forTimezone();
    m_header->setValues(DriverHomePresentation::greetingFor(clock.nowLocal()),
                        user ? user->displayName : QString(), false);
    // The pointer would empty itself only when the old card is destroyed. Clearing it first keeps
    // the busy state from being sent to a card that is being replaced.
    m_todayCard = nullptr;
    QVBoxLayout *layout = m_frame->renewBody(14);
    // Loading comes first, so a reload hides the old rota, and failure comes second, so an error
    // is shown even when an earlier hub is still held.
    if (m_loader->isLoading()) {
        layout->addWidget(new AsyncStateCard(QString(), QStringLiteral("Loading rota…"), true));
    } else if (m_loader->failure() || !m_hub) {
        auto *card = new AsyncStateCard(QStringLiteral("error_outline"),
                                        QStringLiteral("Unable to load your rota."));
        card->setObjectName(QStringLiteral("errorCard"));
        layout->addWidget(card);
        auto *retry = new QPushButton(
            MaterialIcons::icon(QStringLiteral("refresh"), 18, AppPalette::actionBlue),
            QStringLiteral("Retry"));
        retry->setObjectName(QStringLiteral("retryButton"));
        connect(retry, &QPushButton::clicked, this, &DriverRotaScreen::refresh);
        layout->addWidget(retry, 0, Qt::AlignHCenter);
    } else {
        renderBody(layout);
    }
    layout->addStretch(1);
}

// Call only with a hub in place; render() reaches it in its last branch, after ruling out a null
// one.
void DriverRotaScreen::renderBody(QVBoxLayout *layout)
{
    const CompanyDateTime monday = shownWeekMonday();
    layout->addWidget(weekSummary());
    // Today's shift does not depend on the selected week, so its card stays above the schedule
    // while the driver looks at later weeks.
    if (m_hub->primaryTodayShift()) {
        m_todayCard = new DriverRotaTodayShiftHeroCard(m_hub, [this] {
            platform::runDetached(openPlimSorra(), QStringLiteral("rota plimsorra"));
        });
        layout->addWidget(m_todayCard);
        // A new card starts with its button enabled. If a render happens while the check is being
        // opened, the flag has to be applied again or the button would invite a second tap.
        setOpeningPlimSorra(m_openingPlimSorra);
    }
    layout->addWidget(new DriverRotaWeekSchedule(m_hub, monday, m_router));
    // This looks at the whole loaded window. A week without shifts gets no such card as long as
    // another week has some.
    if (m_hub->shifts.isEmpty()) {
        layout->addSpacing(AppSpacing::xl);
        auto *empty
            = new AsyncStateCard(QStringLiteral("event_busy"),
                                 QStringLiteral("No shifts are published for this period."));
        empty->setObjectName(QStringLiteral("noShiftsCard"));
        layout->addWidget(empty);
    }
}

QWidget *DriverRotaScreen::weekSummary()
{
    const CompanyDateTime monday = shownWeekMonday();
    const DriverRotaWeekStats stats = m_hub->weekStatsForWeek(monday);
    auto *body = new QWidget;
    auto *column = OfficeLayouts::column(body, 12);
    auto *header = new QHBoxLayout;
    header->setSpacing(AppSpacing::md);
    QLabel *tile
        = MaterialIcons::label(QStringLiteral("calendar_month"), 22, AppPalette::brandBlue);
    tile->setObjectName(QStringLiteral("weekSummaryIconTile"));
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;")
                            .arg(AppPalette::css(AppPalette::paleBlue)));
    header->addWidget(tile, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(AppSpacing::xxs);
    titles->addWidget(OfficeFonts::wrappedLabel(QStringLiteral("THIS WEEK"), AppType::caption,
                                                AppWeight::bold, AppPalette::slate));
    QLabel *range = OfficeFonts::wrappedLabel(
        DriverRotaPresentation::weekDateRangeLabel(m_hub->clock, monday), 22, AppWeight::bold,
        AppPalette::ink);
    range->setObjectName(QStringLiteral("weekRangeLabel"));
    titles->addWidget(range);
    header->addLayout(titles, 1);
    column->addLayout(header);
    auto *statsRow = new QHBoxLayout;
    statsRow->addWidget(rotaWeekStat("work", stats.shiftCountLabel(), "shiftCountLabel"), 1);
    statsRow->addWidget(rotaStatDivider());
    statsRow->addWidget(rotaWeekStat("schedule",
                                     stats.totalHoursLabel() + QStringLiteral(" Total hours"),
                                     "totalHoursLabel"),
                        1);
    statsRow->addWidget(rotaStatDivider());
    statsRow->addWidget(rotaWeekStat("bedtime", stats.restDayLabel(), "restDaysLabel"), 1);
    column->addLayout(statsRow);
    auto *navigation = new QHBoxLayout;
    QPushButton *previous = rotaWeekButton("previousWeekButton", QStringLiteral("Previous"),
                                           "chevron_left", QStringLiteral("Previous week"),
                                           Policy::canGoToPreviousWeek(m_hub->clock, monday));
    QPushButton *next = rotaWeekButton(
        "nextWeekButton", QStringLiteral("Next"), "chevron_right", QStringLiteral("Next week"),
        Policy::canGoToNextWeek(m_hub->clock, m_hub->visibilityDays, monday));
    // Right to left layout places the icon after the text, so the arrow points outwards at the
    // button's right edge.
    next->setLayoutDirection(Qt::RightToLeft);
    // The click ends in render(), which replaces the card this button belongs to, so goToWeek()
    // does nothing further after rendering.
    connect(previous, &QPushButton::clicked, this, [this] { goToWeek(-1); });
    connect(next, &QPushButton::clicked, this, [this] { goToWeek(1); });
    QLabel *center = OfficeFonts::wrappedLabel(
        DriverRotaPresentation::weekNavigationCenterLabel(m_hub->clock, monday), AppType::body,
        AppWeight::bold, AppPalette::ink);
    center->setObjectName(QStringLiteral("weekCenterLabel"));
    center->setAlignment(Qt::AlignCenter);
    navigation->addWidget(previous);
    navigation->addWidget(center, 1);
    navigation->addWidget(next);
    column->addLayout(navigation);
    auto *card = new DriverHomeSurfaceCard(body);
    card->setObjectName(QStringLiteral("weekSummaryCard"));
    return card;
}

// Returns quietly without a hub, without a shift today or while a call is already running. The
// screen may be destroyed during an await, so members are reached only after checking the guarded
// pointer.
QCoro::Task<> DriverRotaScreen::openPlimSorra()
{
    QPointer<DriverRotaScreen> self(this);
    // Holding the snapshot keeps the shift and the usage from one and the same load, even if a
    // reload replaces m_hub meanwhile.
    const std::shared_ptr<const DriverRotaHubData> hub = m_hub;
    if (!hub || m_openingPlimSorra)
        co_return;
    const std::optional<Shift> shift = hub->primaryTodayShift();
    if (!shift)
        co_return;
    // Raised from the tap until the check's page has left the stack: a second tap on the way
    // would open the check twice.
    setOpeningPlimSorra(true);
    // Lowers the flag on each way out from here: the early return, an exception or the normal end.
    // The pointer test covers a screen that has gone by then.
    const auto lower = qScopeGuard([self] {
        if (self)
            self->setOpeningPlimSorra(false);
    });
    const std::optional<ShiftVehicleUsage> usage
        = DriverHomePresentation::usageForShift(hub->activeUsage, shift->id);
    PendingOperationsStore store;
    const std::optional<Json> draft = co_await store.loadWalkaroundDraft();
    if (!self)
        co_return;
    // True only when a usage exists and has no check linked to it; having no usage at all gives
    // false, and the three usage values below are then passed as absent.
    const bool withoutCheck = usage && usage->walkaroundCheckIds.isEmpty();
    const QString route = WalkaroundResume::destination(
        draft, withoutCheck, shift->id, usage ? std::optional<QString>(usage->id) : std::nullopt,
        usage ? std::optional<QString>(usage->vehicleRegistrationSnapshot) : std::nullopt,
        usage ? std::optional<QString>(usage->vehicleId) : std::nullopt);
    co_await m_router.pushForResult(route);
}

// The flag is stored even when no card is on show, so that renderBody() can pass it to the next
// one.
void DriverRotaScreen::setOpeningPlimSorra(bool opening)
{
    m_openingPlimSorra = opening;
    if (m_todayCard)
        m_todayCard->setPlimSorraBusy(opening);
}
