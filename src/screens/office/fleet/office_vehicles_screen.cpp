/*
 * Loads a company's vehicles together with their active usages, open defects and submitted checks,
 * and shows them as a searchable, filterable table or set of cards. refresh() starts the read
 * through m_load, whose callback runs render() to match the toolbar to the frame and give the list
 * its loading, failure or row state. Search text and m_filter then narrow the loaded board in
 * memory, and applyFilters() puts the result in m_model. Row numbers from the table, the cards and
 * the actions sheet index that filtered model, not the loaded list. Edits and active switches run
 * as detached coroutines and end in a new refresh() instead of patching rows.
 */
#include "screens/office/fleet/office_vehicles_screen.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "checks/check_service.h"
#include "checks/defect_service.h"
#include "fleet/shift_vehicle_usage_service.h"
#include "fleet/vehicle_service.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/ui/dialog_shell.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/retire_widget.h"
#include "screens/office/fleet/office_vehicles_table_model.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/defect_chips.h"
#include "widgets/flow_layout.h"
#include "widgets/office_layouts.h"
#include "widgets/office_list_page.h"
#include "widgets/office_page_load.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

Q_LOGGING_CATEGORY(lcOfficeVehicles, "plimsorra.office.vehicles")

OfficeVehiclesScreen::OfficeVehiclesScreen(QWidget *parent)
    : OfficeVehiclesScreen(Options{}, parent)
{ }

// The vehicle service is made here, unlike the other three, because editing and switching need it
// even when the options supply their own load.
OfficeVehiclesScreen::OfficeVehiclesScreen(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_vehicleService(std::make_shared<VehicleService>())
    , m_load(this, [this] { render(); })
{
    m_load.setFailureLog(lcOfficeVehicles(), "Vehicles not loaded:");
    setObjectName(QStringLiteral("officeVehiclesScreen"));
    m_model = new OfficeVehiclesTableModel(this);
    auto *page = new QWidget;
    auto *column = OfficeLayouts::column(page, 12);
    m_toolbarSlot = new QVBoxLayout;
    m_toolbarSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_toolbarSlot);

    OfficeListPage::Options list;
    list.table = [this] { return buildTable(); };
    list.row = [this](int row) { return buildCard(row); };
    // Rows are looked up in the model at the moment of the tap and checked against its present
    // size, since each filter change or reload replaces them.
    list.open = [this](int row) {
        if (row >= 0 && row < m_model->vehicles().size())
            OfficeNavigation::go(AppRoutes::officeVehicle(m_model->vehicles().at(row).id));
    };
    list.longPress = [this](int row) { openActionsSheet(row); };
    list.emptyState = [this] { return buildEmptyState(); };
    // Inside the fleet hub the hub's page scrolls, cards and all.
    list.scrollsRows = !m_options.embedded;
    // The table scrolls sideways inside itself below its own minimum.
    list.tableMinimumWidth = 0;
    list.tabletColumns = 2;
    m_list = new OfficeListPage(std::move(list));
    // m_toolbarForm stays empty until the first render() has built a toolbar. Until then this
    // handler only fits the columns, because showToolbarForState() uses m_toolbar without checking
    // it.
    connect(m_list, &OfficeListPage::shown, this, [this] {
        // A turned tablet lays the list anew by itself; the toolbar follows it.
        if (m_toolbarForm && *m_toolbarForm != toolbarForm()) {
            buildToolbar(toolbarForm());
            showToolbarForState();
        }
        fitColumns();
    });
    column->addWidget(m_list, 1);
    m_retry = new QPushButton(QStringLiteral("Try again"));
    m_retry->setObjectName(QStringLiteral("retryButton"));
    m_retry->setProperty("variant", QStringLiteral("text"));
    m_retry->setIcon(MaterialIcons::icon(QStringLiteral("refresh"), 18, AppPalette::actionBlue));
    m_retry->hide();
    connect(m_retry, &QPushButton::clicked, this, &OfficeVehiclesScreen::refresh);
    column->addWidget(m_retry, 0, Qt::AlignHCenter);

    auto *outer = OfficeLayouts::column(this);
    // Embedded, the list goes in bare: no title, no scaffold filling the height and no F5 reload
    // of its own.
    if (m_options.embedded) {
        outer->addWidget(page);
    } else {
        OfficeScaffold::Options scaffold;
        scaffold.title = QStringLiteral("Vehicles");
        scaffold.subtitle = QStringLiteral("Fleet vehicles available for walkarounds and shifts.");
        scaffold.children = {page};
        scaffold.fillHeight = true;
        outer->addWidget(new OfficeScaffold(std::move(scaffold)));
        officeReloadOnF5(this, [this] { refresh(); });
    }
    // Must stay last: a load ends up in render(), which uses the toolbar slot, the list and the
    // retry button created above.
    refresh();
}

