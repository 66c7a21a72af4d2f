/*
 * Shows the maintenance schedules with filters and sorting, and lets the user add, edit, complete,
 * archive and restore them. load() fetches schedules and vehicles together into m_data; render()
 * narrows them by m_filters into m_items, which the table and row builders read. Most filter
 * choices just render again from the fetched data, while including archived schedules loads anew.
 * Menu actions run as detached coroutines that load again once something was changed. Two guards
 * cover the waits: a ticket from m_loads discards overtaken loads, and m_alive tells a resumed
 * action whether the screen still exists.
 */
#include "screens/office/maintenance/office_maintenance_schedules_screen.h"
#include "platform/ui/router_view.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "fleet/vehicle_service.h"
#include "maintenance/maintenance_service.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/ui/dialog_shell.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/retire_widget.h"
#include "screens/office/maintenance/maintenance_admin_chrome.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/flow_layout.h"
#include "widgets/maintenance_status_badge.h"
#include "widgets/office_layouts.h"
#include "widgets/office_list_page.h"
#include "widgets/office_page_header.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace {

using SchedulesPreset = MaintenanceScheduleFormPreset;
using MaintenanceSchedulesAdmin::ScheduleSort;

// One line of the add sheet, either a button that stands for a preset or a caption; the missing
// preset is what makes it a caption.
struct ScheduleAddEntry
{
    const char *text;
    std::optional<SchedulesPreset> preset; // none: a caption
};

// The order here is the order on the sheet, and a caption heads the entries up to the next
// caption. The texts hold a long dash, so they have to be read as UTF-8; Latin-1 would garble it.
const ScheduleAddEntry kScheduleAddEntries[] = {
    {"Custom schedule", SchedulesPreset::custom},
    {"PMI", std::nullopt},
    {"PMI — every 28 days", SchedulesPreset::pmi28Days},
    {"PMI — every 42 days", SchedulesPreset::pmi42Days},
    {"PMI — every 91 days / 13 weeks", SchedulesPreset::pmi91Days},
    {"PMI — custom", SchedulesPreset::pmiCustom},
    {"Service", std::nullopt},
    {"Major service", SchedulesPreset::majorService},
    {"Minor service", SchedulesPreset::minorService},
    {"Oil and filter service", SchedulesPreset::oilAndFilterService},
    {"Gearbox service", SchedulesPreset::gearboxService},
    {"Custom service", SchedulesPreset::customService},
};

// A sort order needs an entry here to be selectable: the filter bar looks up the current one with
// findData(), and a value without an entry would leave the combo blank.
const QList<QPair<ScheduleSort, const char *>> kScheduleSortLabels = {
    {ScheduleSort::dueDate, "Sort: due date"},
    {ScheduleSort::dueMileage, "Sort: due mileage"},
    {ScheduleSort::title, "Sort: title"},
};

QComboBox *schedulesFilterCombo(const char *name, const char *accessible)
{
    auto *combo = new QComboBox;
    combo->setObjectName(QString::fromLatin1(name));
    combo->setAccessibleName(QString::fromLatin1(accessible));
    // Sizes the combo by the minimum of 12 characters set below instead of by its longest entry,
    // so a long item can't stretch the filter bar.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(12);
    return combo;
}

QPushButton *schedulesChip(const char *name, const char *text, bool checked)
{
    auto *chip = new QPushButton(QString::fromLatin1(text));
    chip->setObjectName(QString::fromLatin1(name));
    OfficeChips::applyChoiceStyle(chip);
    // Restores the choice kept in m_filters. The callers listen to clicked, which setChecked()
    // doesn't emit, so building a chip never triggers its own filter.
    chip->setChecked(checked);
    return chip;
}

} // namespace

