/*
 * Shows one shift to a driver and rebuilds the page from scratch each time it is drawn. The
 * constructor hands render() to a page loader and starts refresh(), which passes the loader the
 * coroutine load() and a callback storing its result in m_data. load() touches no member of the
 * screen, so m_data changes only through that callback. render() then reads m_data together with
 * the loader's loading and failure state to choose between the heading alone, a not-found card and
 * the full details. The wording and status rules sit in free functions that need no widget.
 */
#include "screens/driver/rota/driver_shift_detail_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "app/app_routes.h"
#include "attendance/attendance_service.h"
#include "fleet/vehicle_service.h"
#include "pages/driver/driver_rota_presentation.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "platform/ui/retire_widget.h"
#include "rota/shift_formatters.h"
#include "rota/shift_service.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"
#include "workplace/company_service.h"

namespace {

// An icon on a primary-tinted tile, the label small and muted, the value bold.
QWidget *shiftDetailInfoRow(const QString &icon, const QString &label, const QString &value)
{
    // The row is created without a parent, so the caller has to add it to a layout that will own
    // it. Its accessible name is the label alone; the value is read from its own text label.
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("shiftInfoRow"));
    row->setAccessibleName(label);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, AppSpacing::xs, 0, AppSpacing::xs);
    layout->setSpacing(10);
    QLabel *tile = MaterialIcons::label(icon, 18, AppPalette::brandBlue);
    tile->setFixedSize(34, 34);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                            .arg(AppPalette::css(AppPalette::paleBlue)));
    layout->addWidget(tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(driverPageLabel(label, AppType::caption, AppWeight::regular, AppPalette::slate,
                                     "shiftInfoLabel"));
    texts->addWidget(
        driverPageLabel(value, 15, AppWeight::bold, AppPalette::ink, "shiftInfoValue"));
    // The stretch of 1 gives spare width to the texts, while the tile keeps its fixed 34 by 34
    // size.
    layout->addLayout(texts, 1);
    return row;
}

// A standby shift without a period falls back to "Standby". The switch has no default, so a
// compiler can warn when a new period is added; the return after it covers a value that matches no
// case.
QString shiftDetailStandbyName(const Shift &shift)
{
    if (!shift.standbyPeriod)
        return QStringLiteral("Standby");
    switch (*shift.standbyPeriod) {
    case StandbyPeriod::morning:
        return QStringLiteral("Morning");
    case StandbyPeriod::afternoon:
        return QStringLiteral("Afternoon");
    case StandbyPeriod::evening:
        return QStringLiteral("Evening");
    }
    return QStringLiteral("Standby");
}

QWidget *shiftDetailStatusBadge(ShiftStatus status)
{
    // These starting values are the look of a scheduled shift, and a status that matches no case
    // keeps them too. In the other cases the colour must be set before the fill when the fill is
    // derived from it, or the badge would keep the blue background.
    QString text = QStringLiteral("Scheduled");
    QColor color = AppPalette::brandBlue;
    QColor fill = AppPalette::statusBackground(color);
    switch (status) {
    case ShiftStatus::scheduled:
        break;
    case ShiftStatus::cancelled:
        text = QStringLiteral("Cancelled");
        color = AppPalette::slate;
        fill = AppPalette::workspace;
        break;
    case ShiftStatus::completed:
        text = QStringLiteral("Completed");
        color = AppPalette::green;
        fill = AppPalette::statusBackground(color);
        break;
    case ShiftStatus::missed:
        text = QStringLiteral("Missed");
        color = AppPalette::red;
        fill = AppPalette::statusBackground(color);
        break;
    }
    auto *badge = new QLabel(text);
    badge->setTextFormat(Qt::PlainText);
    badge->setObjectName(QStringLiteral("shiftStatusBadge"));
    badge->setFont(OfficeFonts::font(AppType::caption, AppWeight::bold));
    badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; "
                                        "padding: 2px 10px;")
                             .arg(AppPalette::css(fill), AppPalette::css(color)));
    // Maximum stops the badge from growing beyond the width of its text, so it stays a small pill
    // instead of filling the line.
    badge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return badge;
}

} // namespace

// Only a shift still stored as scheduled can be shown as completed, judged from its attendance
// record and the clock. A cancelled or missed shift keeps its own status whatever the attendance
// says. The result is for display; the shift itself is not changed.
ShiftStatus
DriverShiftDetailPresentation::shownStatus(const Shift &shift,
                                           const std::optional<AttendanceRecord> &attendance,
                                           const CompanyClock &clock)
{
    if (shift.status == ShiftStatus::scheduled
        && DriverRotaPresentation::isShiftCompleted(attendance, clock, shift))
        return ShiftStatus::completed;
    return shift.status;
}