OfficeVehiclesScreen::~OfficeVehiclesScreen() = default;

// Null until buildTable() has run, which a frame showing cards may never do, so callers check the
// result as fitColumns() does.
QTableView *OfficeVehiclesScreen::table() const
{
    return m_table.data();
}

void OfficeVehiclesScreen::refresh()
{
    m_load.start([this] { return readAll(); }, QStringLiteral("office vehicles load"));
}

QCoro::Task<VehiclesBoardData> OfficeVehiclesScreen::readAll()
{
    if (m_options.load) {
        // The function is copied into the coroutine's frame. If it is a lambda that is itself a
        // coroutine, its captures live in the function object, which must outlast the await even
        // when the screen and m_options are gone.
        const std::function<QCoro::Task<VehiclesBoardData>()> given = m_options.load;
        VehiclesBoardData data = co_await given();
        co_return data;
    }
    // These three services serve only this read, so they are made on its first run and reused by
    // later refreshes. A screen that was given its own load never creates them.
    if (!m_usageService)
        m_usageService = std::make_shared<ShiftVehicleUsageService>();
    if (!m_defectService)
        m_defectService = std::make_shared<DefectService>();
    if (!m_checkService)
        m_checkService = std::make_shared<CheckService>();
    // Held here, so a list closed mid-load does not take the facades from its reads.
    const std::shared_ptr<VehicleService> vehicleService = m_vehicleService;
    const std::shared_ptr<ShiftVehicleUsageService> usageService = m_usageService;
    const std::shared_ptr<DefectService> defectService = m_defectService;
    const std::shared_ptr<CheckService> checkService = m_checkService;
    // The four reads go out together; the list waits for them in order. Every one is awaited
    // even after a failure, so none is still running on facades this frame lets go.
    QCoro::Task<QList<Vehicle>> vehiclesRead = vehicleService->getVehicles();
    // A QCoro task starts running when its function is called, not when it is awaited, so these
    // calls alone put the reads in flight side by side. Awaiting each one where it is called would
    // run them one after another.
    QCoro::Task<QList<ShiftVehicleUsage>> usagesRead = usageService->getActiveUsagesForCompany();
    QCoro::Task<QList<Defect>> defectsRead = defectService->getOpenDefects();
    QCoro::Task<QList<WalkaroundCheck>> checksRead = checkService->getSubmittedChecks();
    // Keeps the first failure in await order, not in time: if the usages fail at once and the
    // vehicles fail later, the vehicles' exception is the one rethrown. From here on only locals
    // are touched, because the screen may be destroyed while a read is pending.
    std::exception_ptr failure;
    QList<Vehicle> vehicles;
    QList<ShiftVehicleUsage> usages;
    QList<Defect> defects;
    QList<WalkaroundCheck> checks;
    try {
        vehicles = co_await std::move(vehiclesRead);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        usages = co_await std::move(usagesRead);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    try {
        defects = co_await std::move(defectsRead);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    try {
        checks = co_await std::move(checksRead);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    // One failed read fails the whole load. A board joined from the other three would, for
    // example, show vehicles without their defects as if they had none.
    if (failure)
        std::rethrow_exception(failure);
    co_return OfficeVehiclesRules::board(std::move(vehicles), usages, defects, checks);
}

bool OfficeVehiclesScreen::compact() const
{
    return !OfficeShellScope::useDesktopChrome(this);
}

// Both compact forms get the surface card, the icon-only add button and the count line. The filter
// control splits differently: wide and tablet share the chips, and only the phone form uses the
// combo box.
OfficeVehiclesScreen::ToolbarForm OfficeVehiclesScreen::toolbarForm() const
{
    if (!compact())
        return ToolbarForm::wide;
    return OfficeListPage::inHandheldTablet(this) ? ToolbarForm::tablet : ToolbarForm::phone;
}

void OfficeVehiclesScreen::showToolbarForState()
{
    // On the desktop search and add stay while loading and after a failure; the compact frame
    // shows only the state card (and a retry) until the list is there.
    const bool phone = m_toolbarForm != ToolbarForm::wide;
    m_toolbar->setVisible(!phone || m_load.isLoaded());
    m_retry->setVisible(phone && m_load.isFailed());
}

void OfficeVehiclesScreen::render()
{
    // An empty m_toolbarForm compares unequal to every form, so the first call always builds the
    // toolbar that the next step needs. It also comes before the switch because applyFilters()
    // reads the search box and writes the count line.
    const ToolbarForm form = toolbarForm();
    if (m_toolbarForm != form)
        buildToolbar(form);
    showToolbarForState();
    switch (m_load.state()) {
    case PageLoadState::loading:
        m_list->showLoading(QStringLiteral("Loading vehicles..."));
        break;
    case PageLoadState::failed:
        m_list->showFailure(QStringLiteral("Unable to load vehicles."));
        break;
    // An empty load takes the same path as a full one: the list is given a count of 0, and on a
    // compact frame buildEmptyState() tells a workplace without vehicles from a filter without
    // matches.
    case PageLoadState::loaded:
    case PageLoadState::empty:
        applyFilters();
        break;
    }
    // Sent last, when toolbar and list already show the new state. Later searches and filter
    // choices go straight to applyFilters() and do not send it.
    Q_EMIT stateShown();
}

void OfficeVehiclesScreen::buildToolbar(ToolbarForm form)
{
    // Read before the old toolbar is retired, as the search box goes with it; a turned tablet thus
    // keeps the typed text and the focus. The chosen status needs no such care, since it lives in
    // m_filter.
    const QString searchText = m_search ? m_search->text() : QString();
    const bool searchHadFocus = m_search && m_search->hasFocus();
    platform::ui::retireWidget(m_toolbar);
    // These point into the retired toolbar, and not every form makes them anew: wide has no count
    // line, and only the phone has the combo box. selectFilter() and applyCountLine() rely on null
    // to skip what the current form lacks.
    m_chips.clear();
    m_show = nullptr;
    m_countLine = nullptr;
    m_toolbarForm = form;
    // Here phone means either compact form, the tablet included. Only the test for
    // ToolbarForm::phone further down singles out the phone itself.
    const bool phone = form != ToolbarForm::wide;
    QWidget *toolbar = nullptr;
    QVBoxLayout *column = nullptr;
    if (phone) {
        auto *inner = new QWidget;
        column = new QVBoxLayout(inner);
        toolbar = new OfficeDashboardSurfaceCard(inner, QMargins(12, 12, 12, 12));
    } else {
        toolbar = new QWidget;
        column = new QVBoxLayout(toolbar);
        column->setContentsMargins(0, 0, 0, 0);
    }
    toolbar->setObjectName(QStringLiteral("vehiclesToolbar"));
    column->setSpacing(phone ? 8 : 12);
    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(AppSpacing::md);
    // The kept text goes in through the constructor, before textChanged is connected, so
    // rebuilding the toolbar does not set off a filter run.
    auto *search = new QLineEdit(searchText);
    m_search = search;
    search->setObjectName(QStringLiteral("vehicleSearchEdit"));
    search->setPlaceholderText(QStringLiteral("Search registration or nickname"));
    search->setAccessibleName(QStringLiteral("Search registration or nickname"));
    search->addAction(MaterialIcons::icon(QStringLiteral("search"), 18, AppPalette::slate),
                      QLineEdit::LeadingPosition);
    search->setStyleSheet(
        QStringLiteral("QLineEdit { background: white; border: 1px solid %1; border-radius: 8px;"
                       " padding: 6px 10px; min-height: 28px; color: %2; }")
            .arg(AppPalette::css(AppPalette::borderBlue), AppPalette::css(AppPalette::ink)));
    // Filtering works on the board already in memory, so it can run on each keystroke without
    // another read.
    connect(search, &QLineEdit::textChanged, this, &OfficeVehiclesScreen::applyFilters);
    searchRow->addWidget(search, 1);
    auto *add = new QPushButton(phone ? QString() : QStringLiteral("Add vehicle"));
    add->setObjectName(QStringLiteral("addVehicleButton"));
    add->setToolTip(QStringLiteral("Add vehicle"));
    add->setAccessibleName(QStringLiteral("Add vehicle"));
    add->setIcon(MaterialIcons::icon(QStringLiteral("add"), phone ? 22 : 18, AppPalette::white));
    if (phone) {
        // A radius of 22, half the 44 pixel side, makes the button a circle, so the two numbers
        // have to change together. It has no text in this form; the tooltip and accessible name
        // carry its label.
        add->setFixedSize(44, 44);
        add->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; border: none; border-radius: 22px;"
                           " padding: 0; } QPushButton:hover { background: %2; }")
                .arg(AppPalette::css(AppPalette::brandBlue),
                     AppPalette::css(AppPalette::actionBlue)));
    }
    connect(add, &QPushButton::clicked, this, [this] {
        platform::runDetached(openEditor(std::nullopt), QStringLiteral("vehicle editor"));
    });
    searchRow->addWidget(add);
    column->addLayout(searchRow);

    if (form == ToolbarForm::phone) {
        // A phone has no room for six chips: it asks through a list.
        auto *showRow = new QHBoxLayout;
        auto *showLabel = new QLabel(QStringLiteral("Show"));
        OfficeFonts::apply(showLabel, AppType::label, AppWeight::semiBold, AppPalette::slate);
        showRow->addWidget(showLabel);
        auto *show = new QComboBox;
        show->setObjectName(QStringLiteral("vehicleFilterCombo"));
        show->setAccessibleName(QStringLiteral("Show"));
        for (const VehicleListFilter value : OfficeVehiclesRules::filters())
            show->addItem(OfficeVehiclesRules::filterLabel(value));
        show->setCurrentIndex(int(OfficeVehiclesRules::filters().indexOf(m_filter)));
        // The index is a position in filters(), not the enum's value, and is mapped back through
        // the same list. activated fires only for a user's choice, so selectFilter() can set the
        // current index without being called again.
        connect(show, &QComboBox::activated, this, [this](int index) {
            if (index >= 0 && index < OfficeVehiclesRules::filters().size())
                selectFilter(OfficeVehiclesRules::filters().at(index));
        });
        m_show = show;
        showLabel->setBuddy(show);
        showRow->addWidget(show, 1);
        column->addLayout(showRow);
    } else {
        // The chips wrap onto a second row in a narrow window rather than squeezing their labels.
        auto *chipRow = new QWidget;
        chipRow->setObjectName(QStringLiteral("vehicleFilterChips"));
        auto *chips = new FlowLayout(chipRow, 8, 8);
        chips->setContentsMargins(0, 0, 0, 0);
        for (const VehicleListFilter value : OfficeVehiclesRules::filters()) {
            auto *chip = new QPushButton(OfficeVehiclesRules::filterLabel(value));
            chip->setObjectName(QStringLiteral("vehicleFilterChip"));
            chip->setCheckable(true);
            chip->setChecked(value == m_filter);
            OfficeChips::applyChoiceStyle(chip);
            // Clicking the chip that is already on makes Qt uncheck it; selectFilter() then sets
            // each chip from the chosen value, which turns it back on. Since setChecked() does not
            // emit clicked, this does not loop.
            connect(chip, &QPushButton::clicked, this, [this, value] { selectFilter(value); });
            chips->addWidget(chip);
            m_chips.append({value, chip});
        }
        column->addWidget(chipRow);
    }
    if (phone) {
        auto *count = new QLabel;
        count->setObjectName(QStringLiteral("vehicleCountLine"));
        OfficeFonts::apply(count, AppType::caption, AppWeight::regular, AppPalette::slate);
        m_countLine = count;
        column->addWidget(count);
    }
    m_toolbar = toolbar;
    m_toolbarSlot->addWidget(toolbar);
    // A rebuild after a turned tablet is not followed by applyFilters(), so the new label takes
    // its count from the rows the model already holds.
    if (m_load.data())
        applyCountLine();
    if (searchHadFocus)
        search->setFocus();
}

QWidget *OfficeVehiclesScreen::buildTable()
{
    QTableView *table = OfficeListPage::table(
        QStringLiteral("vehiclesTable"), m_model, 56, [this](const QModelIndex &index) {
            // Clicks in the actions column belong to the delegate, whose signals switch the
            // vehicle or open the editor. Without this test such a click would also leave the
            // page.
            if (!index.isValid() || index.column() == OfficeVehiclesTableModel::actionsColumn
                || index.row() >= m_model->vehicles().size())
                return;
            OfficeNavigation::go(AppRoutes::officeVehicle(m_model->vehicles().at(index.row()).id));
        });
    // setItemDelegate() does not take ownership, so the table is made the delegate's parent and
    // frees it.
    auto *delegate = new OfficeVehiclesDelegate(table);
    table->setItemDelegate(delegate);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setWordWrap(true);
    table->setTextElideMode(Qt::ElideRight);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setMinimumHeight(240);
    table->setStyleSheet(
        QStringLiteral("QTableView { background: white; border: 1px solid %1;"
                       " border-radius: 12px; }"
                       " QTableView::item { border-bottom: 1px solid %1; padding: 0 8px; }"
                       " QHeaderView::section { background: %2; color: %3; font-weight: 700;"
                       " border: none; padding: 10px 8px; }")
            .arg(AppPalette::css(AppPalette::borderBlue), AppPalette::css(AppPalette::workspace),
                 AppPalette::css(AppPalette::slate)));
    table->setAccessibleName(QStringLiteral("Vehicles"));
    connect(delegate, &OfficeVehiclesDelegate::activeToggled, this, [this](int row, bool active) {
        if (row >= m_model->vehicles().size())
            return;
        platform::runDetached(setActive(m_model->vehicles().at(row).id, active),
                              QStringLiteral("vehicle active switch"));
    });
    connect(delegate, &OfficeVehiclesDelegate::editRequested, this, [this](int row) {
        if (row >= m_model->vehicles().size())
            return;
        platform::runDetached(openEditor(m_model->vehicles().at(row)),
                              QStringLiteral("vehicle editor"));
    });
    m_table = table;
    return table;
}

QWidget *OfficeVehiclesScreen::buildCard(int row)
{
    // The rows come from the model but the usages and defects come from the board, so a card needs
    // both; null stands for no card.
    if (row < 0 || row >= m_model->vehicles().size() || !m_load.data())
        return nullptr;
    const Vehicle &vehicle = m_model->vehicles().at(row);
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("vehicleCard"));
    card->setAccessibleName(vehicle.registration);
    auto *across = OfficeLayouts::row(card, 8);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(AppSpacing::xs);
    auto *registration = new QLabel(vehicle.registration);
    registration->setObjectName(QStringLiteral("vehicleCardRegistration"));
    // A card of the tablet's grid has the room to lead with a larger registration.
    OfficeFonts::apply(registration, m_list->inGrid() ? 17 : 15, AppWeight::bold, AppPalette::ink);
    lines->addWidget(registration);
    const QString subtitle = OfficeVehiclesRules::cardSubtitle(vehicle);
    if (!subtitle.isEmpty()) {
        auto *sub = new QLabel(subtitle);
        sub->setObjectName(QStringLiteral("vehicleCardSubtitle"));
        OfficeFonts::apply(sub, AppType::label, AppWeight::regular, AppPalette::ink);
        lines->addWidget(sub);
    }
    const QString details = OfficeVehiclesRules::cardDetailText(vehicle, *m_load.data());
    if (!details.isEmpty()) {
        // value() gives 0 for a vehicle with no entry, which keeps the line slate. One open defect
        // is enough to colour the whole details line, not just its defect part.
        const bool defects = m_load.data()->openDefectCountByVehicleId.value(vehicle.id) > 0;
        auto *detail = new QLabel(details);
        detail->setObjectName(QStringLiteral("vehicleCardDetails"));
        // Dark amber: the badge amber is too light to read as text on white.
        OfficeFonts::apply(detail, AppType::caption, AppWeight::regular,
                           defects ? QColor(0xB4, 0x53, 0x09) : AppPalette::slate);
        detail->setWordWrap(true);
        lines->addWidget(detail);
    }
    auto *chips = new QHBoxLayout;
    chips->setSpacing(AppSpacing::sm);
    chips->addWidget(new VehicleOperationalStatusChip(vehicle.operationalStatus));
    if (!vehicle.isActive) {
        auto *inactive = new QLabel(QStringLiteral("Inactive"));
        inactive->setObjectName(QStringLiteral("vehicleCardInactive"));
        OfficeFonts::apply(inactive, AppType::caption, AppWeight::semiBold, AppPalette::slate);
        chips->addWidget(inactive);
    }
    chips->addStretch(1);
    lines->addLayout(chips);
    across->addLayout(lines, 1);
    auto *chevron = new QLabel;
    chevron->setPixmap(
        MaterialIcons::icon(QStringLiteral("chevron_right"), 22, AppPalette::grey).pixmap(22, 22));
    across->addWidget(chevron, 0, Qt::AlignVCenter);
    return card;
}