// Builds the sheet from kScheduleAddEntries: its two captions become headings, its ten presets
// become buttons. The caller learns the outcome from choice() after the sheet has closed.
MaintenanceScheduleAddSheet::MaintenanceScheduleAddSheet(QWidget *parent)
    : QDialog(parent)
{
    platform::ui::setDialogPresentation(this, platform::ui::DialogPresentation::sheet);
    setObjectName(QStringLiteral("scheduleAddSheet"));
    setWindowTitle(QStringLiteral("Add schedule"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(AppSpacing::xs);
    bool first = true;
    for (const ScheduleAddEntry &entry : kScheduleAddEntries) {
        if (!entry.preset) {
            // Headings between the groups: they choose nothing.
            auto *rule = new QFrame;
            rule->setFrameShape(QFrame::HLine);
            rule->setStyleSheet(AppTheme::sheet(QStringLiteral("color: {rule};")));
            column->addWidget(rule);
            auto *caption = new QLabel(QString::fromUtf8(entry.text));
            caption->setObjectName(QStringLiteral("scheduleAddCaption"));
            OfficeFonts::apply(caption, AppType::label, AppWeight::semiBold, AppPalette::slate);
            caption->setStyleSheet(
                QStringLiteral("color: %1;").arg(AppPalette::css(AppPalette::slate)));
            column->addWidget(caption);
            continue;
        }
        auto *row = new QPushButton(QString::fromUtf8(entry.text));
        // Marks the first button, "Custom schedule", with an icon. Captions leave through continue
        // above and so don't use up the flag.
        if (first)
            row->setIcon(MaterialIcons::icon(QStringLiteral("add_circle_outline"), 18,
                                             AppPalette::brandBlue));
        first = false;
        row->setObjectName(QStringLiteral("scheduleAddEntry"));
        row->setProperty("variant", QStringLiteral("text"));
        row->setStyleSheet(QStringLiteral("text-align: left;"));
        const SchedulesPreset preset = *entry.preset;
        connect(row, &QPushButton::clicked, this, [this, preset] {
            // Stored before accept(), because closing the sheet lets the waiting showAddSheet() go
            // on and read the choice.
            m_choice = preset;
            accept();
        });
        column->addWidget(row);
    }
}

MaintenanceScheduleAddSheet::~MaintenanceScheduleAddSheet() = default;

OfficeMaintenanceSchedulesScreen::OfficeMaintenanceSchedulesScreen(QWidget *parent)
    : OfficeMaintenanceSchedulesScreen(Options{}, parent)
{ }

OfficeMaintenanceSchedulesScreen::OfficeMaintenanceSchedulesScreen(Options options, QWidget *parent)
    : QWidget(parent)
    , m_dialogs(options.dialogs)
{
    setObjectName(QStringLiteral("officeMaintenanceSchedules"));
    // Dialogs given in the options are used as they are; otherwise the screen makes its own and
    // keeps them in m_ownDialogs, so the pointer stays valid. Either way m_dialogs is set from
    // here on, and the actions dereference it without a check.
    if (m_dialogs == nullptr) {
        m_ownDialogs = std::make_unique<platform::ui::WidgetDialogs>(this);
        m_dialogs = m_ownDialogs.get();
    }
    // The form and completion dialogs get m_services as a whole, so they work with the same
    // service objects as load().
    m_services.maintenance = std::make_shared<MaintenanceService>();
    m_services.vehicles = std::make_shared<VehicleService>();

    auto *add = new QPushButton(MaterialIcons::icon(QStringLiteral("add"), 18, Qt::white),
                                QStringLiteral("Add schedule"));
    add->setObjectName(QStringLiteral("schedulesAddButton"));
    connect(add, &QPushButton::clicked, this, [this] {
        platform::runDetached(showAddSheet(), QStringLiteral("schedule add sheet"));
    });
    QMenu *menu = nullptr;
    QToolButton *addMenu = MaintenanceAdminChrome::menuButton(
        QStringLiteral("Add schedule"), QStringLiteral("schedulesAddMenuButton"), &menu);
    addMenu->setIcon(MaterialIcons::icon(QStringLiteral("add"), 22, AppPalette::brandBlue));
    // Shortcuts for four of the sheet's presets: they go straight to addSchedule() without opening
    // the sheet.
    const QList<QPair<const char *, SchedulesPreset>> quick = {
        {"Add PMI (28 days)", SchedulesPreset::pmi28Days},
        {"Add major service", SchedulesPreset::majorService},
        {"Add minor service", SchedulesPreset::minorService},
        {"Add custom schedule", SchedulesPreset::custom},
    };
    for (const auto &[text, preset] : quick) {
        connect(menu->addAction(QString::fromUtf8(text)), &QAction::triggered, this,
                [this, preset = preset] {
                    platform::runDetached(addSchedule(preset), QStringLiteral("schedule add"));
                });
    }
    OfficePageHeader::Options header;
    header.title = QStringLiteral("Maintenance schedules");
    header.subtitle = QStringLiteral("PMI, service and compliance schedules");
    header.actions = {add, addMenu};

    m_content = new QWidget;
    auto *contentLayout = OfficeLayouts::column(m_content, 16);
    OfficeListPage::Options list;
    // The table is built from m_items as it stands at the time of the call, so render() has to
    // fill m_items before it asks for the list.
    list.table = [this] { return buildTable(m_items); };
    list.row = [this](int row) { return buildScheduleRow(row); };
    list.emptyIcon = QStringLiteral("event_busy");
    list.emptyText = QStringLiteral("No schedules match these filters.");
    list.emptyName = QStringLiteral("schedulesEmptyState");
    // The scaffold scrolls the page as a whole, filters and rows together.
    list.scrollsRows = false;
    m_list = new OfficeListPage(std::move(list));
    contentLayout->addWidget(m_list);
    contentLayout->addStretch(1);
    OfficeScaffold::Options scaffold;
    scaffold.showsBack = true;
    scaffold.children = {new OfficePageHeader(std::move(header)), m_content};
    OfficeLayouts::column(this)->addWidget(new OfficeScaffold(std::move(scaffold)));
    // What was done on another page (a completion, a changed mode) shows on return.
    platform::ui::onShownAgain(this, [this] { reload(); });
    // Has to stay last: load() runs up to its first wait within this call and renders the loading
    // state at once, which needs m_list.
    reload();
}

OfficeMaintenanceSchedulesScreen::~OfficeMaintenanceSchedulesScreen()
{
    *m_alive = false;
}

void OfficeMaintenanceSchedulesScreen::reload()
{
    platform::runDetached(load(), QStringLiteral("schedules load"));
}

QCoro::Task<> OfficeMaintenanceSchedulesScreen::load()
{
    // Taken before the waits so that overlapping loads can be told apart. If the user includes
    // archived schedules while an earlier load is still running, the earlier one finds its ticket
    // outdated and its late answer can't overwrite the newer list.
    const platform::Generation::Ticket ticket = m_loads.next();
    // The services and the archived choice are copied into the coroutine, so the two reads below
    // don't go through the screen while it might change or close.
    const std::shared_ptr<MaintenanceService> service = m_services.maintenance;
    const std::shared_ptr<VehicleService> vehicles = m_services.vehicles;
    const bool includeArchived = m_filters.includeArchived;
    m_loading = true;
    // Shows the loading state right away and takes the filter bar off until the answer is in.
    render();
    std::optional<MaintenanceSchedulesData> data;
    std::optional<QString> failure;
    try {
        // Filled locally and passed on after both reads have succeeded. If the vehicles fail, the
        // schedules just fetched are dropped too, so m_data never mixes a new list with old
        // vehicles.
        MaintenanceSchedulesData loaded;
        loaded.schedules = co_await service->listMaintenanceItems(std::nullopt, includeArchived);
        loaded.vehicles = co_await vehicles->getVehicles();
        data = std::move(loaded);
    } catch (const std::exception &error) {
        failure = platform::textFormOf(error);
    }
    // Checked before any member is written; an overtaken load leaves the loading flag, the failure
    // and the data to the newer one.
    if (!ticket.isCurrent())
        co_return;
    m_loading = false;
    // Also clears the failure of an earlier load when this one succeeded.
    m_failure = failure;
    // After a failure the previous data stays in m_data, but render() looks at m_failure first and
    // shows the failure instead.
    if (data)
        m_data = std::make_shared<const MaintenanceSchedulesData>(std::move(*data));
    render();
    // Sent after a failure as well as after a success, but not for an overtaken load.
    Q_EMIT loadSettled();
}

// Works from the full fetched list each time, so loosening a filter brings schedules back without
// another request. Before the first successful load the result is empty.
QList<VehicleMaintenanceItem> OfficeMaintenanceSchedulesScreen::visibleItems() const
{
    return m_data ? MaintenanceSchedulesAdmin::filterAndSort(m_data->schedules, m_filters)
                  : QList<VehicleMaintenanceItem>{};
}

void OfficeMaintenanceSchedulesScreen::render()
{
    // Loading is tested first because m_data and m_failure may still hold the outcome of an
    // earlier load.
    if (m_loading) {
        m_list->setHeader(nullptr);
        m_list->showLoading(QStringLiteral("Loading schedules…"));
        return;
    }
    if (m_failure || !m_data) {
        m_list->setHeader(nullptr);
        m_list->showFailure(m_failure.value_or(QStringLiteral("—")));
        return;
    }
    // Filled before showList(), since the builders read rows from m_items and the count passed
    // below has to match it.
    m_items = visibleItems();
    // The bar is built anew on each render, so the choices live in m_filters and the widgets just
    // mirror them. A new control has to take its state from there, or it would fall back to its
    // default.
    m_list->setHeader(buildFilterBar());
    m_list->showList(int(m_items.size()));
}

// Reads the vehicles from m_data without a check; render() calls it after making sure that data is
// there.
QWidget *OfficeMaintenanceSchedulesScreen::buildFilterBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("schedulesFilterBar"));
    auto *flow = new FlowLayout(bar, 12, 12);

    auto *vehicle = schedulesFilterCombo("schedulesVehicleFilter", "Vehicle");
    vehicle->addItem(QStringLiteral("All vehicles"), QString());
    for (const Vehicle &entry : m_data->vehicles)
        vehicle->addItem(entry.registration, entry.id);
    // findData() returns -1 for an id that isn't listed; the lower bound of 0 selects the first
    // entry then, where -1 would leave the combo blank.
    vehicle->setCurrentIndex(std::max(0, vehicle->findData(m_filters.vehicleId)));
    // activated reports choices made by the user, not setCurrentIndex(), so filling the combo
    // doesn't start a render. The handler takes the item's data before render() replaces the bar
    // that holds this combo.
    connect(vehicle, &QComboBox::activated, this, [this, vehicle](int index) {
        m_filters.vehicleId = vehicle->itemData(index).toString();
        render();
    });
    flow->addWidget(vehicle);

    auto *type = schedulesFilterCombo("schedulesTypeFilter", "Type");
    // -1 stands for no filter and relies on the enum having no negative values. Picking "All
    // types" yields -1, which the handler turns into nullopt; any listed type is 0 or more and is
    // cast back to the enum.
    type->addItem(QStringLiteral("All types"), -1);
    for (const MaintenanceScheduleType value : MaintenanceScheduleTypeX::values())
        type->addItem(MaintenanceScheduleTypeX::label(value), int(value));
    type->setCurrentIndex(m_filters.type ? type->findData(int(*m_filters.type)) : 0);
    connect(type, &QComboBox::activated, this, [this, type](int index) {
        const int value = type->itemData(index).toInt();
        m_filters.type = value < 0
            ? std::nullopt
            : std::optional<MaintenanceScheduleType>(MaintenanceScheduleType(value));
        render();
    });
    flow->addWidget(type);

    auto *status = schedulesFilterCombo("schedulesStatusFilter", "Status");
    // Follows the type filter: -1 clears the filter, and an unset filter selects entry 0 again on
    // the next build.
    status->addItem(QStringLiteral("All statuses"), -1);
    for (const VehicleMaintenanceStatus value : VehicleMaintenanceStatusX::values())
        status->addItem(MaintenanceSchedulesAdmin::statusName(value), int(value));
    status->setCurrentIndex(m_filters.status ? status->findData(int(*m_filters.status)) : 0);
    connect(status, &QComboBox::activated, this, [this, status](int index) {
        const int value = status->itemData(index).toInt();
        m_filters.status = value < 0
            ? std::nullopt
            : std::optional<VehicleMaintenanceStatus>(VehicleMaintenanceStatus(value));
        render();
    });
    flow->addWidget(status);

    auto *pmi = schedulesChip("schedulesPmiOnly", "PMI only", m_filters.pmiOnly);
    // clicked passes the chip's new state. The setter may adjust more than this one choice; since
    // render() rebuilds both chips from m_filters, the result shows on each of them.
    connect(pmi, &QPushButton::clicked, this, [this](bool checked) {
        m_filters.setPmiOnly(checked);
        render();
    });
    flow->addWidget(pmi);
    auto *service = schedulesChip("schedulesServiceOnly", "Service only", m_filters.serviceOnly);
    connect(service, &QPushButton::clicked, this, [this](bool checked) {
        m_filters.setServiceOnly(checked);
        render();
    });
    flow->addWidget(service);
    auto *archived
        = schedulesChip("schedulesIncludeArchived", "Include archived", m_filters.includeArchived);
    // The backend decides which schedules come at all, so only this choice fetches again.
    connect(archived, &QPushButton::clicked, this, [this](bool checked) {
        // Has to be set before reload(), because load() copies the choice as it starts.
        m_filters.includeArchived = checked;
        reload();
    });
    flow->addWidget(archived);

    // Unlike the filters above, sorting has no "all" entry: one order is always in force, so the
    // item's number is cast back directly.
    auto *sort = schedulesFilterCombo("schedulesSortFilter", "Sort");
    for (const auto &[value, label] : kScheduleSortLabels)
        sort->addItem(QString::fromUtf8(label), int(value));
    sort->setCurrentIndex(sort->findData(int(m_filters.sort)));
    connect(sort, &QComboBox::activated, this, [this, sort](int index) {
        m_filters.sort = ScheduleSort(sort->itemData(index).toInt());
        render();
    });
    flow->addWidget(sort);
    return new OfficeDashboardSurfaceCard(bar);
}