// The weekday is that of the start, so a shift running from Monday night into Tuesday is headed
// Monday. Loading is tested first, which means a reload shows the neutral title even while an
// earlier shift is still held.
QString DriverShiftDetailPresentation::overviewHeadline(const std::optional<CompanyClock> &clock,
                                                        bool loading,
                                                        const std::optional<Shift> &shift)
{
    if (loading || !clock || !shift)
        return QStringLiteral("Shift detail");
    return clock->weekdayLong(shift->scheduledStart);
}

// Unlike the headline, this tells loading apart from having no shift. A standby shift gets the
// date alone, while other kinds add the schedule label after the dot.
QString DriverShiftDetailPresentation::overviewSubtitle(const std::optional<CompanyClock> &clock,
                                                        bool loading,
                                                        const std::optional<Shift> &shift)
{
    if (loading)
        return QStringLiteral("Loading shift…");
    if (!clock || !shift)
        return QStringLiteral("Shift information");
    const QString date = clock->formatDate(shift->scheduledStart);
    if (shift->kind == ShiftKind::standby)
        return date;
    return date + QStringLiteral(" · ") + ShiftFormatters::scheduleLabel(*shift, *clock);
}

// Uses the normalised assignment, and an empty one reads "Any". An id with no known registration
// is shown as it is, so no assigned vehicle drops out: ids v1 and v2 with only v1 registered, as
// R1, give "R1 · v2".
QString
DriverShiftDetailPresentation::vehicleLabel(const Shift &shift,
                                            const QHash<QString, QString> &registrationsById)
{
    const QStringList ids = shift.normalizedVehicleAssignment().vehicleIds;
    if (ids.isEmpty())
        return QStringLiteral("Any");
    QStringList names;
    for (const QString &id : ids) {
        const QString registration = registrationsById.value(id);
        names.append(registration.isEmpty() ? id : registration);
    }
    return names.join(QStringLiteral(" · "));
}

