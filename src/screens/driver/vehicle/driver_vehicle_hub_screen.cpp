/*
 * Builds the driver's vehicle tab: a column of cards about one vehicle, picked from the active
 * usage, today's shifts and the submitted checks, followed by links to the vehicle pages. A
 * refresh takes a ticket, load() gathers the records into one DriverVehicleHubData, and render()
 * rebuilds the column from m_state and m_data. A load whose ticket has been overtaken is dropped,
 * so the latest request decides what is shown. The cards are drawn from that one snapshot and do
 * not update themselves; a change in the records appears through another load.
 */
#include "screens/driver/vehicle/driver_vehicle_hub_screen.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScrollArea>
#include <QVBoxLayout>
#include <exception>

#include "app/app_routes.h"
#include "app/session_state.h"
#include "backend/company_scope.h"
#include "checks/check_formatters.h"
#include "checks/check_service.h"
#include "checks/defect_service.h"
#include "checks/pending_operations_store.h"
#include "checks/walkaround_draft.h"
#include "fleet/fleet_usage_service.h"
#include "fleet/shift_vehicle_usage_service.h"
#include "fleet/vehicle_document_service.h"
#include "fleet/vehicle_service.h"
#include "maintenance/maintenance_service.h"
#include "pages/driver/driver_home_presentation.h"
#include "platform/async/detached.h"
#include "platform/async/settled.h"
#include "platform/routing/router.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/router_view.h"
#include "rota/shift_service.h"
#include "screens/driver/vehicle/driver_vehicle_status_screen.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_action_row.h"
#include "widgets/driver_home_greeting_header.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"
#include "widgets/pull_to_refresh.h"
#include "workplace/company_service.h"

namespace {

// A gap of 12 above the card, which spans the width.
QWidget *vehicleHubSection(QWidget *card)
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("driverVehicleSection"));
    auto *layout = new QVBoxLayout(section);
    // The bottom margin is 0, so the space between two sections is just the lower one's top margin
    // and gaps do not add up.
    layout->setContentsMargins(AppSpacing::lg, AppSpacing::md, AppSpacing::lg, 0);
    layout->addWidget(card);
    return section;
}

QWidget *vehicleHubCard(QWidget *body, const char *name)
{
    auto *card = new DriverHomeSurfaceCard(body);
    card->setObjectName(QString::fromLatin1(name));
    return card;
}

// A tappable row in a surface card with tighter margins than vehicleHubCard uses. onTap may be an
// empty function: the active defects card passes one when there is nothing open to look at.
QWidget *vehicleHubRowCard(const QString &icon, const QColor &color, const QString &title,
                           const QString &detail, std::function<void()> onTap, const char *name)
{
    auto *row = new DriverActionRow(icon, title, detail, DriverActionRow::Look{color, true},
                                    std::move(onTap));
    auto *card = new DriverHomeSurfaceCard(row, QMargins(16, 8, 16, 8));
    card->setObjectName(QString::fromLatin1(name));
    return card;
}

// It keeps to its text's width beside the fleet label.
QLabel *vehicleHubPlate(const QString &registration)
{
    QLabel *plate = driverRegistrationPlate(registration);
    plate->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return plate;
}