// Takes the rows from its argument but looks up vehicle names in m_data, which therefore has to be
// loaded.
QWidget *OfficeMaintenanceSchedulesScreen::buildTable(const QList<VehicleMaintenanceItem> &items)
{
    using MaintenanceAdminChrome::cellText;
    auto *table = new MaintenanceAdminTable({{QStringLiteral("Title"), 3},
                                             {QStringLiteral("Vehicle"), 2},
                                             {QStringLiteral("Type"), 2},
                                             {QStringLiteral("Status"), 2},
                                             {QStringLiteral("Next due"), 2},
                                             {QString(), 0, 40}},
                                            920);
    table->setObjectName(QStringLiteral("schedulesTable"));
    for (qsizetype index = 0; index < items.size(); ++index) {
        const VehicleMaintenanceItem &item = items.at(index);
        QToolButton *actions = buildActions(item);
        // Stays an invalid colour, meaning no tint, unless the schedule is overdue (red at 6 %
        // opacity) or due soon (amber at 8 %).
        QColor tint;
        if (item.status == VehicleMaintenanceStatus::overdue)
            tint = AppPalette::withOpacity(AppPalette::red, 0.06);
        else if (item.status == VehicleMaintenanceStatus::dueSoon)
            tint = AppPalette::withOpacity(AppPalette::amber, 0.08);
        // The six cells follow the order of the six columns above, with the menu button under the
        // blank heading. The last argument marks the final line: of five schedules, index 4 passes
        // true.
        MaintenanceAdminTableRow *row = table->addRow(
            {cellText(item.title, true),
             cellText(MaintenanceSchedulesAdmin::vehicleLabel(item.vehicleId, m_data->vehicles)),
             cellText(MaintenanceScheduleTypeX::label(item.scheduleType)),
             new MaintenanceStatusBadge(item.status),
             cellText(MaintenanceSchedulesAdmin::nextDueLabel(item)), actions},
            tint, index == items.size() - 1);
        row->setProperty("itemId", item.id);
        row->setProperty("title", item.title);
    }
    return table->inCard();
}

