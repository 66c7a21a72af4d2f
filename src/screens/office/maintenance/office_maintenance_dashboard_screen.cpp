/*
 * Loads the fleet's schedules, vehicles, providers and completion history, then draws them as
 * summary tiles, links, filters and a list that is a table or cards. A load fills one immutable
 * snapshot, and render() tears down the content and rebuilds it from that snapshot plus the filter
 * members. Handlers write a filter member and call render(), so controls hold no state of their
 * own; archived items are the exception, because the choice changes what is fetched. Row numbers
 * used by the table and cards index the filtered copy made by the latest rebuildList(). Coroutines
 * that outlast a wait check a shared alive flag before they touch the screen again.
 */
#include "screens/office/maintenance/office_maintenance_dashboard_screen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "app/ui/app_theme.h"
#include "backend/user_facing_error.h"
#include "fleet/vehicle_service.h"
#include "maintenance/maintenance_service.h"
#include "platform/async/detached.h"
#include "platform/async/settled.h"
#include "platform/time/clock.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/retire_widget.h"
#include "screens/office/maintenance/maintenance_item_detail_sheet.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/flow_layout.h"
#include "widgets/maintenance_status_badge.h"
#include "widgets/office_hub_links.h"
#include "widgets/office_layouts.h"
#include "widgets/office_list_page.h"
#include "widgets/office_page_arrangements.h"
#include "widgets/office_page_header.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace {

using Category = MaintenanceHubCategoryFilter;
using Status = VehicleMaintenanceStatus;

// Linear search by id. The pointer leads into the caller's list, so it holds only while that list
// lives unchanged; an id that is not in the list gives null, and the text helpers below turn that
// into a fallback.
const Vehicle *maintenanceHubVehicle(const QString &id, const QList<Vehicle> &vehicles)
{
    for (const Vehicle &vehicle : vehicles) {
        if (vehicle.id == id)
            return &vehicle;
    }
    return nullptr;
}

// The hub's table shares its width 3, 3, 2, 2, 2, 2, 2 among its columns, whatever the window.
class MaintenanceHubTableView final : public QTableView
{
public:
    // One weight per column, in column order. The last index used in resizeEvent comes from this
    // array, so its length has to match the model's column count.
    static inline const int weights[] = {3, 3, 2, 2, 2, 2, 2};

    // Fixed mode stops the user dragging the sections, which would otherwise break the shares
    // until the next resize.
    MaintenanceHubTableView() { horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // The base class runs first so that the viewport has its new size before its width is
        // read.
        QTableView::resizeEvent(event);
        int total = 0;
        for (const int weight : weights)
            total += weight;
        // Integer division rounds shares down, so the last column takes what is left instead of
        // its own share. At a width of 1000 and a total weight of 16, the first two columns get
        // 187, the next four 125, and the last 1000 - 874 = 126. No gap remains at the right edge.
        const int width = viewport()->width();
        int used = 0;
        const int last = int(std::size(weights)) - 1;
        for (int column = 0; column <= last; ++column) {
            const int share = column == last ? width - used : width * weights[column] / total;
            horizontalHeader()->resizeSection(column, std::max(0, share));
            used += share;
        }
    }
};

// The order here is the order of the chips in the filter bar. The labels are display text, while
// the chips' object names come from maintenanceCategoryName().
const QList<QPair<Category, const char *>> kCategoryChips = {
    {Category::all, "All"},
    {Category::pmi, "PMI"},
    {Category::mot, "MOT"},
    {Category::service, "Service"},
    {Category::inspection, "Inspection"},
    {Category::other, "Other"},
};

// Gives the stable suffix of a chip's object name, so rewording a chip's label does not rename the
// widget. The return after the switch covers a value outside the enumerators.
const char *maintenanceCategoryName(Category category)
{
    switch (category) {
    case Category::all:
        return "all";
    case Category::pmi:
        return "pmi";
    case Category::mot:
        return "mot";
    case Category::service:
        return "service";
    case Category::inspection:
        return "inspection";
    case Category::other:
        return "other";
    }
    return "all";
}

// The sort combo is filled from this list and stores the enum value as item data, so the entries
// can be reordered without changing what a choice means.
const QList<QPair<MaintenanceHubSort, const char *>> kSortLabels = {
    {MaintenanceHubSort::dueSoonest, "Due soonest"},
    {MaintenanceHubSort::mostOverdue, "Most overdue"},
    {MaintenanceHubSort::dueMileage, "Due mileage"},
    {MaintenanceHubSort::vehicleRegistration, "Vehicle registration"},
    {MaintenanceHubSort::maintenanceType, "Maintenance type"},
};

QComboBox *maintenanceFilterCombo(const char *name)
{
    auto *combo = new QComboBox;
    combo->setObjectName(QString::fromLatin1(name));
    // Long provider names or nicknames must not push the row past the card.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Together with the policy above, the width hint comes from eight characters rather than from
    // the longest entry.
    combo->setMinimumContentsLength(8);
    return combo;
}

// Stacks a small caption over a field. The layout reparents both to the returned block, so the
// caller has just that one widget to place and own.
QWidget *maintenanceLabelled(const QString &label, QWidget *field)
{
    auto *block = new QWidget;
    auto *layout = OfficeLayouts::column(block, 2);
    auto *text = new QLabel(label);
    // Plain text keeps a caption holding markup characters from being read as rich text.
    text->setTextFormat(Qt::PlainText);
    text->setStyleSheet(AppTheme::sheet(QStringLiteral("color: {slate};")));
    layout->addWidget(text);
    layout->addWidget(field);
    return block;
}

} // namespace

// ---- texts ----

QString MaintenanceHubTexts::registration(const QString &vehicleId, const QList<Vehicle> &vehicles)
{
    // An unknown vehicle shows its id, so a schedule whose vehicle is not in the list still has
    // something to identify it by.
    const Vehicle *vehicle = maintenanceHubVehicle(vehicleId, vehicles);
    return vehicle != nullptr ? vehicle->registration : vehicleId;
}

// Registration with the nickname in brackets, as in "REG (Nickname)". A missing nickname and an
// empty one are treated alike and leave the registration alone, without empty brackets.
QString MaintenanceHubTexts::label(const QString &vehicleId, const QList<Vehicle> &vehicles)
{
    const Vehicle *vehicle = maintenanceHubVehicle(vehicleId, vehicles);
    const QString nickname = vehicle != nullptr ? vehicle->nickname.value_or(QString()) : QString();
    const QString base = registration(vehicleId, vehicles);
    return nickname.isEmpty() ? base : base + QStringLiteral(" (") + nickname + QLatin1Char(')');
}