// Turns the five gauge steps into percentages, so threeQuarter reads "75%". A missing reading
// gives a dash rather than "0%", which would claim an empty tank.
QString vehicleHubFuelText(const std::optional<FuelLevelReading> &level)
{
    if (!level)
        return QStringLiteral("—");
    switch (*level) {
    case FuelLevelReading::empty:
        return QStringLiteral("0%");
    case FuelLevelReading::quarter:
        return QStringLiteral("25%");
    case FuelLevelReading::half:
        return QStringLiteral("50%");
    case FuelLevelReading::threeQuarter:
        return QStringLiteral("75%");
    case FuelLevelReading::full:
        return QStringLiteral("100%");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // that checks switches can point out a newly added level.
    return QStringLiteral("—");
}

// Takes the first shift in the order the list was loaded, or nullopt on a day without shifts. The
// primary button, the check's destination and the outstanding action all use it, so they refer to
// the same shift.
std::optional<QString> vehicleHubFirstShiftId(const DriverVehicleHubData &data)
{
    return data.todaysShifts.isEmpty() ? std::nullopt : std::optional(data.todaysShifts.first().id);
}

// Requires data.vehicle to be set, since it is dereferenced without a test;
// DriverVehicleHealthDetailsRow returns early when there is none.
QWidget *vehicleHubHealthCard(const DriverVehicleHubData &data)
{
    using P = DriverVehiclePresentation;
    const Vehicle &vehicle = *data.vehicle;
    // Two counts with different jobs: the open count feeds the headline and the tone, while the
    // critical count feeds the verdict. A minor defect can therefore change the headline without
    // entering the roadworthiness decision through the count.
    const int open = P::openDefectCountForVehicle(data.openDefects, vehicle.id);
    const int critical = P::criticalOpenDefectCountForVehicle(data.openDefects, vehicle.id);
    // The hero card calls healthIsRoadworthy with the same four inputs. Change them in both places
    // together, or the two cards can contradict each other about one vehicle.
    const bool roadworthy = P::healthIsRoadworthy(
        data.availability, critical, vehicle, P::isMotOverdue(data.clock, data.documents, vehicle));
    const QColor tone = driverDefectToneColour(P::healthTone(open, roadworthy));
    auto *body = new QWidget;
    auto *column = OfficeLayouts::column(body, 8);
    column->addWidget(
        DriverHomeVisual::sectionTitle(QStringLiteral("Vehicle health"), "sectionTitle"));
    auto *headline = new QHBoxLayout;
    headline->addWidget(MaterialIcons::label(QStringLiteral("shield"), 22, tone));
    headline->addWidget(driverPageLabel(P::healthHeadline(open, vehicle), AppType::bodyLarge,
                                        AppWeight::bold, tone, "healthHeadline"),
                        1);
    column->addLayout(headline);
    auto *verdict = new QHBoxLayout;
    verdict->addWidget(MaterialIcons::label(roadworthy ? QStringLiteral("check_circle")
                                                       : QStringLiteral("warning"),
                                            14, AppPalette::slate));
    verdict->addWidget(driverPageLabel(roadworthy ? QStringLiteral("Roadworthy")
                                                  : QStringLiteral("Review required"),
                                       AppType::caption, AppWeight::regular, AppPalette::slate,
                                       "healthVerdict"),
                       1);
    column->addLayout(verdict);
    const std::optional<QString> inspection
        = P::lastInspectionLabel(data.checks, data.clock, vehicle.id);
    const std::optional<QString> mot = P::motRemainingLabel(data.clock, data.documents, vehicle);
    // The rule is drawn only when at least one line follows it, so a vehicle with neither an
    // inspection nor an MOT label does not end in a stray divider.
    if (inspection || mot) {
        column->addWidget(driverCardRule(Qt::Horizontal));
        if (inspection)
            column->addWidget(driverPageLabel(*inspection, AppType::label, AppWeight::regular,
                                              AppPalette::ink, "inspectionLine"));
        if (mot)
            column->addWidget(driverPageLabel(*mot, AppType::label, AppWeight::semiBold,
                                              AppPalette::ink, "motLine"));
    }
    // Takes up the spare height when the neighbouring card is taller, which keeps the text at the
    // top instead of spreading it out.
    column->addStretch(1);
    return vehicleHubCard(body, "vehicleHealthCard");
}

QWidget *vehicleHubDetailRow(const QString &label, const QString &value)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("detailRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, AppSpacing::xs, 0, AppSpacing::xs);
    QLabel *name = driverPageLabel(label, AppType::label, AppWeight::regular, AppPalette::slate);
    QLabel *text
        = driverPageLabel(value, AppType::label, AppWeight::bold, AppPalette::ink, "detailValue");
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Caps the value at two lines of its own font plus 2 pixels of slack: with a line spacing of
    // 17 that is 36 pixels. A very long value cannot stretch the card.
    text->setMaximumHeight(QFontMetrics(text->font()).lineSpacing() * 2 + 2);
    // The label and value share the width 2 to 3, so in 300 pixels they get about 120 and 180.
    // Each row uses the same factors, which lines the values up down the card.
    layout->addWidget(name, 2);
    // No chevron: the rows are facts with nowhere to lead, and a chevron would promise a tap.
    layout->addWidget(text, 3);
    return row;
}

// Requires data.vehicle, like the health card. Registration has a row in each case; the fleet and
// depot rows are left out when there is nothing to put in them, rather than showing a dash.
QWidget *vehicleHubDetailsCard(const DriverVehicleHubData &data)
{
    const Vehicle &vehicle = *data.vehicle;
    auto *body = new QWidget;
    auto *column = OfficeLayouts::column(body, 4);
    auto *title = new QHBoxLayout;
    QLabel *tile
        = MaterialIcons::label(QStringLiteral("directions_bus"), 20, AppPalette::brandBlue);
    tile->setFixedSize(34, 34);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                            .arg(AppPalette::css(AppPalette::paleBlue)));
    title->addWidget(tile);
    title->addWidget(
        DriverHomeVisual::sectionTitle(QStringLiteral("Vehicle details"), "sectionTitle"), 1);
    column->addLayout(title);
    column->addWidget(vehicleHubDetailRow(QStringLiteral("Registration"), vehicle.registration));
    const std::optional<QString> fleet = DriverVehiclePresentation::vehicleFleetLabel(vehicle);
    // An optional that holds an empty string counts as no fleet label too; testing the optional
    // alone would leave a row with a name and no value.
    if (fleet && !fleet->isEmpty())
        column->addWidget(vehicleHubDetailRow(QStringLiteral("Fleet"), *fleet));
    // The depot is derived from today's shifts and not from the vehicle, so a driver without
    // shifts today may see no depot row.
    if (const std::optional<QString> depot
        = DriverVehiclePresentation::depotLabel(data.todaysShifts))
        column->addWidget(vehicleHubDetailRow(QStringLiteral("Depot"), *depot));
    column->addStretch(1);
    return vehicleHubCard(body, "vehicleDetailsCard");
}

QWidget *vehicleHubActivityCard(const DriverVehicleHubData &data)
{
    auto *body = new QWidget;
    auto *column = OfficeLayouts::column(body, 8);
    column->addWidget(
        DriverHomeVisual::sectionTitle(QStringLiteral("Today's vehicle activity"), "sectionTitle"));
    const QList<TimelineItem> items = data.recentActivity();
    for (int i = 0; i < items.size(); ++i) {
        // A rule goes before each row but the first, so three items are parted by two rules and
        // none trails at the end.
        if (i > 0)
            column->addWidget(driverCardRule(Qt::Horizontal));
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(
            MaterialIcons::label(QStringLiteral("check_circle"), 18, AppPalette::brandBlue));
        row->addWidget(driverPageLabel(items.at(i).title, AppType::body, AppWeight::medium,
                                       AppPalette::ink, "vehicleActivityText"),
                       1);
        // Times go through the company clock, so the list does not depend on the time zone the
        // device is set to.
        row->addWidget(driverPageLabel(data.clock.formatTime(items.at(i).occurredAt),
                                       AppType::label, AppWeight::regular, AppPalette::slate));
        column->addLayout(row);
    }
    if (items.isEmpty())
        column->addWidget(driverPageLabel(QStringLiteral("No vehicle activity recorded yet today."),
                                          AppType::body, AppWeight::regular, AppPalette::slate,
                                          "vehicleActivityEmpty"));
    return vehicleHubCard(body, "vehicleActivityCard");
}

} // namespace