// Makes the menu for both the table and the single rows, so they offer the same actions. An
// archived schedule can just be restored; the others can be edited, completed or archived.
QToolButton *OfficeMaintenanceSchedulesScreen::buildActions(const VehicleMaintenanceItem &item)
{
    QMenu *menu = nullptr;
    QToolButton *actions = MaintenanceAdminChrome::menuButton(
        QStringLiteral("Schedule actions"), QStringLiteral("scheduleActions"), &menu);
    if (item.archivedAt) {
        const QString id = item.id;
        connect(menu->addAction(QStringLiteral("Restore")), &QAction::triggered, this, [this, id] {
            platform::runDetached(setArchived(id, false), QStringLiteral("schedule restore"));
        });
    } else {
        // The schedule is captured by value because the reference points into m_items, which the
        // next render replaces while the menu may still be in use.
        connect(menu->addAction(QStringLiteral("Edit")), &QAction::triggered, this, [this, item] {
            platform::runDetached(editSchedule(item), QStringLiteral("schedule edit"));
        });
        connect(menu->addAction(QStringLiteral("Complete")), &QAction::triggered, this,
                [this, item] {
                    platform::runDetached(completeSchedule(item),
                                          QStringLiteral("schedule completion"));
                });
        const QString id = item.id;
        connect(menu->addAction(QStringLiteral("Archive")), &QAction::triggered, this, [this, id] {
            platform::runDetached(setArchived(id, true), QStringLiteral("schedule archive"));
        });
    }
    return actions;
}