// Miles are the fallback: a vehicle that is not in the list reads "mi", as does one whose unit is
// anything but kilometres.
QString MaintenanceHubTexts::odometerLabel(const QString &vehicleId, const QList<Vehicle> &vehicles)
{
    const Vehicle *vehicle = maintenanceHubVehicle(vehicleId, vehicles);
    return vehicle != nullptr && vehicle->odometerUnit == OdometerUnit::km ? QStringLiteral("km")
                                                                           : QStringLiteral("mi");
}

// Serves both the next due and the last completed texts. A date is cut to the ten characters of
// its ISO day, and a mileage of 42000 in miles adds "42000 mi" after a dot. Either part may stand
// alone, and a dash appears when both are absent. Zero is a present mileage and prints as "0 mi".
QString MaintenanceHubTexts::formatDue(const std::optional<platform::DateTime> &date,
                                       const std::optional<qint64> &mileage, const QString &unit)
{
    QStringList parts;
    if (date)
        parts.append(date->toIso8601String().left(10));
    if (mileage)
        parts.append(QString::number(*mileage) + QLatin1Char(' ') + unit);
    return parts.isEmpty() ? QStringLiteral("—") : parts.join(QStringLiteral(" · "));
}

// Maps a maintenance item's id to the company name of a provider that completed it. Items without
// a known provider get no entry, which lets callers tell "none" apart from a name.
QHash<QString, QString>
MaintenanceHubTexts::providerNames(const QList<MaintenanceCompletionRecord> &completions,
                                   const QList<PmiCompletionRecord> &pmiCompletions,
                                   const QList<ExternalRepairProvider> &providers)
{
    QHash<QString, QString> names;
    // The first match for an item wins, so list order matters, and service completions are taken
    // before PMI ones. A completion with no provider, or with one missing from the list, does not
    // claim the item; a later completion can still name it.
    const auto take = [&](const QString &itemId, const std::optional<QString> &providerId) {
        if (!providerId || names.contains(itemId))
            return;
        for (const ExternalRepairProvider &provider : providers) {
            if (provider.id == *providerId) {
                names.insert(itemId, provider.companyName);
                return;
            }
        }
    };
    for (const MaintenanceCompletionRecord &completion : completions)
        take(completion.maintenanceItemId, completion.externalProviderId);
    for (const PmiCompletionRecord &completion : pmiCompletions)
        take(completion.maintenanceItemId, completion.externalProviderId);
    return names;
}

// ---- table ----

MaintenanceHubTableModel::MaintenanceHubTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

MaintenanceHubTableModel::~MaintenanceHubTableModel() = default;

// Replaces the rows and formats their texts up front, so data() does no lookups while the view
// paints. The reset calls bracket the whole change because views must not read rows while items
// and texts disagree. Null data leaves the rows counted but without texts, and data() answers
// nothing for them.
void MaintenanceHubTableModel::setRows(QList<VehicleMaintenanceItem> items,
                                       std::shared_ptr<const MaintenanceHubData> data)
{
    beginResetModel();
    m_items = std::move(items);
    m_data = std::move(data);
    m_texts.clear();
    if (m_data) {
        // One pass over the fleet, so a row's texts cost the same on a fleet of any size: each
        // row's texts are read from its own vehicle alone.
        QHash<QString, QList<Vehicle>> byId;
        // Wraps each vehicle in a list of one, since the text helpers take a list to search. Their
        // search then ends at the first entry.
        for (const Vehicle &vehicle : m_data->vehicles)
            byId.insert(vehicle.id, {vehicle});
        m_texts.reserve(m_items.size());
        for (const VehicleMaintenanceItem &item : m_items) {
            // For an unknown vehicle the lookup yields an empty list, so the label falls back to
            // the vehicle's id and the unit to miles. The reference must not be kept past this
            // pass, because the next lookup may insert and move the hash's contents.
            const QList<Vehicle> &vehicle = byId[item.vehicleId];
            const QString unit = MaintenanceHubTexts::odometerLabel(item.vehicleId, vehicle);
            // The order of these texts is the column order. It has to agree with the header
            // titles, the width weights and the column numbers tested in data(), where 3 is the
            // status and 6 the provider.
            m_texts.append({
                MaintenanceHubTexts::label(item.vehicleId, vehicle),
                item.title,
                MaintenanceScheduleTypeX::label(item.scheduleType),
                MaintenanceStatusBadge::labelOf(item.status),
                MaintenanceHubTexts::formatDue(item.nextDueDate, item.nextDueMileage, unit),
                MaintenanceHubTexts::formatDue(item.lastCompletedDate, item.mileageAtLastCompletion,
                                               unit),
                m_data->providerNameByItem.value(item.id, QStringLiteral("—")),
            });
        }
    }
    endResetModel();
}

int MaintenanceHubTableModel::rowCount(const QModelIndex &parent) const
{
    // A table has no children, so a valid parent has zero rows; the same holds for columns below.
    return parent.isValid() ? 0 : int(m_items.size());
}

int MaintenanceHubTableModel::columnCount(const QModelIndex &parent) const
{
    // A new column needs this count, the bounds in headerData() and data(), the titles, the row
    // texts and the view's weights changed together.
    return parent.isValid() ? 0 : 7;
}

QVariant MaintenanceHubTableModel::headerData(int section, Qt::Orientation orientation,
                                              int role) const
{
    static const char *const titles[]
        = {"Vehicle", "Title", "Type", "Status", "Next due", "Last completed", "Provider"};
    // The section is checked before it indexes the titles, and a vertical header gets nothing.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 7)
        return {};
    return QString::fromLatin1(titles[section]);
}