DriverShiftDetailScreen::DriverShiftDetailScreen(platform::Router &router, QString shiftId,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_shiftId(std::move(shiftId))
{
    // The router is kept as a reference and must outlive the screen, since goBack() uses it at any
    // later time.
    setObjectName(QStringLiteral("driverShiftDetailScreen"));
    m_loader = new DriverPageLoader(this, QStringLiteral("Shift"), [this] { render(); });
    connect(m_loader, &DriverPageLoader::loaded, this, &DriverShiftDetailScreen::loadSettled);
    // The lambda is no coroutine itself: it only returns the task made by refresh(), so its
    // captured pointer need not live on in a suspended lambda.
    m_loader->frame()->setReload([this]() -> QCoro::Task<> { return refresh(); });
    m_column = m_loader->frame()->content();
    // This has to come last. A QCoro task runs at once up to its first suspension, so loading
    // begins inside the constructor, and render() needs m_column to be set by then.
    platform::runDetached(refresh(), QStringLiteral("driver shift detail"));
}

bool DriverShiftDetailScreen::isLoading() const
{
    return m_loader->isLoading();
}

bool DriverShiftDetailScreen::lastLoadFailed() const
{
    return m_loader->failure().has_value();
}

DriverShiftDetailScreen::~DriverShiftDetailScreen() = default;

// The id is taken by value so that the coroutine owns its copy across every suspension. There is
// no try here: an exception from any service ends the whole load, and no partly filled data is
// returned.
QCoro::Task<DriverShiftDetailData> DriverShiftDetailScreen::load(QString shiftId)
{
    DriverShiftDetailData data;
    CompanyService companies;
    // The company comes first because both the clock and the shift service are built from it.
    const Company company = co_await companies.getCurrentCompany();
    data.clock = CompanyClock::forTimezone(company.timezone);
    ShiftService shifts = ShiftService::forDriver(company);
    // An empty id skips the lookup and leaves the shift empty, which render() treats like a shift
    // that was not found.
    if (!shiftId.isEmpty())
        data.shift = co_await shifts.getDriverShiftById(shiftId);
    if (data.shift) {
        AttendanceService attendance;
        const QStringList ids{shiftId};
        for (const AttendanceRecord &record : co_await attendance.getAttendanceForShiftIds(ids)) {
            // Only records for this very shift count. If several match, the last one in the list
            // is kept.
            if (record.shiftId == shiftId)
                data.attendance = record;
        }
    }
    VehicleService vehicles;
    const QList<Vehicle> active = co_await vehicles.getActiveVehicles();
    // render() asks the same policy before showing this list, so an empty list there means that
    // nobody else was returned, not that the question was never asked. Change both places
    // together.
    if (data.shift && DepotCoShiftPolicy::showsCoShifts(*data.shift))
        data.coShifts = co_await shifts.listDepotCoShifts(shiftId);
    // Only active vehicles get into the map, so a shift assigned to any other vehicle shows that
    // vehicle's id in vehicleLabel().
    for (const Vehicle &vehicle : active)
        data.registrationsById.insert(vehicle.id, vehicle.registration);
    co_return data;
}

QCoro::Task<> DriverShiftDetailScreen::refresh()
{
    return m_loader->load(load(m_shiftId),
                          [this](DriverShiftDetailData data) { m_data = std::move(data); });
}

// When the router reports that it could not pop a page, the rota page is opened instead, so the
// back action still has a destination.
void DriverShiftDetailScreen::goBack()
{
    if (!m_router.pop())
        m_router.go(AppRoutes::driverRota);
}

void DriverShiftDetailScreen::render()
{
    // takeAt() hands over the layout item but does not delete its widget, so the two are disposed
    // of separately. Spacings and the final stretch carry no widget, so retireWidget() is called
    // with null for them. The refresh button, whose click starts a reload, is among the widgets
    // removed here.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        platform::ui::retireWidget(item->widget());
        delete item;
    }
    namespace P = DriverShiftDetailPresentation;
    // Both values come from m_data, so a shift is never present without a clock. The code below
    // relies on this when it uses the clock after testing only the shift.
    const std::optional<CompanyClock> clock = m_data ? std::optional(m_data->clock) : std::nullopt;
    const std::optional<Shift> shift = m_data ? m_data->shift : std::nullopt;

    auto *overview = new QWidget;
    auto *row = OfficeLayouts::row(overview, 12);
    row->addWidget(new DriverHubLeadingAction([this] { goBack(); }), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xs);
    texts->addWidget(driverPageLabel(P::overviewHeadline(clock, isLoading(), shift), AppType::title,
                                     AppWeight::bold, AppPalette::ink, "overviewHeadline"));
    texts->addWidget(driverPageLabel(P::overviewSubtitle(clock, isLoading(), shift), AppType::body,
                                     AppWeight::regular, AppPalette::slate, "overviewSubtitle"));
    // The badge waits for loading to end, in step with the headline and subtitle, which ignore a
    // held shift until then.
    if (!isLoading() && shift)
        texts->addWidget(
            shiftDetailStatusBadge(P::shownStatus(*shift, m_data->attendance, m_data->clock)), 0,
            Qt::AlignLeft);
    row->addLayout(texts, 1);
    auto *reload = new QToolButton;
    reload->setObjectName(QStringLiteral("refreshButton"));
    reload->setIcon(MaterialIcons::icon(QStringLiteral("refresh"), 22, AppPalette::brandBlue));
    reload->setToolTip(QStringLiteral("Refresh"));
    reload->setAccessibleName(QStringLiteral("Refresh"));
    reload->setAutoRaise(true);
    connect(reload, &QToolButton::clicked, this,
            [this] { platform::runDetached(refresh(), QStringLiteral("driver shift detail")); });
    row->addWidget(reload, 0, Qt::AlignTop);
    auto *overviewCard = new DriverHomeSurfaceCard(overview, QMargins(16, 16, 16, 16), true);
    overviewCard->setObjectName(QStringLiteral("shiftOverviewCard"));
    m_column->addWidget(overviewCard);

    // A failed load and a finished load without a shift share this card. Its condition and the one
    // for the details below never hold together; while loading with no failure recorded neither
    // holds, and the overview card stands alone.
    if (lastLoadFailed() || (!isLoading() && !shift)) {
        auto *missing = new AsyncStateCard(QStringLiteral("event_busy"),
                                           QStringLiteral("This shift could not be found."));
        missing->setObjectName(QStringLiteral("shiftNotFoundCard"));
        m_column->addSpacing(AppSpacing::md);
        m_column->addWidget(missing);
    }
    if (!isLoading() && shift && !lastLoadFailed()) {
        const Shift &s = *shift;
        auto *body = new QWidget;
        auto *column = OfficeLayouts::column(body, 4);
        column->addWidget(
            DriverHomeVisual::sectionTitle(QStringLiteral("Schedule"), "sectionTitle"));
        // A standby shift shows its period instead of times and depot, and the confirmed row only
        // once a confirmation time exists. Break and non-working rows further down apply to every
        // kind of shift.
        if (s.kind == ShiftKind::standby) {
            column->addWidget(shiftDetailInfoRow(QStringLiteral("hourglass_top"),
                                                 QStringLiteral("Standby"),
                                                 shiftDetailStandbyName(s)));
            if (s.standbyConfirmedAt)
                column->addWidget(shiftDetailInfoRow(QStringLiteral("verified"),
                                                     QStringLiteral("Status"),
                                                     QStringLiteral("Confirmed")));
        } else {
            auto *times = new QHBoxLayout;
            times->addWidget(shiftDetailInfoRow(QStringLiteral("schedule"), QStringLiteral("Start"),
                                                clock->formatTime(s.scheduledStart)),
                             1);
            times->addWidget(shiftDetailInfoRow(QStringLiteral("flag"), QStringLiteral("Finish"),
                                                clock->formatTime(s.scheduledEnd)),
                             1);
            column->addLayout(times);
            column->addWidget(shiftDetailInfoRow(
                QStringLiteral("location_on"), QStringLiteral("Depot"),
                s.depotNameSnapshot ? *s.depotNameSnapshot : QStringLiteral("No depot")));
        }
        if (s.breakMinutes > 0)
            column->addWidget(shiftDetailInfoRow(QStringLiteral("free_breakfast"),
                                                 QStringLiteral("Break"),
                                                 ShiftFormatters::breakLabel(s.breakMinutes)));
        if (s.hasNonWorkingWindow())
            column->addWidget(shiftDetailInfoRow(QStringLiteral("do_not_disturb_on"),
                                                 QStringLiteral("Non working"),
                                                 ShiftFormatters::nonWorkingLabel(s, *clock)));
        // Vehicle and notes are left out for standby shifts, even if the shift carries them.
        if (s.kind != ShiftKind::standby) {
            column->addWidget(shiftDetailInfoRow(QStringLiteral("directions_bus"),
                                                 QStringLiteral("Vehicle"),
                                                 P::vehicleLabel(s, m_data->registrationsById)));
            // Missing notes and empty notes are treated alike, so the caption never stands without
            // text under it.
            const QString notes = s.notes.value_or(QString());
            if (!notes.isEmpty()) {
                column->addWidget(driverPageLabel(QStringLiteral("Notes"), AppType::caption,
                                                  AppWeight::semiBold, AppPalette::slate,
                                                  "notesCaption"));
                column->addWidget(driverPageLabel(notes, AppType::body, AppWeight::regular,
                                                  AppPalette::ink, "notesText"));
            }
        }
        auto *info = new DriverHomeSurfaceCard(body);
        info->setObjectName(QStringLiteral("shiftInfoCard"));
        m_column->addSpacing(AppSpacing::md);
        m_column->addWidget(info);

        if (DepotCoShiftPolicy::showsCoShifts(s)) {
            auto *coBody = new QWidget;
            auto *co = OfficeLayouts::column(coBody, 6);
            co->addWidget(DriverHomeVisual::sectionTitle(QStringLiteral("Also on this shift"),
                                                         "sectionTitle"));
            co->addWidget(driverPageLabel(
                QStringLiteral("Other drivers booked at Marrowcombe International Port "
                               "overlapping your times."),
                AppType::label, AppWeight::regular, AppPalette::slate));
            if (m_data->coShifts.isEmpty())
                co->addWidget(driverPageLabel(
                    QStringLiteral("No one else booked overlapping this shift."), AppType::body,
                    AppWeight::regular, AppPalette::ink, "noCoShiftsText"));
            for (const DepotCoShift &other : m_data->coShifts) {
                auto *line = new QHBoxLayout;
                QLabel *tile
                    = MaterialIcons::label(QStringLiteral("person"), 18, AppPalette::brandBlue);
                tile->setFixedSize(30, 30);
                tile->setAlignment(Qt::AlignCenter);
                // The radius of 15 is half of the 30 pixel side, which turns the square into a
                // circle, unlike the rounded squares of the info rows.
                tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 15px;")
                                        .arg(AppPalette::css(AppPalette::paleBlue)));
                line->addWidget(tile);
                // The other driver's times go through the same company clock as this shift's own,
                // so the two can be compared directly.
                line->addWidget(driverPageLabel(other.displayName + QStringLiteral(" · ")
                                                    + clock->formatTime(other.scheduledStart)
                                                    + QStringLiteral("–")
                                                    + clock->formatTime(other.scheduledEnd),
                                                AppType::body, AppWeight::medium, AppPalette::ink,
                                                "coShiftText"),
                                1);
                co->addLayout(line);
            }
            auto *coCard = new DriverHomeSurfaceCard(coBody);
            coCard->setObjectName(QStringLiteral("coShiftsCard"));
            m_column->addSpacing(AppSpacing::md);
            m_column->addWidget(coCard);
        }
    }
    // The stretch takes up the spare height and keeps the cards at the top. It is added on every
    // pass because the loop at the start of render() removes it with everything else.
    m_column->addStretch(1);
}