QWidget *OfficeMaintenanceSchedulesScreen::buildScheduleRow(int row)
{
    // Refuses a row outside the current list: with two schedules, 0 and 1 are built and 2 gives
    // nullptr. The vehicles are needed for the second line of text, hence the test for m_data.
    if (row < 0 || row >= m_items.size() || !m_data)
        return nullptr;
    const VehicleMaintenanceItem &item = m_items.at(row);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("scheduleRow"));
    content->setAccessibleName(item.title);
    content->setProperty("itemId", item.id);
    auto *across = OfficeLayouts::row(content, 8);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(AppSpacing::xs);
    auto *title = new QLabel(item.title);
    title->setObjectName(QStringLiteral("scheduleRowTitle"));
    OfficeFonts::apply(title, AppType::body, AppWeight::bold, AppPalette::ink);
    title->setWordWrap(true);
    lines->addWidget(title);
    auto *line = new QLabel(MaintenanceSchedulesAdmin::rowLine(item, m_data->vehicles));
    line->setObjectName(QStringLiteral("scheduleRowLine"));
    OfficeFonts::apply(line, AppType::caption, AppWeight::regular, AppPalette::slate);
    line->setWordWrap(true);
    lines->addWidget(line);
    // The stretch of 1 gives the texts the spare width, while the badge and the menu button keep
    // their own size.
    across->addLayout(lines, 1);
    across->addWidget(new MaintenanceStatusBadge(item.status), 0, Qt::AlignVCenter);
    across->addWidget(buildActions(item), 0, Qt::AlignVCenter);
    return content;
}