QWidget *OfficeVehiclesScreen::buildEmptyState()
{
    // Splits the two reasons for an empty list. On a compact frame, 0 loaded vehicles give "No
    // vehicles added yet." with an add button, even if a search is typed; 12 loaded with none
    // passing give the no-match text and a way to clear the filters. The desktop shows one card
    // for both, as its toolbar stays in view.
    const bool none = !m_load.data() || m_load.data()->vehicles.isEmpty();
    if (!compact() || !m_load.data()) {
        auto *card = new AsyncStateCard(QStringLiteral("local_shipping"),
                                        QStringLiteral("No vehicles match these filters."));
        card->setObjectName(QStringLiteral("noMatchCard"));
        return card;
    }
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setSpacing(AppSpacing::md);
    auto *icon = new QLabel;
    icon->setPixmap(MaterialIcons::icon(QStringLiteral("local_shipping"), 40, AppPalette::slate)
                        .pixmap(40, 40));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *text = new QLabel(none ? QStringLiteral("No vehicles added yet.")
                                 : QStringLiteral("No vehicles match these filters."));
    text->setObjectName(QStringLiteral("noVehiclesText"));
    OfficeFonts::apply(text, AppType::body, AppWeight::semiBold, AppPalette::ink);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    if (none) {
        auto *add = new QPushButton(QStringLiteral("Add vehicle"));
        add->setObjectName(QStringLiteral("emptyAddVehicleButton"));
        add->setIcon(MaterialIcons::icon(QStringLiteral("add"), 18, AppPalette::white));
        connect(add, &QPushButton::clicked, this, [this] {
            platform::runDetached(openEditor(std::nullopt), QStringLiteral("vehicle editor"));
        });
        column->addWidget(add, 0, Qt::AlignHCenter);
    } else if (OfficeVehiclesRules::hasActiveFilters(m_search ? m_search->text() : QString(),
                                                     m_filter)) {
        auto *clear = new QPushButton(QStringLiteral("Clear filters"));
        clear->setObjectName(QStringLiteral("clearFiltersButton"));
        clear->setProperty("variant", QStringLiteral("text"));
        connect(clear, &QPushButton::clicked, this, &OfficeVehiclesScreen::clearFilters);
        column->addWidget(clear, 0, Qt::AlignHCenter);
    }
    auto *card = new OfficeDashboardSurfaceCard(inner, QMargins(16, 24, 16, 24));
    card->setObjectName(QStringLiteral("noMatchCard"));
    return card;
}