// Answers by role: a row tint from the status, text colours and bold by column, then the prepared
// text. Roles that are not handled return an empty value, which leaves the view's default in
// place.
QVariant MaintenanceHubTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size() || !m_data)
        return {};
    const VehicleMaintenanceItem &item = m_items.at(index.row());
    // The tint depends on the item rather than the column, so it covers the whole row. Its low
    // alpha, 0.06 for overdue and 0.08 for due soon, keeps the text readable over it.
    if (role == Qt::BackgroundRole) {
        if (item.status == Status::overdue)
            return QColor::fromRgbF(0xDC / 255.0, 0x26 / 255.0, 0x26 / 255.0, 0.06);
        if (item.status == Status::dueSoon)
            return QColor::fromRgbF(0xF5 / 255.0, 0x9E / 255.0, 0x0B / 255.0, 0.08);
        return {};
    }
    if (role == Qt::ForegroundRole) {
        if (index.column() == 3)
            return MaintenanceStatusBadge::colorOf(item.status);
        if (index.column() == 2 || index.column() == 6)
            return AppPalette::slate;
        return {};
    }
    if (role == Qt::FontRole && (index.column() == 0 || index.column() == 3)) {
        QFont font;
        font.setBold(true);
        return font;
    }
    // This guard stands before the array access below, where a column outside 0 to 6 would be out
    // of range.
    if (index.column() < 0 || index.column() >= 7)
        return {};
    const QString text = m_texts.at(index.row()).at(std::size_t(index.column()));
    // The status cell holds its badge; the label stays for screen readers and tips.
    if (index.column() == 3)
        return role == Qt::AccessibleTextRole || role == Qt::ToolTipRole ? QVariant(text)
                                                                         : QVariant();
    return role == Qt::DisplayRole ? QVariant(text) : QVariant();
}

// ---- screen ----

OfficeMaintenanceDashboardScreen::OfficeMaintenanceDashboardScreen(QWidget *parent)
    : OfficeMaintenanceDashboardScreen(Options{}, parent)
{ }

// Builds the fixed frame of the page once: the header, the two schedule buttons and an empty
// content column. What goes inside the content is left to render(), which runs again for each load
// and filter change.
OfficeMaintenanceDashboardScreen::OfficeMaintenanceDashboardScreen(Options options, QWidget *parent)
    : QWidget(parent)
    , m_dialogs(options.dialogs)
{
    setObjectName(QStringLiteral("officeMaintenanceDashboard"));
    // Dialogs passed in are held by a bare pointer and must outlive the screen. Without them the
    // screen makes and owns its own, so later code can dereference m_dialogs without a check.
    if (m_dialogs == nullptr) {
        m_ownDialogs = std::make_unique<platform::ui::WidgetDialogs>(this);
        m_dialogs = m_ownDialogs.get();
    }
    // Held by shared pointer because load() and the dialogs keep copies, which lets a call in
    // flight finish after the screen has gone.
    m_services.maintenance = std::make_shared<MaintenanceService>();
    m_services.vehicles = std::make_shared<VehicleService>();

    auto *refresh = new QPushButton;
    refresh->setObjectName(QStringLiteral("maintenanceRefreshButton"));
    refresh->setToolTip(QStringLiteral("Refresh"));
    refresh->setProperty("variant", QStringLiteral("text"));
    refresh->setText(QStringLiteral("refresh"));
    refresh->setFont(AppTheme::iconFont(22));
    connect(refresh, &QPushButton::clicked, this, &OfficeMaintenanceDashboardScreen::refresh);
    auto *settings = new QPushButton(QStringLiteral("Settings"));
    settings->setObjectName(QStringLiteral("maintenanceSettingsButton"));
    settings->setProperty("variant", QStringLiteral("text"));
    settings->setIcon(MaterialIcons::icon(QStringLiteral("settings"), 18, AppPalette::brandBlue));
    connect(settings, &QPushButton::clicked, this,
            [] { OfficeNavigation::push(QStringLiteral("/office/maintenance/settings")); });
    auto *schedule = new QPushButton(QStringLiteral("Schedule maintenance"));
    schedule->setObjectName(QStringLiteral("schedule_maintenance_action"));
    schedule->setIcon(MaterialIcons::icon(QStringLiteral("add"), 18, AppPalette::white));
    connect(schedule, &QPushButton::clicked, this, [this] {
        platform::runDetached(scheduleMaintenance(), QStringLiteral("schedule maintenance"));
    });

    // Kept so that render() can swap this button for the mobile one; both start the same flow, and
    // one of the two is shown at a time.
    m_scheduleAction = schedule;
    // A phone has no room for it among the header's actions: it stands under the header.
    m_scheduleMobile = new QPushButton(MaterialIcons::icon(QStringLiteral("add"), 18, Qt::white),
                                       QStringLiteral("Schedule maintenance"));
    m_scheduleMobile->setObjectName(QStringLiteral("schedule_maintenance_mobile"));
    m_scheduleMobile->hide();
    connect(m_scheduleMobile, &QPushButton::clicked, this, [this] {
        platform::runDetached(scheduleMaintenance(), QStringLiteral("schedule maintenance"));
    });

    OfficePageHeader::Options header;
    header.title = QStringLiteral("Maintenance");
    header.subtitle = QStringLiteral("Fleet PMI, MOT, service and compliance schedules.");
    header.actions = {refresh, settings, schedule};
    auto *headerWidget = new OfficePageHeader(std::move(header));
    auto *headerColumn = new QWidget;
    auto *headerLayout = OfficeLayouts::column(headerColumn, 12);
    headerLayout->addWidget(headerWidget);
    headerLayout->addWidget(m_scheduleMobile);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("maintenanceContent"));
    // Gives the content its vertical layout here, because render() casts that layout to a
    // QVBoxLayout and fills it without creating one.
    OfficeLayouts::column(m_content, 16);

    OfficeScaffold::Options scaffold;
    scaffold.children = {headerColumn, m_content};
    // The maintenance mode chosen on the settings page shows on return.
    scaffold.reload = [this] { this->refresh(); };
    OfficeLayouts::column(this)->addWidget(new OfficeScaffold(std::move(scaffold)));
    // Stays last: reload() renders the loading card before its first wait, so the content and both
    // schedule buttons must already exist.
    platform::runDetached(reload(), QStringLiteral("maintenance load"));
}

OfficeMaintenanceDashboardScreen::~OfficeMaintenanceDashboardScreen()
{
    *m_alive = false;
}

// Starts a load without waiting for it. A load already running is not cancelled; its ticket
// becomes stale and reload() drops its answer.
void OfficeMaintenanceDashboardScreen::refresh()
{
    platform::runDetached(reload(), QStringLiteral("maintenance reload"));
}