// ---- hero ----

std::optional<platform::DateTime>
DriverVehicleAssignedHeroCard::syncTime(const DriverVehicleHubData &data)
{
    // An availability notice takes precedence over the active usage, even if the usage was updated
    // later. Within the notice checkedAt is preferred, and occurredAt stands in when it was never
    // checked. With neither source the result is nullopt and the hero leaves the sync line out.
    if (data.availability)
        return data.availability->checkedAt ? data.availability->checkedAt
                                            : std::optional(data.availability->occurredAt);
    if (data.activeUsage)
        return data.activeUsage->updatedAt;
    return std::nullopt;
}

QList<DriverVehicleAssignedHeroCard::Stat>
DriverVehicleAssignedHeroCard::stats(const DriverVehicleHubData &data)
{
    if (!data.vehicle)
        return {};
    const Vehicle &vehicle = *data.vehicle;
    // The start mileage of the active usage comes before the vehicle's latest mileage. With
    // 120,500 entered at the start and 120,480 on the vehicle, the card shows 120,500; without a
    // usage, or with one that has no start mileage, it shows 120,480.
    const std::optional<double> mileage = data.activeUsage && data.activeUsage->startMileage
        ? data.activeUsage->startMileage
        : vehicle.latestMileage;
    // The formatter's result is optional as well, so a dash appears both when no mileage is known
    // and when the formatter returns no text for it.
    const std::optional<QString> mileageText
        = mileage ? CheckFormatters::historyMileage(*mileage, vehicle.odometerUnit) : std::nullopt;
    const QString check = DriverVehiclePresentation::todayPlimSorraCheckLabel(
        data.checks, data.clock, data.company, vehicle.id);
    const int open
        = DriverVehiclePresentation::openDefectCountForVehicle(data.openDefects, vehicle.id);
    // The order is part of the contract: the constructor pairs these entries with its icons by
    // index. It also finds the defect entry by its "Open defects" label, so a change of wording
    // here has to be made there too.
    return {
        {QStringLiteral("Mileage"), mileageText.value_or(QStringLiteral("—")), false},
        {QStringLiteral("Today's check"), check, check == QLatin1String("Required")},
        {QStringLiteral("Open defects"), QString::number(open), false},
        {QStringLiteral("Fuel level"), vehicleHubFuelText(data.fuelLevel()), false},
    };
}