void OfficeVehiclesScreen::openActionsSheet(int row)
{
    if (row < 0 || row >= m_model->vehicles().size())
        return;
    // A copy, because a reload can replace the model's rows while the sheet is open. The toggle
    // entry also works from it, so it does what its label said when the sheet opened: "Mark
    // inactive" always sends false.
    const Vehicle vehicle = m_model->vehicles().at(row);
    QPointer<QDialog> sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("vehicleActionsSheet"));
    platform::ui::setDialogPresentation(sheet, platform::ui::DialogPresentation::sheet);
    sheet->setWindowTitle(vehicle.registration);
    auto *layout = new QVBoxLayout(sheet);
    layout->setSpacing(AppSpacing::xs);
    const auto entry = [&layout](const QString &name, const QString &icon, const QString &text) {
        auto *button = new QPushButton(MaterialIcons::icon(icon, 22, AppPalette::ink), text);
        button->setObjectName(name);
        button->setProperty("variant", QStringLiteral("text"));
        button->setMinimumHeight(48);
        button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 12px; }"));
        layout->addWidget(button);
        return button;
    };
    QPushButton *edit = entry(QStringLiteral("editVehicleEntry"), QStringLiteral("edit"),
                              QStringLiteral("Edit vehicle"));
    QPushButton *toggle
        = entry(QStringLiteral("toggleActiveEntry"),
                vehicle.isActive ? QStringLiteral("pause") : QStringLiteral("play_arrow"),
                vehicle.isActive ? QStringLiteral("Mark inactive") : QStringLiteral("Mark active"));
    // Each entry closes the sheet first, then acts, so the editor never opens under it.
    connect(edit, &QPushButton::clicked, this, [this, sheet, vehicle] {
        if (sheet)
            sheet->accept();
        platform::runDetached(openEditor(vehicle), QStringLiteral("vehicle editor"));
    });
    connect(toggle, &QPushButton::clicked, this, [this, sheet, vehicle] {
        if (sheet)
            sheet->accept();
        platform::runDetached(setActive(vehicle.id, !vehicle.isActive),
                              QStringLiteral("vehicle active switch"));
    });
    // The sheet is passed as a parameter rather than captured. The lambda is a temporary that is
    // gone after this statement, while a coroutine keeps its parameters in its own frame across
    // the await.
    platform::runDetached(
        [](QPointer<QDialog> shown) -> QCoro::Task<> {
            co_await platform::ui::openAndAwait(shown);
            // The sheet is a child of the screen and may already have been destroyed with it.
            // deleteLater() is used because the sheet closes from its own buttons' click handlers,
            // which may still be running.
            if (shown)
                shown->deleteLater();
        }(sheet),
        QStringLiteral("vehicle actions sheet"));
}