// Gathers a complete snapshot without writing to the screen. Members are read only before the
// first wait, and everything after it works on locals, so this coroutine can run to its end even
// when the screen is destroyed meanwhile.
QCoro::Task<MaintenanceHubData> OfficeMaintenanceDashboardScreen::load()
{
    // Local copies keep both services alive for as long as their calls run.
    const std::shared_ptr<MaintenanceService> service = m_services.maintenance;
    const std::shared_ptr<VehicleService> vehicles = m_services.vehicles;
    // Read once at the start, so a toggle made during the load cannot affect it; the toggle starts
    // a load of its own.
    const bool includeArchived = m_filters.includeArchived;
    MaintenanceHubData data;
    // The hub's reads need nothing of each other: all start now, and each is awaited whatever
    // the others did.
    QCoro::Task<platform::Settled<MaintenanceSettings>> settingsRead
        = platform::settle(service->getSettings());
    QCoro::Task<platform::Settled<MaintenanceDashboardSummary>> summaryRead
        = platform::settle(service->getDashboardSummary());
    QCoro::Task<platform::Settled<QList<VehicleMaintenanceItem>>> itemsRead
        = platform::settle(service->listMaintenanceItems(std::nullopt, includeArchived));
    QCoro::Task<platform::Settled<QList<Vehicle>>> vehiclesRead
        = platform::settle(vehicles->getVehicles());
    QCoro::Task<platform::Settled<QList<ExternalRepairProvider>>> providersRead
        = platform::settle(service->listProviders(false, std::nullopt));
    QCoro::Task<platform::Settled<QList<MaintenanceCompletionRecord>>> completionsRead
        = platform::settle(service->listMaintenanceCompletions(200, std::nullopt));
    QCoro::Task<platform::Settled<QList<PmiCompletionRecord>>> pmiCompletionsRead
        = platform::settle(service->listPmiCompletions(200, std::nullopt));
    // Awaiting one after another costs no more than the slowest read, since the reads are already
    // under way. A failed read arrives here as a settled result instead of throwing, so the
    // remaining ones are still awaited.
    platform::Settled<MaintenanceSettings> settings = co_await std::move(settingsRead);
    platform::Settled<MaintenanceDashboardSummary> summary = co_await std::move(summaryRead);
    platform::Settled<QList<VehicleMaintenanceItem>> items = co_await std::move(itemsRead);
    platform::Settled<QList<Vehicle>> fleet = co_await std::move(vehiclesRead);
    platform::Settled<QList<ExternalRepairProvider>> providers = co_await std::move(providersRead);
    platform::Settled<QList<MaintenanceCompletionRecord>> completionsSettled
        = co_await std::move(completionsRead);
    platform::Settled<QList<PmiCompletionRecord>> pmiSettled
        = co_await std::move(pmiCompletionsRead);
    // Throws if one of these five failed, and has to come before the take() calls, which need a
    // value. The two completion reads are left out on purpose of this check, so their failure does
    // not fail the page.
    platform::raiseFirstFailure(settings, summary, items, fleet, providers);
    data.settings = settings.take();
    data.summary = summary.take();
    data.items = items.take();
    data.vehicles = fleet.take();
    data.providers = providers.take();
    // The history only names providers: without it the column reads "—".
    QList<MaintenanceCompletionRecord> completions;
    if (completionsSettled.value)
        completions = std::move(*completionsSettled.value);
    QList<PmiCompletionRecord> pmiCompletions;
    if (pmiSettled.value)
        pmiCompletions = std::move(*pmiSettled.value);
    // Runs after the providers are in place, because completions carry just a provider's id and
    // the name is looked up in that list.
    data.providerNameByItem
        = MaintenanceHubTexts::providerNames(completions, pmiCompletions, data.providers);
    co_return data;
}

// Shows the loading card, awaits load() and shows its data or its error. Overlapping calls are
// allowed: the last one started decides what the page shows, whichever finishes first.
QCoro::Task<> OfficeMaintenanceDashboardScreen::reload()
{
    // A copy of the shared flag, readable after the screen is destroyed. Once load() has returned
    // it must be tested before the ticket, which is a member and would be gone.
    const std::shared_ptr<bool> alive = m_alive;
    // If two loads hold tickets 5 and 6 and number 5 answers last, 5 no longer equals m_loadTicket
    // and its result is dropped. The loading state is then left for number 6 to clear.
    const quint64 ticket = ++m_loadTicket;
    m_loading = true;
    render();
    std::optional<MaintenanceHubData> data;
    std::optional<QString> failure;
    // After this block either data or failure is set. The error is kept as text to show, so
    // nothing is thrown out of the detached task for a failed read.
    try {
        data = co_await load();
    } catch (const std::exception &error) {
        failure = UserFacingError::from(error);
    }
    // Only the newest load is shown.
    if (!*alive || ticket != m_loadTicket)
        co_return;
    m_loading = false;
    // Assigned on success too, which clears the message of an earlier failure. On failure m_data
    // keeps its previous snapshot, but render() tests the failure first and shows the error.
    m_failure = failure;
    if (data)
        m_data = std::make_shared<const MaintenanceHubData>(std::move(*data));
    render();
    // Sent after the page has been drawn, for success and failure alike. A superseded load leaves
    // above without sending it.
    Q_EMIT loadSettled();
}

// Applies the filters and the sort to the loaded items, without a new fetch. The due window and
// the provider test are worked out on a copy, so m_filters keeps just what the user picked.
QList<VehicleMaintenanceItem> OfficeMaintenanceDashboardScreen::visibleItems() const
{
    if (!m_data)
        return {};
    MaintenanceHubFilters filters = m_filters;
    // The window is stored as a number of days and turned into a limit at each call, so it moves
    // on with the clock. It counts from the start of the current UTC day: 7 days chosen on a
    // Monday at 15:40 gives the start of the following Monday.
    if (m_dueWindowDays) {
        const platform::DateTime now = platform::Clock::nowUtc();
        filters.dueBy
            = platform::DateTime::utc(now.year(), now.month(), now.day()).addDays(*m_dueWindowDays);
    }
    // Both callbacks below capture this pointer, so they read one snapshot and keep it alive.
    const std::shared_ptr<const MaintenanceHubData> data = m_data;
    // Matched by the name of the provider of the item's completions, not an id on the item; a
    // provider that is not loaded matches nothing.
    std::optional<QString> providerName;
    for (const ExternalRepairProvider &provider : data->providers) {
        if (m_filters.providerId && provider.id == *m_filters.providerId)
            providerName = provider.companyName;
    }
    // With no provider name found this answers false for an item, including when no provider
    // filter is set, so it has meaning only beside a chosen provider. An item without a named
    // provider does not match either.
    filters.providerMatches = [data, providerName](const VehicleMaintenanceItem &item) {
        const auto named = data->providerNameByItem.constFind(item.id);
        return providerName && named != data->providerNameByItem.cend() && *named == *providerName;
    };
    const QList<VehicleMaintenanceItem> kept
        = MaintenanceHubLogic::filterItems(m_data->items, filters);
    // Sorting gets a lookup from vehicle id to registration, because an item carries just the id.
    return MaintenanceHubLogic::sortItems(kept, m_sort, [data](const QString &vehicleId) {
        return MaintenanceHubTexts::registration(vehicleId, data->vehicles);
    });
}