// Everything is read from data during construction and no reference to it is kept, so new data
// needs a new card, which render() creates. Without a vehicle just the eyebrow, the display name
// and the illustration are built.
DriverVehicleAssignedHeroCard::DriverVehicleAssignedHeroCard(const DriverVehicleHubData &data,
                                                             QWidget *parent)
    : QWidget(parent)
{
    using P = DriverVehiclePresentation;
    setObjectName(QStringLiteral("vehicleHeroCard"));
    auto *body = new QWidget;
    auto *column = OfficeLayouts::column(body, 8);
    auto *top = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(driverEyebrowLabel(QStringLiteral("ASSIGNED VEHICLE")));
    QLabel *name = driverPageLabel(P::vehicleDisplayName(data.vehicle), 22, AppWeight::bold,
                                   AppPalette::ink, "heroTitle");
    // The same two-line cap as in the detail rows, so a long vehicle name cannot push the rest of
    // the hero down without limit.
    name->setMaximumHeight(QFontMetrics(name->font()).lineSpacing() * 2 + 2);
    texts->addWidget(name);
    if (data.vehicle) {
        const Vehicle &vehicle = *data.vehicle;
        auto *plateLine = new QHBoxLayout;
        plateLine->setSpacing(6);
        plateLine->addWidget(vehicleHubPlate(vehicle.registration));
        const std::optional<QString> fleet = P::vehicleFleetLabel(vehicle);
        // The separator dot belongs to the fleet label, so it disappears with it and the plate
        // never ends in a dangling dot.
        if (fleet && !fleet->isEmpty())
            plateLine->addWidget(driverPageLabel(QStringLiteral("· ") + *fleet, AppType::label,
                                                 AppWeight::regular, AppPalette::slate,
                                                 "heroFleet"));
        plateLine->addStretch(1);
        texts->addLayout(plateLine);
        // These values are worked out before the icon and the label because both rest on them: the
        // icon and colour follow roadworthy, and the wording comes from the same critical count
        // and MOT flag.
        const int critical = P::criticalOpenDefectCountForVehicle(data.openDefects, vehicle.id);
        const bool motOverdue = P::isMotOverdue(data.clock, data.documents, vehicle);
        const bool roadworthy
            = P::healthIsRoadworthy(data.availability, critical, vehicle, motOverdue);
        const QColor tone = roadworthy ? AppPalette::green : AppPalette::amber;
        auto *ready = new QHBoxLayout;
        ready->addWidget(MaterialIcons::label(
            roadworthy ? QStringLiteral("check_circle") : QStringLiteral("warning"), 16, tone));
        ready->addWidget(driverPageLabel(P::readyForServiceLabel(data.availability, critical,
                                                                 vehicle, motOverdue),
                                         AppType::label, AppWeight::semiBold, tone,
                                         "heroReadiness"),
                         1);
        texts->addLayout(ready);
        if (const std::optional<platform::DateTime> synced = syncTime(data)) {
            auto *sync = new QHBoxLayout;
            sync->addWidget(MaterialIcons::label(QStringLiteral("sync"), 14, AppPalette::slate));
            sync->addWidget(driverPageLabel(P::formatSyncedAgo(data.clock, *synced),
                                            AppType::caption, AppWeight::regular, AppPalette::slate,
                                            "heroSynced"),
                            1);
            texts->addLayout(sync);
        }
    }
    top->addLayout(texts, 1);
    QLabel *illustration
        = MaterialIcons::label(QStringLiteral("directions_bus"), 40, AppPalette::brandBlue);
    illustration->setFixedSize(72, 72);
    illustration->setAlignment(Qt::AlignCenter);
    illustration->setStyleSheet(QStringLiteral("background: %1; border-radius: 18px;")
                                    .arg(AppPalette::css(AppPalette::paleBlue)));
    top->addWidget(illustration, 0, Qt::AlignTop);
    column->addLayout(top);
    if (data.vehicle) {
        column->addWidget(driverCardRule(Qt::Horizontal));
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        const int open = P::openDefectCountForVehicle(data.openDefects, data.vehicle->id);
        const QList<Stat> all = stats(data);
        // One icon for each entry of stats(), in the same order. The loop reads icons.at(i), so a
        // fifth stat without a fifth icon would index past the end of this list.
        const QStringList icons{QStringLiteral("speed"), QStringLiteral("fact_check"),
                                QStringLiteral("build"), QStringLiteral("local_gas_station")};
        for (int i = 0; i < all.size(); ++i) {
            if (i > 0)
                row->addWidget(driverCardRule(Qt::Vertical));
            const Stat &stat = all.at(i);
            // The defect cell is tested first because its emphasised flag is always false: it is
            // green at 0 and amber from 1 up. Among the others only a check that is "Required" is
            // emphasised, which makes it amber and extra bold; the rest stay in ink.
            QColor color = AppPalette::ink;
            if (stat.label == QLatin1String("Open defects"))
                color = open == 0 ? AppPalette::green : AppPalette::amber;
            else if (stat.emphasised)
                color = AppPalette::amber;
            auto *cell = new QVBoxLayout;
            cell->setSpacing(AppSpacing::xxs);
            QLabel *icon = MaterialIcons::label(icons.at(i), 18, AppPalette::brandBlue);
            icon->setAlignment(Qt::AlignCenter);
            cell->addWidget(icon);
            QLabel *label = driverPageLabel(stat.label, 11, AppWeight::regular, AppPalette::slate);
            label->setAlignment(Qt::AlignCenter);
            cell->addWidget(label);
            QLabel *value = driverPageLabel(
                stat.value, 14, stat.emphasised ? AppWeight::extraBold : AppWeight::bold, color,
                "heroStatValue");
            value->setAlignment(Qt::AlignCenter);
            value->setAccessibleName(stat.label);
            cell->addWidget(value);
            // The equal stretch gives the four cells the same width whatever their text, so the
            // dividers do not shift as values change.
            row->addLayout(cell, 1);
        }
        column->addLayout(row);
    }
    auto *outer = OfficeLayouts::column(this);
    outer->addWidget(new DriverHomeSurfaceCard(body));
}

DriverVehicleAssignedHeroCard::~DriverVehicleAssignedHeroCard() = default;

// Fades the card from transparent to opaque. render() calls it on a freshly built card when the
// vehicle differs from the one shown before. A second call while the fade is running does nothing.
void DriverVehicleAssignedHeroCard::fadeIn()
{
    if (m_fade)
        return;
    // The opacity is 0 before the effect is attached, so the card is not painted opaque for a
    // moment before the animation starts. setGraphicsEffect makes the widget the effect's owner,
    // and setting nullptr later deletes it.
    auto *opacity = new QGraphicsOpacityEffect(this);
    opacity->setOpacity(0);
    setGraphicsEffect(opacity);
    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(static_cast<int>(fadeDuration.count()));
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    // The lambda holds the effect as a raw pointer. That holds up because the effect is removed on
    // finished, which the animation emits after its last value.
    connect(m_fade, &QVariantAnimation::valueChanged, this,
            [opacity](const QVariant &value) { opacity->setOpacity(value.toReal()); });
    // The effect goes once the card is opaque: it would otherwise paint through an offscreen
    // buffer for as long as the card lives.
    connect(m_fade, &QVariantAnimation::finished, this, [this] { setGraphicsEffect(nullptr); });
    m_fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// ---- health and details ----

DriverVehicleHealthDetailsRow::DriverVehicleHealthDetailsRow(const DriverVehicleHubData &data,
                                                             QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("healthDetailsRow"));
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(AppSpacing::md);
    // Side by side the cards' minimums add up: the row must still be able to go narrower than
    // that, so that it can stack them.
    m_layout->setSizeConstraint(QLayout::SetNoConstraint);
    setMinimumWidth(0);
    // m_layout is created before this return on purpose of order: resizeEvent() calls place() on
    // an empty row too, and place() dereferences it.
    if (!data.vehicle)
        return;
    // Equal stretch factors split the width in half when the cards stand side by side, whatever
    // their contents.
    m_layout->addWidget(vehicleHubHealthCard(data), 1);
    m_layout->addWidget(vehicleHubDetailsCard(data), 1);
    // The width is still provisional here, as no parent has laid the row out. This gives a
    // starting direction, and the first resize event decides again with the real width.
    place();
}

DriverVehicleHealthDetailsRow::~DriverVehicleHealthDetailsRow() = default;

void DriverVehicleHealthDetailsRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