void OfficeVehiclesScreen::clearFilters()
{
    // One change: the search's own signal would filter once before the status is reset.
    if (m_search) {
        const QSignalBlocker quiet(m_search);
        m_search->clear();
    }
    // This filters even when the status was already "all", which is what applies the search text
    // cleared silently above.
    selectFilter(VehicleListFilter::all);
}

void OfficeVehiclesScreen::applyFilters()
{
    // Text typed or a status chosen before the first load is not lost: it stays in the search box
    // and m_filter, and render() applies it when the data arrives.
    if (!m_load.data())
        return;
    const QString search = m_search ? m_search->text() : QString();
    // The model gets the whole board beside the filtered rows, since usages, defects and readings
    // are kept there by vehicle id. It has to be filled first: the count line and the list both go
    // by its rows.
    m_model->setRows(OfficeVehiclesRules::filtered(*m_load.data(), search, m_filter),
                     *m_load.data());
    applyCountLine();
    m_list->showList(m_model->rowCount());
}

void OfficeVehiclesScreen::applyCountLine()
{
    if (!m_countLine || !m_load.data())
        return;
    // The model knows only the rows that passed, so the total is taken from the board: 7 rows out
    // of 12 loaded vehicles read "7 of 12 vehicles".
    const QString count
        = OfficeVehiclesRules::countLine(m_model->rowCount(), int(m_load.data()->vehicles.size()));
    m_countLine->setText(count);
    m_countLine->setVisible(!count.isEmpty());
}