QCoro::Task<> OfficeMaintenanceSchedulesScreen::showAddSheet()
{
    // The sheet is a child of the screen and can be destroyed with it during the wait; the guarded
    // pointer turns null then. No choice is read in that case, so addSchedule() isn't called on a
    // screen that has gone.
    QPointer<MaintenanceScheduleAddSheet> sheet(new MaintenanceScheduleAddSheet(this));
    co_await platform::ui::openAndAwait(sheet.data());
    std::optional<SchedulesPreset> choice;
    if (sheet) {
        // Copied out before the sheet is scheduled for deletion, since addSchedule() may wait for
        // a long time.
        choice = sheet->choice();
        sheet->deleteLater();
    }
    // Closing the sheet without picking an entry leaves no choice, and the coroutine simply ends.
    if (choice)
        co_await addSchedule(*choice);
}

QCoro::Task<> OfficeMaintenanceSchedulesScreen::addSchedule(MaintenanceScheduleFormPreset preset)
{
    const std::shared_ptr<bool> alive = m_alive;
    MaintenanceScheduleFormRequest request;
    request.preset = preset;
    // Offers the vehicle the list is filtered by as the form's starting vehicle. An empty id means
    // "All vehicles" and leaves the form without one.
    if (!m_filters.vehicleId.isEmpty())
        request.initialVehicleId = m_filters.vehicleId;
    const bool saved
        = co_await showMaintenanceScheduleFormDialog(this, *m_dialogs, m_services, request);
    // The flag is tested before anything else of the screen is used, because the screen may have
    // closed while the form was open. A form that wasn't saved causes no new load.
    if (*alive && saved)
        co_await load();
}

// Takes the schedule by value: the coroutine keeps its own copy across the wait, whatever happens
// to the menu or the list it came from. Setting existing instead of a preset is what sets this
// request apart from addSchedule().
QCoro::Task<> OfficeMaintenanceSchedulesScreen::editSchedule(VehicleMaintenanceItem item)
{
    const std::shared_ptr<bool> alive = m_alive;
    MaintenanceScheduleFormRequest request;
    request.existing = std::move(item);
    const bool saved
        = co_await showMaintenanceScheduleFormDialog(this, *m_dialogs, m_services, request);
    if (*alive && saved)
        co_await load();
}

QCoro::Task<> OfficeMaintenanceSchedulesScreen::completeSchedule(VehicleMaintenanceItem item)
{
    const std::shared_ptr<bool> alive = m_alive;
    // A false result leaves the list as it is; a completion loads again so that the new state
    // comes from the service.
    const bool completed = co_await completeMaintenanceScheduleFromList(
        this, *m_dialogs, std::move(item), m_services);
    if (*alive && completed)
        co_await load();
}

QCoro::Task<> OfficeMaintenanceSchedulesScreen::setArchived(QString itemId, bool archived)
{
    const std::shared_ptr<bool> alive = m_alive;
    // The service is held by the coroutine itself, so the request can finish even if the screen
    // closes meanwhile.
    const std::shared_ptr<MaintenanceService> service = m_services.maintenance;
    // A failure escapes to the detached runner, which shows its sentence; the list stays.
    if (archived)
        co_await service->archiveMaintenanceItem(itemId);
    else
        co_await service->restoreMaintenanceItem(itemId);
    // Reached after the request has succeeded, since an exception leaves the coroutine above.
    // Loading again moves the schedule in or out of the list according to the archived choice.
    if (*alive)
        co_await load();
}