bool OfficeMaintenanceDashboardScreen::compact() const
{
    return !OfficeShellScope::useDesktopChrome(this);
}

void OfficeMaintenanceDashboardScreen::resizeEvent(QResizeEvent *event)
{
    // The comparison below redraws only when the layout kind changes. An ordinary resize leaves
    // the widgets, and with them an open combo or the focus, as they are.
    QWidget::resizeEvent(event);
    // Built before it was placed, the page learns its frame's chrome once it is laid out there.
    if (m_shownCompact != compact())
        render();
}

// Rebuilds everything under the header. The states are tested in order, loading, failure,
// disabled, then the full page, and each of the first three returns early. The builders called at
// the end rely on that order, since they dereference m_data unchecked.
void OfficeMaintenanceDashboardScreen::render()
{
    const bool phone = compact();
    // Remembers which form was drawn, for resizeEvent() to compare against.
    m_shownCompact = phone;
    m_scheduleAction->setVisible(!phone);
    m_scheduleMobile->setVisible(phone);
    auto *layout = static_cast<QVBoxLayout *>(m_content->layout());
    OfficeLayouts::clear(layout);
    // These pointed into the content just cleared. They stay null in the early-return states, and
    // rebuildList() and the table's click handler test for that.
    m_listHolder = nullptr;
    m_table = nullptr;
    m_model = nullptr;
    if (m_loading) {
        layout->addWidget(new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                             QStringLiteral("Loading maintenance…"), true));
        return;
    }
    // The second test covers having no snapshot without a message, for which the general text is
    // shown.
    if (m_failure || !m_data) {
        layout->addWidget(
            new AsyncStateCard(QStringLiteral("error_outline"),
                               m_failure.value_or(QStringLiteral("Something went wrong."))));
        return;
    }
    // Disabled mode comes from the loaded settings, so it replaces the page only after a
    // successful load. The header stays, and its Settings button leads to the same page as the one
    // in this card.
    if (m_data->settings.mode == MaintenanceMode::disabled) {
        auto *card = new QWidget;
        card->setObjectName(QStringLiteral("maintenanceDisabledState"));
        auto *cardLayout = new QVBoxLayout(card);
        cardLayout->addWidget(
            AppTheme::iconLabel(QStringLiteral("build"), 32, AppPalette::brandBlue));
        auto *title = new QLabel(QStringLiteral("Maintenance mode disabled"));
        title->setProperty("textStyle", QStringLiteral("title"));
        cardLayout->addWidget(title);
        auto *text = new QLabel(QStringLiteral(
            "Enable a maintenance mode in Settings to start tracking schedules and repairs."));
        text->setWordWrap(true);
        cardLayout->addWidget(text);
        auto *open = new QPushButton(QStringLiteral("Open settings"));
        open->setObjectName(QStringLiteral("maintenanceOpenSettings"));
        connect(open, &QPushButton::clicked, this,
                [] { OfficeNavigation::push(QStringLiteral("/office/maintenance/settings")); });
        cardLayout->addWidget(open, 0, Qt::AlignLeft);
        layout->addWidget(new OfficeHubSurfaceCard(card));
        layout->addStretch(1);
        return;
    }
    layout->addWidget(buildSummary());
    // One list feeds both forms, so the phone card and the desktop tiles offer the same
    // destinations.
    const QList<OfficeHubEntry> destinations = {
        {QStringLiteral("PMI admin"), QStringLiteral("Inspections and due dates."),
         QStringLiteral("/office/maintenance/pmi"), QStringLiteral("fact_check")},
        {QStringLiteral("Schedules admin"), QStringLiteral("MOT, service and compliance."),
         QStringLiteral("/office/maintenance/schedules"), QStringLiteral("event_repeat")},
        {QStringLiteral("Providers"), QStringLiteral("Workshops and contractors."),
         QStringLiteral("/office/maintenance/providers"), QStringLiteral("handyman")},
        {QStringLiteral("Repairs"), QStringLiteral("Jobs and workshop progress."),
         QStringLiteral("/office/maintenance/repairs"), QStringLiteral("car_repair")},
    };
    if (phone)
        layout->addWidget(new OfficeHubPremiumLinkCard(destinations));
    else
        layout->addWidget(new OfficeHubPremiumTileGrid(destinations));
    layout->addWidget(buildFilters());
    // The holder has to exist and be in the layout before rebuildList(), which does nothing
    // without one.
    m_listHolder = new QWidget;
    OfficeLayouts::column(m_listHolder);
    layout->addWidget(m_listHolder, 1);
    rebuildList();
}