void OfficeVehiclesScreen::selectFilter(VehicleListFilter filter)
{
    // m_filter is the one record of the choice, and a new toolbar sets its chips or combo box from
    // it. It is stored before applyFilters(), which reads it.
    m_filter = filter;
    for (const auto &[value, chip] : std::as_const(m_chips)) {
        if (chip)
            chip->setChecked(value == filter);
    }
    if (m_show)
        m_show->setCurrentIndex(int(OfficeVehiclesRules::filters().indexOf(filter)));
    applyFilters();
}

// The id is taken by value because the coroutine can outlast the row it came from.
QCoro::Task<> OfficeVehiclesScreen::setActive(QString vehicleId, bool active)
{
    // Once the await returns, the screen may be gone, so self is tested before any member is used.
    // The service is held in a local for the same reason.
    QPointer<OfficeVehiclesScreen> self(this);
    const std::shared_ptr<VehicleService> service = m_vehicleService;
    // A refusal leaves the list as it is and goes to the detached-task handler.
    co_await service->setVehicleActive(active, vehicleId);
    // Reloads instead of changing the one row, since the switch can move the vehicle out of the
    // chosen filter and alter the count.
    if (self)
        refresh();
}

// No vehicle means the editor is opened to add one. As in setActive(), the argument is held by
// value and the screen is checked again after the await; closing without saving costs no reload.
QCoro::Task<> OfficeVehiclesScreen::openEditor(std::optional<Vehicle> vehicle)
{
    QPointer<OfficeVehiclesScreen> self(this);
    VehicleEditorRequest request;
    request.vehicle = std::move(vehicle);
    bool saved = false;
    if (m_options.openEditor) {
        const auto given = m_options.openEditor;
        saved = co_await given(QPointer<QWidget>(this), m_vehicleService, std::move(request));
    } else {
        saved = co_await showOfficeVehicleEditor(QPointer<QWidget>(this), m_vehicleService,
                                                 std::move(request));
    }
    if (saved && self)
        refresh();
}

void OfficeVehiclesScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Built before it was placed, the page learns its frame's chrome once it is laid out there.
    if (m_toolbarForm != toolbarForm())
        render();
    // Column widths are shares of the viewport, so they are worked out again on each resize.
    fitColumns();
}

// Shares the table's width among the columns by weight. It is also called when no table was built,
// hence the early return.
void OfficeVehiclesScreen::fitColumns()
{
    if (!m_table)
        return;
    int total = 0;
    for (int column = 0; column < OfficeVehiclesTableModel::actionsColumn; ++column)
        total += OfficeVehiclesTableModel::columnWeight(column);
    // Never narrower than 980; below that the table scrolls sideways.
    const int width
        = std::max(980, m_table->viewport()->width()) - OfficeVehiclesTableModel::actionsWidth;
    // The fixed actions width is taken off first and the rest is split by weight: 600 pixels over
    // weights 3, 2 and 1 give 300, 200 and 100. Integer division rounds down, so the columns can
    // fall short by less than a pixel each but never exceed the width and cause a needless scroll
    // bar.
    for (int column = 0; column < OfficeVehiclesTableModel::actionsColumn; ++column)
        m_table->setColumnWidth(column,
                                width * OfficeVehiclesTableModel::columnWeight(column) / total);
    m_table->setColumnWidth(OfficeVehiclesTableModel::actionsColumn,
                            OfficeVehiclesTableModel::actionsWidth);
    // Inside another page the table shows every row and the page scrolls, rather than a short
    // window scrolling inside it.
    if (m_options.embedded)
        OfficeListPage::showAllRows(m_table);
}