// Chooses the direction from the row's own width, not the window's. The threshold itself counts as
// wide enough: at exactly sideBySideFromWidth the cards stand side by side, one pixel less stacks
// them. Setting an unchanged direction has no effect in QBoxLayout, so calling this on each resize
// is cheap.
void DriverVehicleHealthDetailsRow::place()
{
    m_sideBySide = width() >= sideBySideFromWidth;
    m_layout->setDirection(m_sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// ---- the tab ----

DriverVehicleHubScreen::DriverVehicleHubScreen(platform::Router &router, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
{
    setObjectName(QStringLiteral("driverVehicleHubScreen"));
    // The greeting stands where a title bar would.
    const DriverTabColumn tab
        = driverTabColumn(this, QStringLiteral("Vehicle"), QStringLiteral("vehicleScrollArea"),
                          [this] { refresh(); });
    // Must be set before refresh() below, because render() empties and refills this column
    // straight away.
    m_column = tab.column;
    // The loading card that replaces the tab is the pull's only indicator.
    connect(new PullToRefreshGesture(tab.scroll), &PullToRefreshGesture::pulled, this,
            &DriverVehicleHubScreen::refresh);
    platform::ui::onShownAgain(this, [this] { refreshShownAgain(); });
    refresh();
}

DriverVehicleHubScreen::~DriverVehicleHubScreen() = default;

// Decides what coming back to the tab does. A load under way is left to finish, a failed tab
// starts over with the loading card, and a loaded tab reloads quietly so that the driver keeps
// seeing the old cards meanwhile.
void DriverVehicleHubScreen::refreshShownAgain()
{
    if (m_state == LoadState::loading)
        return;
    if (m_state == LoadState::failed) {
        refresh();
        return;
    }
    // m_state stays loaded during a quiet load, so showing the tab again can start another one.
    // The newer ticket then makes the older load drop its result.
    platform::runDetached(_runLoad(m_loads.next(), true), QStringLiteral("driver vehicle tab"));
}

// The visible reload, used by the constructor, the pull, the header and Retry. It may be called
// while a load is running: the new ticket outdates the earlier one, whose result is then ignored.
void DriverVehicleHubScreen::refresh()
{
    m_state = LoadState::loading;
    const platform::Generation::Ticket ticket = m_loads.next();
    render();
    platform::runDetached(_runLoad(ticket), QStringLiteral("driver vehicle tab"));
}

// Runs one load and applies its outcome if it still matters. An overtaken load ends without
// emitting loadSettled; the load that replaced it reports instead. With quietly set, a failure
// leaves the data and state as they were.
QCoro::Task<> DriverVehicleHubScreen::_runLoad(platform::Generation::Ticket ticket, bool quietly)
{
    // The screen can be destroyed while load() is suspended. The guarded pointer becomes null
    // then, so it has to be tested after the co_await before any member is touched.
    QPointer<DriverVehicleHubScreen> self(this);
    std::optional<DriverVehicleHubData> loaded;
    try {
        loaded = co_await load();
    } catch (const std::exception &) {
        // A failure is carried on as an empty optional, so the checks below treat success and
        // failure along one path.
        loaded.reset();
    }
    if (!self || !ticket.isCurrent())
        co_return;
    // Old cards are worth more than an error card for a reload the driver did not ask for. The
    // signal is still sent, so whoever waits for the load is not left hanging.
    if (quietly && !loaded) {
        emit loadSettled();
        co_return;
    }
    // After a visible failure this also clears the earlier data, so _pushPlimSorra() finds nothing
    // to work with and returns.
    m_data = loaded;
    m_state = loaded ? LoadState::loaded : LoadState::failed;
    render();
    emit loadSettled();
}

// Reads everything the tab shows into one snapshot. The company, today's shifts, the fleet, the
// active usage and the notices are required, and a failure in one throws; checks, defects and the
// vehicle's own lists may fail and stay empty. It uses no member of the screen, so it can run on
// after the screen is gone.
QCoro::Task<DriverVehicleHubData> DriverVehicleHubScreen::load()
{
    DriverVehicleHubData data;
    // What needs no company is asked for with it; the day's shifts follow the company, and the
    // chosen vehicle's records follow both. Each read started is awaited whatever the others
    // did, and the facades live in this frame.
    CompanyService companies;
    VehicleService vehicles;
    ShiftVehicleUsageService usages;
    CheckService checks;
    DefectService defectService;
    const QString driverId = CompanyScope().currentDriverId();
    // A QCoro task starts running when it is created, so the six reads from here on overlap
    // instead of queueing. settle() turns a failure into a result, which lets the awaits below go
    // through to the last one.
    QCoro::Task<platform::Settled<Company>> companyRead
        = platform::settle(companies.getCurrentCompany());
    QCoro::Task<platform::Settled<QList<Vehicle>>> fleetRead
        = platform::settle(vehicles.getVehicles());
    QCoro::Task<platform::Settled<std::optional<ShiftVehicleUsage>>> usageRead
        = platform::settle(usages.getActiveUsageForDriver(driverId));
    QCoro::Task<platform::Settled<QList<DriverVehicleAvailability>>> noticesRead
        = platform::settle(DriverVehicleAvailabilityBanner::readNotices());
    QCoro::Task<platform::Settled<QList<WalkaroundCheck>>> checksRead
        = platform::settle(checks.getSubmittedChecks());
    QCoro::Task<platform::Settled<QList<Defect>>> defectsRead
        = platform::settle(defectService.getDefects());
    // Awaited first because the shift service is built from the company; the other reads carry on
    // in the meantime.
    platform::Settled<Company> company = co_await std::move(companyRead);
    // Declared outside the if so that the service outlives the block: its read is still running
    // when the block ends and is awaited further down.
    std::optional<ShiftService> shifts;
    std::optional<QCoro::Task<platform::Settled<QList<Shift>>>> shiftsRead;
    if (company.value) {
        data.company = *company.value;
        shifts.emplace(ShiftService::forDriver(data.company));
        data.clock = shifts->clock();
        shiftsRead.emplace(platform::settle(shifts->getTodayShiftsForCurrentDriver()));
    }
    platform::Settled<QList<Shift>> todays;
    if (shiftsRead)
        todays = co_await std::move(*shiftsRead);
    platform::Settled<QList<Vehicle>> fleet = co_await std::move(fleetRead);
    platform::Settled<std::optional<ShiftVehicleUsage>> usage = co_await std::move(usageRead);
    platform::Settled<QList<DriverVehicleAvailability>> noticesSettled
        = co_await std::move(noticesRead);
    platform::Settled<QList<WalkaroundCheck>> checksSettled = co_await std::move(checksRead);
    platform::Settled<QList<Defect>> defectsSettled = co_await std::move(defectsRead);
    // Raised only now that each started read has been awaited. Throwing earlier would destroy the
    // services in this frame while reads were still using them. The company comes first because
    // without it no shifts were asked for, so its failure is the one to report. Checks and defects
    // are left out of the list as they are optional.
    platform::raiseFirstFailure(company, todays, fleet, usage, noticesSettled);
    data.todaysShifts = todays.take();
    // Indexed by id for the selection below. Inserting an id again replaces the earlier entry, so
    // for a duplicate the last one in the list counts.
    QHash<QString, Vehicle> vehiclesById;
    for (const Vehicle &vehicle : fleet.take())
        vehiclesById.insert(vehicle.id, vehicle);
    data.activeUsage = usage.take();
    const QList<DriverVehicleAvailability> notices = noticesSettled.take();
    // The checks and defects are optional: without them the lists are empty.
    if (checksSettled.value)
        data.checks = std::move(*checksSettled.value);
    QList<Defect> defects;
    if (defectsSettled.value)
        defects = std::move(*defectsSettled.value);
    // One notice is kept per vehicle. insert() overwrites, so when the list has several for the
    // same vehicle the last one wins, and the order in which readNotices() returns them matters.
    QHash<QString, DriverVehicleAvailability> noticesByVehicleId;
    for (const DriverVehicleAvailability &notice : notices)
        noticesByVehicleId.insert(notice.vehicleId, notice);
    // Filled after data.checks and data.clock have been set, since the selection takes both into
    // account. If the checks could not be read, the vehicle is chosen with an empty list of them.
    DriverVehiclePresentation::SelectionOptions options;
    options.checks = data.checks;
    options.clock = data.clock;
    options.driverId = driverId;
    // May find no vehicle. That is a valid result and not a failure: the tab then shows the
    // header, the primary button and the general cards.
    data.vehicle = DriverVehiclePresentation::resolveSelectedVehicle(
        data.activeUsage, data.todaysShifts, vehiclesById, options);
    data.availability = DriverVehiclePresentation::availabilityForVehicle(
        data.vehicle ? std::optional(data.vehicle->id) : std::nullopt, noticesByVehicleId);
    if (data.vehicle) {
        // The vehicle's three optional lists are read together; a failed one stays empty.
        const QString vehicleId = data.vehicle->id;
        // The services are declared before the tasks that use them, and the three tasks are
        // awaited before the block ends, so no read outlives its service.
        VehicleDocumentService documents;
        FleetUsageService fleetUsage;
        auto usagesRead = platform::settle(usages.getUsagesForVehicle(vehicleId));
        auto documentsRead = platform::settle(documents.listDriverVisibleDocuments(vehicleId));
        auto eventsRead = platform::settle(fleetUsage.listEvents(vehicleId, true));
        // The awaits begin only after the third read has started; awaiting each one at its
        // creation would run them one after another.
        auto vehicleUsages = co_await std::move(usagesRead);
        auto vehicleDocuments = co_await std::move(documentsRead);
        auto fleetEvents = co_await std::move(eventsRead);
        if (vehicleUsages.value)
            data.vehicleUsages = std::move(*vehicleUsages.value);
        if (vehicleDocuments.value)
            data.documents = std::move(*vehicleDocuments.value);
        if (fleetEvents.value)
            data.fleetEvents = std::move(*fleetEvents.value);
    }
    // Keeps the open defects of the whole list, not just those of the chosen vehicle; the cards
    // count per vehicle through openDefectCountForVehicle. It runs without a vehicle as well.
    for (const Defect &defect : defects) {
        if (DriverVehiclePresentation::isOpenDefect(defect))
            data.openDefects.append(defect);
    }
    co_return data;
}

// Opens the vehicle check from the primary button, at the destination that the saved draft, the
// usage and the first shift lead to. Does nothing before data has loaded or while an earlier tap
// is still being handled.
QCoro::Task<> DriverVehicleHubScreen::_pushPlimSorra()
{
    QPointer<DriverVehicleHubScreen> self(this);
    if (!m_data || m_openingPlimSorra)
        co_return;
    // Raised from the tap until the check's page has left the stack: a second tap on the way
    // would open the check twice.
    setOpeningPlimSorra(true);
    // Lowers the flag on each way out: a normal end, an early return or an exception from the
    // store or the router. Without it the button could stay busy for good. The screen may be gone
    // by then, hence the test of self.
    const auto lower = qScopeGuard([self] {
        if (self)
            self->setOpeningPlimSorra(false);
    });
    // A copy, because a reload can replace m_data while this coroutine is suspended.
    const DriverVehicleHubData data = *m_data;
    const std::optional<QString> firstShiftId = vehicleHubFirstShiftId(data);
    // An empty id stands for a day without shifts, as usageForShift takes a plain string.
    const std::optional<ShiftVehicleUsage> usage
        = DriverHomePresentation::usageForShift(data.activeUsage, firstShiftId.value_or(QString()));
    PendingOperationsStore store;
    const std::optional<Json> draft = co_await store.loadWalkaroundDraft();
    if (!self)
        co_return;
    const QString route = WalkaroundResume::destinationForUsage(draft, usage, firstShiftId);
    // Awaiting the result keeps this frame, and with it the guard above, alive until the check's
    // page is left. A plain push would end the busy state at once.
    co_await m_router.pushForResult(route);
}

// The flag is kept apart from the button because render() may replace the button while the check
// is open; it then copies the flag to the new one. While the tab is loading or has failed there is
// no button, and just the flag changes.
void DriverVehicleHubScreen::setOpeningPlimSorra(bool opening)
{
    m_openingPlimSorra = opening;
    if (m_primaryButton)
        m_primaryButton->setBusy(opening);
}

// Empties the column and builds it anew for the current state: the loading card, the error with
// Retry, or the full tab. Nothing is carried over between two calls except m_heroVehicleId and the
// busy flag.
void DriverVehicleHubScreen::render()
{
    // Cleared before the old button is removed. The loading and error branches return without
    // creating another, and a pointer left over would have setOpeningPlimSorra() call a retired
    // widget.
    m_primaryButton = nullptr;
    // takeAt() hands over the layout item, and deleting that does not delete its widget, so the
    // widget is dealt with separately. render() can run inside the clicked signal of a widget it
    // removes, as with Retry, where a plain delete would destroy the sender in the middle of its
    // own signal.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        platform::ui::retireWidget(item->widget());
        delete item;
    }
    if (m_state == LoadState::loading) {
        auto *loading = new AsyncStateCard(QString(), QStringLiteral("Loading vehicle…"), true);
        loading->setObjectName(QStringLiteral("vehicleLoadingCard"));
        m_column->addWidget(vehicleHubSection(loading));
        m_column->addStretch(1);
        return;
    }
    // The test of m_data also protects the dereference below, should the state say loaded while
    // there is no data.
    if (m_state == LoadState::failed || !m_data) {
        auto *box = new QWidget;
        auto *layout = OfficeLayouts::column(box);
        auto *error = new AsyncStateCard(QStringLiteral("error_outline"),
                                         QStringLiteral("Unable to load vehicle information."));
        error->setObjectName(QStringLiteral("vehicleErrorCard"));
        layout->addWidget(error);
        auto *retry = new QPushButton(QStringLiteral("Retry"));
        retry->setObjectName(QStringLiteral("retryButton"));
        retry->setIcon(MaterialIcons::icon(QStringLiteral("refresh"), 18, AppPalette::white));
        connect(retry, &QPushButton::clicked, this, &DriverVehicleHubScreen::refresh);
        layout->addWidget(retry, 0, Qt::AlignHCenter);
        m_column->addWidget(vehicleHubSection(box));
        m_column->addStretch(1);
        return;
    }
    // Refers into m_data, which the next load replaces. It is fine for building the cards, but a
    // callback that runs on a later tap has to capture copies.
    const DriverVehicleHubData &data = *m_data;
    const auto push = [this](const QString &route) { m_router.push(route); };
    auto *header = new DriverHomeGreetingHeader([this] { refresh(); });
    // Without a signed-in user, or with a display name of nothing but spaces, the greeting falls
    // back to "Driver". The time of day is taken from the company clock.
    const std::optional<AppUser> user = SessionState::instance().currentUser();
    header->setValues(DriverHomePresentation::greetingFor(data.clock.nowLocal()),
                      user && !user->displayName.trimmed().isEmpty() ? user->displayName
                                                                     : QStringLiteral("Driver"),
                      false);
    m_column->addWidget(header);
    if (data.vehicle) {
        auto *hero = new DriverVehicleAssignedHeroCard(data);
        // Fades just when the vehicle has changed since the last hero: the first one appears at
        // once, a reload of the same vehicle stays still, and going from vehicle A to B fades B
        // in. The id survives the loading card in between, so a visible reload is compared
        // correctly too.
        if (m_heroVehicleId && *m_heroVehicleId != data.vehicle->id)
            hero->fadeIn();
        m_heroVehicleId = data.vehicle->id;
        m_column->addWidget(vehicleHubSection(hero));
    }
    // Built outside the vehicle block, so the driver can start from here even when no vehicle has
    // been resolved.
    const DriverHomePrimaryAction action = DriverVehiclePresentation::primaryPlimSorraAction(
        data.activeUsage, vehicleHubFirstShiftId(data));
    auto *primary = new DriverHomePrimaryActionButton(action, [this] {
        platform::runDetached(_pushPlimSorra(), QStringLiteral("driver vehicle plimsorra"));
    });
    primary->setObjectName(QStringLiteral("vehiclePrimaryButton"));
    // The tab may be rebuilt while a check is being opened, so the new button takes over the busy
    // state.
    primary->setBusy(m_openingPlimSorra);
    m_primaryButton = primary;
    m_column->addWidget(vehicleHubSection(primary));
    if (data.vehicle) {
        const Vehicle &vehicle = *data.vehicle;
        m_column->addWidget(vehicleHubSection(new DriverVehicleHealthDetailsRow(data)));
        // Both conditions are needed: the company asks for a walkaround and today's check is still
        // outstanding. The comparison is with the display text, as in stats(), so if
        // todayPlimSorraCheckLabel changes its wording this card silently stops appearing.
        if (data.company.requireWalkaroundForShift
            && DriverVehiclePresentation::todayPlimSorraCheckLabel(data.checks, data.clock,
                                                                   data.company, vehicle.id)
                == QLatin1String("Required")) {
            // Worked out now and captured by value. The shift and the usage are passed
            // independently, so either may be absent; the usage's id and vehicle id come as a
            // pair.
            const QString route = AppRoutes::selectVehicleFor(
                vehicleHubFirstShiftId(data),
                data.activeUsage ? std::optional(data.activeUsage->id) : std::nullopt,
                data.activeUsage ? std::optional(data.activeUsage->vehicleId) : std::nullopt);
            auto *body = new QWidget;
            auto *column = OfficeLayouts::column(body);
            column->addWidget(DriverHomeVisual::sectionTitle(QStringLiteral("Outstanding actions"),
                                                             "sectionTitle"));
            column->addWidget(new DriverActionRow(
                QStringLiteral("checklist"), QStringLiteral("Plimsorra due"),
                QStringLiteral("Complete a vehicle check. You can do this on any bus during the "
                               "shift."),
                DriverActionRow::Look{AppPalette::amber, true}, [push, route] { push(route); }));
            m_column->addWidget(vehicleHubSection(vehicleHubCard(body, "vehicleOutstandingCard")));
        }
        m_column->addWidget(vehicleHubSection(vehicleHubActivityCard(data)));
        // Copied out of m_data for the callbacks below. Capturing the vehicle by reference would
        // leave them pointing at data that a later load has replaced.
        const QString registration = vehicle.registration;
        const QString vehicleId = vehicle.id;
        m_column->addWidget(vehicleHubSection(vehicleHubRowCard(
            QStringLiteral("report_problem"), AppPalette::amber, QStringLiteral("Report defect"),
            QStringLiteral("Log a fault on ") + registration
                + QStringLiteral(" if something goes wrong while you are using it."),
            [push, registration, vehicleId] {
                // The active defects card opens the same route for the same vehicle; the two
                // differ in the last argument, true here and false there.
                push(AppRoutes::driverReportDefectFor(registration, vehicleId, true));
            },
            "vehicleReportDefectCard")));
        const int open
            = DriverVehiclePresentation::openDefectCountForVehicle(data.openDefects, vehicleId);
        // Stays empty when the count is 0, so the card is then a statement with no page behind it.
        // From one open defect on, a tap leads to the defect page.
        std::function<void()> openDefects;
        if (open > 0)
            openDefects = [push, registration, vehicleId] {
                push(AppRoutes::driverReportDefectFor(registration, vehicleId, false));
            };
        m_column->addWidget(vehicleHubSection(vehicleHubRowCard(
            QStringLiteral("shield"), open == 0 ? AppPalette::green : AppPalette::amber,
            QStringLiteral("Active defects"),
            open == 0 ? QStringLiteral("No active defects. Vehicle is safe to operate.")
                      : QStringLiteral("%1 open defect%2 need attention.")
                            .arg(open)
                            .arg(open == 1 ? QString() : QStringLiteral("s")),
            openDefects, "activeDefectsCard")));
    }
    if (data.company.enableDriverFuelChecks)
        m_column->addWidget(vehicleHubSection(vehicleHubRowCard(
            QStringLiteral("local_gas_station"), AppPalette::brandBlue,
            QStringLiteral("Log fuel check"),
            QStringLiteral("Choose a vehicle and record fuel and AdBlue."),
            [push] { push(AppRoutes::driverPortReadings); }, "vehicleFuelCheckCard")));
    if (data.company.enableTyreTreadDepthChecks)
        m_column->addWidget(vehicleHubSection(vehicleHubRowCard(
            QStringLiteral("tire_repair"), AppPalette::brandBlue, QStringLiteral("Log tread depth"),
            QStringLiteral("Record the lowest tread depth from each tyre."),
            [push] { push(AppRoutes::driverPortTread); }, "vehicleTreadCheckCard")));
    // Outside the vehicle block and the company switches, so the accident procedure can be reached
    // whenever the tab has loaded.
    m_column->addWidget(vehicleHubSection(vehicleHubRowCard(
        QStringLiteral("emergency"), AppPalette::red, QStringLiteral("Emergency information"),
        QStringLiteral("Accident procedure. Report an incident from the app."),
        [push] { push(AppRoutes::driverIncidentReport); }, "emergencyCard")));
    // The vehicle pages that no card above leads to, each named by its own title.
    m_column->addWidget(vehicleHubSection(vehicleHubRowCard(
        QStringLiteral("campaign"), AppPalette::brandBlue, QStringLiteral("Vehicle status"),
        QStringLiteral("Availability messages from the office about vehicles."),
        [push] { push(AppRoutes::driverVehicleStatus); }, "vehicleStatusCard")));
    m_column->addWidget(vehicleHubSection(vehicleHubRowCard(
        QStringLiteral("receipt_long"), AppPalette::brandBlue, QStringLiteral("Fleet usage"),
        QStringLiteral("Record fuel, AdBlue, charging and other vehicle costs."),
        [push] { push(AppRoutes::driverFleetUsage); }, "fleetUsageCard")));
    m_column->addWidget(vehicleHubSection(vehicleHubRowCard(
        QStringLiteral("fact_check"), AppPalette::brandBlue, QStringLiteral("Plimsorra history"),
        QStringLiteral("Recent plimsorras of the company's vehicles."),
        [push] { push(AppRoutes::driverHistory); }, "checkHistoryCard")));
    // Holds the cards at the top when they do not fill the height. It is an item of the column
    // like the sections, so the next render() takes it out with them.
    m_column->addStretch(1);
}