// Counts come from the loaded items rather than the filtered ones, so picking a filter does not
// change the numbers. The off-road figure is taken from the summary read, as it concerns vehicles
// and not schedules.
QWidget *OfficeMaintenanceDashboardScreen::buildSummary()
{
    const MaintenanceHubSummaryCounts counts
        = MaintenanceHubLogic::summarize(m_data->items, m_data->summary.vehiclesOffRoad);
    QList<QWidget *> cells;
    // The status is the filter a tap sets, and none means the status filter is cleared. The last
    // flag says whether the tap also returns the category to "All". "Scheduled" clears the status
    // but keeps the category, and "Vehicles off road" has no matching filter and does not respond
    // to taps.
    const struct
    {
        const char *label;
        int count;
        const char *color;
        std::optional<Status> status;
        bool tappable;
        bool resetCategory;
    } tiles[] = {
        {"Overdue", counts.overdue, "#DC2626", Status::overdue, true, true},
        {"Due soon", counts.dueSoon, "#F59E0B", Status::dueSoon, true, true},
        {"Scheduled", counts.scheduled, "#1F2937", std::nullopt, true, false},
        {"Current", counts.current, "#16A34A", Status::current, true, true},
        {"Vehicles off road", counts.vehiclesOffRoad, "#DC2626", std::nullopt, false, false},
    };
    for (const auto &tile : tiles) {
        auto *button = new QPushButton;
        button->setObjectName(QStringLiteral("maintenanceSummaryTile"));
        button->setProperty("label", QString::fromLatin1(tile.label));
        button->setStyleSheet(
            AppTheme::sheet(QStringLiteral("QPushButton { background: white; border: 1px solid "
                                           "{rule}; border-radius: 16px; min-height: 88px; }")));
        auto *texts = new QVBoxLayout(button);
        auto *count = new QLabel(QString::number(tile.count));
        count->setObjectName(QStringLiteral("maintenanceSummaryCount"));
        count->setStyleSheet(
            QStringLiteral("color: %1; font-size: 26px; font-weight: 700;").arg(tile.color));
        texts->addWidget(count);
        auto *label = new QLabel(QString::fromLatin1(tile.label));
        label->setWordWrap(true);
        label->setStyleSheet(AppTheme::sheet(QStringLiteral("color: {slate};")));
        texts->addWidget(label);
        if (tile.tappable) {
            // Copied out because the click comes long after this function and its local array of
            // tiles have gone.
            const std::optional<Status> status = tile.status;
            const bool reset = tile.resetCategory;
            connect(button, &QPushButton::clicked, this,
                    [this, status, reset] { setStatusFilter(status, reset); });
        } else {
            // Left enabled so that it is not drawn greyed out beside the others; taking away the
            // focus keeps keyboard users from landing on a tile that does nothing.
            button->setEnabled(true);
            button->setFocusPolicy(Qt::NoFocus);
        }
        cells.append(button);
    }
    OfficeTileGrid::Options grid;
    // Five in a row; a phone's rows of two.
    const bool phone = compact();
    // The width passed in is ignored: the choice follows the page's form, and render() makes a new
    // grid when that form changes.
    grid.columns = [phone](int) { return phone ? 2 : 5; };
    auto *strip = new OfficeTileGrid(cells, std::move(grid));
    strip->setObjectName(QStringLiteral("maintenanceSummaryStrip"));
    return strip;
}

// With MOT chosen, tapping "Overdue" moves the category to "All", because the tile counted overdue
// items across categories. The vehicle, provider and due filters stay as they are. A redraw is
// enough, since the items are already loaded.
void OfficeMaintenanceDashboardScreen::setStatusFilter(
    std::optional<VehicleMaintenanceStatus> status, bool resetCategory)
{
    m_filters.status = status;
    if (resetCategory)
        m_filters.category = Category::all;
    render();
}

// Creates the filter controls anew at each render and sets them from the filter members. A handler
// follows one pattern: turn the entry's data back into an optional, store it, redraw.
QWidget *OfficeMaintenanceDashboardScreen::buildFilters()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("maintenanceFilterBar"));
    auto *lines = new QVBoxLayout(bar);
    lines->setSpacing(AppSpacing::md);
    auto *chipRow = new QWidget;
    // The chips wrap where the bar is narrower than the six.
    auto *chips = new FlowLayout(chipRow, 8, 8);
    for (const auto &[category, label] : kCategoryChips) {
        auto *chip = new QPushButton(QString::fromUtf8(label));
        chip->setObjectName(QStringLiteral("maintenance_filter_")
                            + QString::fromLatin1(maintenanceCategoryName(category)));
        OfficeChips::applyChoiceStyle(chip);
        // Set from the filter on each rebuild, which is what leaves a single chip marked after a
        // click. Setting it in code does not emit clicked, so it cannot cause another redraw.
        chip->setChecked(m_filters.category == category);
        // The category is captured through an initializer of its own, giving the handler a copy
        // that outlasts the loop.
        connect(chip, &QPushButton::clicked, this, [this, category = category] {
            m_filters.category = category;
            render();
        });
        chips->addWidget(chip);
    }
    lines->addWidget(chipRow);

    QList<QWidget *> fields;
    auto *vehicle = maintenanceFilterCombo("maintenanceVehicleFilter");
    // An empty string as item data marks "All", and the handler turns it back into no filter.
    vehicle->addItem(QStringLiteral("All"), QString());
    for (const Vehicle &entry : m_data->vehicles)
        vehicle->addItem(MaintenanceHubTexts::label(entry.id, m_data->vehicles), entry.id);
    vehicle->setCurrentIndex(
        m_filters.vehicleId ? std::max(0, vehicle->findData(*m_filters.vehicleId)) : 0);
    // The activated signal is sent for a user's choice and not for setCurrentIndex(), so restoring
    // the selection above cannot start a redraw loop. The same applies to the combos below.
    connect(vehicle, &QComboBox::activated, this, [this, vehicle](int index) {
        const QString id = vehicle->itemData(index).toString();
        m_filters.vehicleId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
        render();
    });
    fields.append(maintenanceLabelled(QStringLiteral("Vehicle"), vehicle));

    auto *status = maintenanceFilterCombo("maintenanceStatusFilter");
    // Statuses are stored as their integer values, so "All" needs a number outside them: -1, which
    // the handler recognises as negative.
    status->addItem(QStringLiteral("All"), -1);
    for (const Status value :
         {Status::current, Status::dueSoon, Status::overdue, Status::completed, Status::archived})
        status->addItem(MaintenanceStatusBadge::labelOf(value), int(value));
    status->setCurrentIndex(m_filters.status ? status->findData(int(*m_filters.status)) : 0);
    connect(status, &QComboBox::activated, this, [this, status](int index) {
        const int value = status->itemData(index).toInt();
        m_filters.status = value < 0 ? std::nullopt : std::optional<Status>(Status(value));
        render();
    });
    fields.append(maintenanceLabelled(QStringLiteral("Status"), status));

    auto *provider = maintenanceFilterCombo("maintenanceProviderFilter");
    provider->addItem(QStringLiteral("All"), QString());
    for (const ExternalRepairProvider &entry : m_data->providers)
        provider->addItem(entry.companyName, entry.id);
    provider->setCurrentIndex(
        m_filters.providerId ? std::max(0, provider->findData(*m_filters.providerId)) : 0);
    connect(provider, &QComboBox::activated, this, [this, provider](int index) {
        const QString id = provider->itemData(index).toString();
        m_filters.providerId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
        render();
    });
    fields.append(maintenanceLabelled(QStringLiteral("Provider"), provider));

    // Zero days marks "Any". The choice lives in m_dueWindowDays rather than in m_filters, because
    // the actual limit has to be worked out from the current day in visibleItems().
    auto *due = maintenanceFilterCombo("maintenanceDueDateFilter");
    due->addItem(QStringLiteral("Any"), 0);
    for (const int days : {7, 30, 90})
        due->addItem(QStringLiteral("Within %1 days").arg(days), days);
    due->setCurrentIndex(m_dueWindowDays ? due->findData(*m_dueWindowDays) : 0);
    connect(due, &QComboBox::activated, this, [this, due](int index) {
        const int days = due->itemData(index).toInt();
        m_dueWindowDays = days > 0 ? std::optional<int>(days) : std::nullopt;
        render();
    });
    fields.append(maintenanceLabelled(QStringLiteral("Due date"), due));

    auto *mileage = maintenanceFilterCombo("maintenanceDueMileageFilter");
    // Stored as qint64 like the filter itself, so findData() compares values of one type. Zero
    // marks "Any", and the handler accepts just ceilings above it.
    mileage->addItem(QStringLiteral("Any"), qint64(0));
    mileage->addItem(QStringLiteral("≤ 1,000 mi"), qint64(1000));
    mileage->addItem(QStringLiteral("≤ 5,000 mi"), qint64(5000));
    mileage->addItem(QStringLiteral("≤ 10,000 mi"), qint64(10000));
    mileage->setCurrentIndex(
        m_filters.dueMileageCeiling ? mileage->findData(*m_filters.dueMileageCeiling) : 0);
    connect(mileage, &QComboBox::activated, this, [this, mileage](int index) {
        const qint64 ceiling = mileage->itemData(index).toLongLong();
        m_filters.dueMileageCeiling = ceiling > 0 ? std::optional<qint64>(ceiling) : std::nullopt;
        render();
    });
    fields.append(maintenanceLabelled(QStringLiteral("Due mileage"), mileage));

    // There is no "Any" entry here, as the list is in some order at all times; m_sort is a plain
    // value and not an optional.
    auto *sort = maintenanceFilterCombo("maintenanceSortFilter");
    for (const auto &[value, label] : kSortLabels)
        sort->addItem(QString::fromUtf8(label), int(value));
    sort->setCurrentIndex(sort->findData(int(m_sort)));
    connect(sort, &QComboBox::activated, this, [this, sort](int index) {
        m_sort = MaintenanceHubSort(sort->itemData(index).toInt());
        render();
    });
    fields.append(maintenanceLabelled(QStringLiteral("Sort"), sort));

    auto *archived = new QPushButton(QStringLiteral("Include archived"));
    archived->setObjectName(QStringLiteral("maintenanceIncludeArchived"));
    OfficeChips::applyChoiceStyle(archived);
    archived->setChecked(m_filters.includeArchived);
    // The list is fetched with the flag, so only this choice reloads.
    connect(archived, &QPushButton::clicked, this, [this](bool checked) {
        // Must be stored before refresh(), because load() copies the flag as it starts.
        m_filters.includeArchived = checked;
        refresh();
    });
    archived->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *archivedCell = new QWidget;
    auto *archivedLayout = OfficeLayouts::column(archivedCell);
    // The stretch pushes the chip to the bottom of its cell, level with the combos, which have a
    // caption above them.
    archivedLayout->addStretch(1);
    archivedLayout->addWidget(archived, 0, Qt::AlignLeft);
    fields.append(archivedCell);
    OfficeTileGrid::Options grid;
    // All in one line where each keeps a readable width; else in lines of as many as keep the
    // "Include archived" chip whole (a narrow window beside the sidebar takes three), or of two
    // on a phone.
    const bool phone = compact();
    // Applies the style sheet now, as the width hint below would otherwise be that of an unstyled
    // button.
    archived->ensurePolished();
    // The grid's spacing is read here, before the options are moved into the grid.
    const int widest = archived->sizeHint().width() + grid.spacing;
    // Seven is the number of fields, so 980 and wider puts them in one line. Below that, with a
    // chip and spacing of 160, a width of 700 gives 4 columns, 500 gives 3, and 250 would give 1
    // but is raised to 2. The inner maximum keeps the division from having a zero divisor.
    grid.columns = [phone, widest](int width) {
        if (phone)
            return 2;
        if (width >= 980)
            return 7;
        return std::clamp(width / std::max(1, widest), 2, 4);
    };
    lines->addWidget(new OfficeTileGrid(fields, std::move(grid)));
    return new OfficeHubSurfaceCard(bar);
}

// Takes a fresh filtered copy of the items and hands the list page callbacks that build from it by
// row number. The copy and the page are made together, which keeps the row numbers and m_items in
// step.
void OfficeMaintenanceDashboardScreen::rebuildList()
{
    if (m_listHolder == nullptr)
        return;
    m_items = visibleItems();
    OfficeListPage::Options list;
    list.table = [this] { return buildTable(); };
    list.row = [this](int row) { return buildCard(row); };
    // The row is checked against the current items before use. openItem() takes the item by value,
    // so its copy survives a later reload that replaces m_items.
    list.open = [this](int row) {
        if (row >= 0 && row < m_items.size())
            platform::runDetached(openItem(m_items.at(row)), QStringLiteral("maintenance item"));
    };
    list.emptyState = [] {
        auto *empty = new QWidget;
        empty->setObjectName(QStringLiteral("maintenanceEmptyState"));
        auto *emptyLayout = new QVBoxLayout(empty);
        auto *title = new QLabel(QStringLiteral("No matching schedules"));
        title->setProperty("textStyle", QStringLiteral("title"));
        emptyLayout->addWidget(title);
        QLabel *text = OfficeFonts::wrappedLabel(
            QStringLiteral("Try a different filter, or schedule maintenance for a vehicle."),
            AppType::body, AppWeight::regular, AppPalette::slate);
        emptyLayout->addWidget(text);
        return new OfficeHubSurfaceCard(empty);
    };
    // The page scrolls as one column: summary, links, filters and list together.
    list.scrollsRows = false;
    // The list changes form with the page around it.
    list.measure = m_content;
    auto *page = new OfficeListPage(std::move(list));
    m_listHolder->layout()->addWidget(page);
    // The page is told just how many rows there are, and obtains their contents through the
    // callbacks above. Zero rows is the case for the empty state.
    page->showList(int(m_items.size()));
}

// Builds the desktop form over the current items, at full height and with no scrolling of its own.
// The model is a child of the table, so both go together when the content is cleared.
QWidget *OfficeMaintenanceDashboardScreen::buildTable()
{
    const QList<VehicleMaintenanceItem> &items = m_items;
    auto *table = new MaintenanceHubTableView;
    table->setObjectName(QStringLiteral("maintenanceTable"));
    m_model = new MaintenanceHubTableModel(table);
    m_model->setRows(items, m_data);
    table->setModel(m_model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(false);
    table->setTextElideMode(Qt::ElideRight);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    table->setFrameShape(QFrame::NoFrame);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // This row height of 40 is repeated in the fixed height below and must change with it. Ten
    // rows make 400, plus the header and 2 more; a mismatch would cut off rows, as the scroll bars
    // are switched off.
    table->verticalHeader()->setDefaultSectionSize(40);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page scrolls as one: the table is as tall as its rows.
    table->setFixedHeight(table->horizontalHeader()->sizeHint().height() + 40 * int(items.size())
                          + 2);
    // The status is the pill every maintenance page shows, not a coloured word.
    for (int row = 0; row < int(items.size()); ++row) {
        auto *cell = new QWidget;
        cell->setObjectName(QStringLiteral("maintenanceStatusCell"));
        // Lets a click on the badge through to the table underneath, so the status column opens
        // the item like the other columns.
        cell->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *cellLayout = new QHBoxLayout(cell);
        cellLayout->setContentsMargins(AppSpacing::xs, 0, AppSpacing::xs, 0);
        cellLayout->addWidget(new MaintenanceStatusBadge(items.at(row).status), 0,
                              Qt::AlignLeft | Qt::AlignVCenter);
        cellLayout->addStretch(1);
        // Works only once the model is set on the table, which then owns the cell widget. Column 3
        // is the one for which the model returns no display text, so no words are painted behind
        // the badge.
        table->setIndexWidget(m_model->index(row, 3), cell);
    }
    // The item is read from the model at the time of the click. render() sets m_model to null
    // along with the table, and a click that arrives after that is ignored.
    connect(table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (m_model == nullptr || !index.isValid())
            return;
        platform::runDetached(openItem(m_model->itemAt(index.row())),
                              QStringLiteral("maintenance item"));
    });
    m_table = table;
    return new OfficeHubSurfaceCard(table);
}

// The narrow form of one row, holding the same facts as the table's columns. A row outside the
// current items gives null rather than a blank card.
QWidget *OfficeMaintenanceDashboardScreen::buildCard(int row) const
{
    if (!m_data || row < 0 || row >= m_items.size())
        return nullptr;
    const VehicleMaintenanceItem &item = m_items.at(row);
    const QString unit = MaintenanceHubTexts::odometerLabel(item.vehicleId, m_data->vehicles);
    const QString vehicle = MaintenanceHubTexts::label(item.vehicleId, m_data->vehicles);
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("maintenanceCard"));
    card->setAccessibleName(vehicle + QStringLiteral(" ") + item.title);
    // Lets the card be tied back to its item, since the visible texts need not be unique.
    card->setProperty("itemId", item.id);
    auto *lines = OfficeLayouts::column(card, 4);
    auto *top = new QHBoxLayout;
    top->setSpacing(AppSpacing::sm);
    auto *vehicleLabel = new QLabel(vehicle);
    OfficeFonts::apply(vehicleLabel, AppType::body, AppWeight::bold, AppPalette::ink);
    vehicleLabel->setWordWrap(true);
    top->addWidget(vehicleLabel, 1);
    top->addWidget(new MaintenanceStatusBadge(item.status), 0, Qt::AlignVCenter);
    lines->addLayout(top);
    // Adds one wrapped line to the card and returns its label, which the indicator lines below use
    // to set an object name.
    const auto line = [&lines](const QString &text, int size, const QColor &color,
                               AppWeight::Weight weight = AppWeight::regular) {
        QLabel *label = OfficeFonts::wrappedLabel(text, size, weight, color);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::css(color)));
        lines->addWidget(label);
        return label;
    };
    line(item.title, 14, AppPalette::ink);
    line(MaintenanceScheduleTypeX::label(item.scheduleType), 13, AppPalette::slate);
    line(QStringLiteral("Next due: ")
             + MaintenanceHubTexts::formatDue(item.nextDueDate, item.nextDueMileage, unit),
         12, AppPalette::slate);
    line(QStringLiteral("Last completed: ")
             + MaintenanceHubTexts::formatDue(item.lastCompletedDate, item.mileageAtLastCompletion,
                                              unit),
         12, AppPalette::slate);
    // The line is left out when no provider is known, whereas the table has a column to fill and
    // shows a dash.
    if (m_data->providerNameByItem.contains(item.id))
        line(QStringLiteral("Provider: ") + m_data->providerNameByItem.value(item.id), 12,
             AppPalette::slate);
    // Blocking outranks advisory: an item with both shows just "Blocking". The two share an object
    // name, so a card has at most one indicator.
    if (item.hasBlockingIndicator())
        line(QStringLiteral("Blocking"), 12, AppPalette::red, AppWeight::bold)
            ->setObjectName(QStringLiteral("maintenanceCardIndicator"));
    else if (item.hasAdvisoryIndicator())
        line(QStringLiteral("Advisory"), 12, AppPalette::amber, AppWeight::bold)
            ->setObjectName(QStringLiteral("maintenanceCardIndicator"));
    return card;
}

// Opens the item's sheet and reloads when it reports a change. The item comes by value because the
// coroutine waits on the sheet while the lists it came from may be replaced.
QCoro::Task<> OfficeMaintenanceDashboardScreen::openItem(VehicleMaintenanceItem item)
{
    // Copied before the wait. The sheet can outlast the screen, and without this check reload()
    // would run on a destroyed object.
    const std::shared_ptr<bool> alive = m_alive;
    // Worked out before the sheet opens, with the vehicle's id standing in when no snapshot is
    // loaded.
    const QString label
        = m_data ? MaintenanceHubTexts::label(item.vehicleId, m_data->vehicles) : item.vehicleId;
    const bool changed
        = co_await showMaintenanceItemDetailSheet(this, *m_dialogs, item, m_services, label);
    if (*alive && changed)
        co_await reload();
}

// Shared by the desktop and phone buttons. The vehicle chosen in the filter goes along as the
// form's starting vehicle, and with "All" there is none. Cancelling reports false, so the page
// stays as it is and nothing is fetched.
QCoro::Task<> OfficeMaintenanceDashboardScreen::scheduleMaintenance()
{
    const std::shared_ptr<bool> alive = m_alive;
    const bool saved
        = co_await showScheduleMaintenanceFlow(this, *m_dialogs, m_filters.vehicleId, m_services);
    if (*alive && saved)
        co_await reload();
}
