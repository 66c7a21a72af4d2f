#include "screens/office/fleet/office_vehicles_screen.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "checks/check_service.h"
#include "checks/defect_service.h"
#include "fleet/shift_vehicle_usage_service.h"
#include "fleet/vehicle_service.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/ui/retire_widget.h"
#include "screens/office/fleet/office_vehicles_table_model.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/flow_layout.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"

Q_LOGGING_CATEGORY(lcOfficeVehicles, "plimsorra.office.vehicles")

OfficeVehiclesScreen::OfficeVehiclesScreen(QWidget *parent)
    : OfficeVehiclesScreen(Options{}, parent)
{ }

OfficeVehiclesScreen::OfficeVehiclesScreen(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_vehicleService(std::make_shared<VehicleService>())
{
    setObjectName(QStringLiteral("officeVehiclesScreen"));
    m_model = new OfficeVehiclesTableModel(this);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // The toolbar stays while loading and after a failure, so search and add are always there.
    auto *toolbar = new QHBoxLayout;
    toolbar->setSpacing(12);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("vehicleSearchEdit"));
    m_search->setPlaceholderText(QStringLiteral("Search registration or nickname"));
    m_search->setAccessibleName(QStringLiteral("Search registration or nickname"));
    m_search->addAction(MaterialIcons::icon(QStringLiteral("search"), 18, OfficePalette::slate),
                        QLineEdit::LeadingPosition);
    m_search->setStyleSheet(
        QStringLiteral("QLineEdit { background: white; border: 1px solid %1; border-radius: 8px;"
                       " padding: 6px 10px; min-height: 28px; color: %2; }")
            .arg(OfficePalette::css(OfficePalette::borderBlue),
                 OfficePalette::css(OfficePalette::ink)));
    connect(m_search, &QLineEdit::textChanged, this, &OfficeVehiclesScreen::applyFilters);
    toolbar->addWidget(m_search, 1);
    auto *add = new QPushButton(QStringLiteral("Add vehicle"));
    add->setObjectName(QStringLiteral("addVehicleButton"));
    add->setToolTip(QStringLiteral("Add vehicle"));
    add->setIcon(MaterialIcons::icon(QStringLiteral("add"), 18, OfficePalette::white));
    connect(add, &QPushButton::clicked, this, [this] {
        platform::runDetached(openEditor(std::nullopt), QStringLiteral("vehicle editor"));
    });
    toolbar->addWidget(add);
    column->addLayout(toolbar);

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
        connect(chip, &QPushButton::clicked, this, [this, value] { selectFilter(value); });
        chips->addWidget(chip);
        m_chips.append({value, chip});
    }
    column->addWidget(chipRow);

    m_body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_body, 1);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (m_options.embedded) {
        outer->addWidget(page);
    } else {
        OfficeScaffold::Options scaffold;
        scaffold.title = QStringLiteral("Vehicles");
        scaffold.subtitle = QStringLiteral("Fleet vehicles available for walkarounds and shifts.");
        scaffold.children = {page};
        scaffold.fillHeight = true;
        outer->addWidget(new OfficeScaffold(std::move(scaffold)));
        auto *reload = new QShortcut(QKeySequence(Qt::Key_F5), this);
        reload->setContext(Qt::WidgetWithChildrenShortcut);
        connect(reload, &QShortcut::activated, this, &OfficeVehiclesScreen::refresh);
    }
    refresh();
}

OfficeVehiclesScreen::~OfficeVehiclesScreen() = default;

QTableView *OfficeVehiclesScreen::table() const
{
    return m_table.data();
}

void OfficeVehiclesScreen::refresh()
{
    m_state = State::loading;
    m_data.reset();
    render();
    platform::runDetached(load(m_loads.next()), QStringLiteral("office vehicles load"));
}

QCoro::Task<VehiclesBoardData> OfficeVehiclesScreen::readAll()
{
    if (m_options.load) {
        const std::function<QCoro::Task<VehiclesBoardData>()> given = m_options.load;
        VehiclesBoardData data = co_await given();
        co_return data;
    }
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
    QCoro::Task<QList<ShiftVehicleUsage>> usagesRead = usageService->getActiveUsagesForCompany();
    QCoro::Task<QList<Defect>> defectsRead = defectService->getOpenDefects();
    QCoro::Task<QList<WalkaroundCheck>> checksRead = checkService->getSubmittedChecks();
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
    if (failure)
        std::rethrow_exception(failure);
    co_return OfficeVehiclesRules::board(std::move(vehicles), usages, defects, checks);
}

QCoro::Task<> OfficeVehiclesScreen::load(platform::Generation::Ticket ticket)
{
    QPointer<OfficeVehiclesScreen> self(this);
    try {
        VehiclesBoardData data = co_await readAll();
        if (!self || !ticket.isCurrent())
            co_return;
        m_data = std::move(data);
        m_state = State::loaded;
    } catch (const std::exception &error) {
        if (!self || !ticket.isCurrent())
            co_return;
        qCWarning(lcOfficeVehicles).noquote()
            << "Vehicles not loaded:" << platform::logSummaryOf(error);
        m_state = State::failed;
    }
    render();
}

void OfficeVehiclesScreen::render()
{
    QWidget *content = nullptr;
    switch (m_state) {
    case State::loading:
        content = new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                     QStringLiteral("Loading vehicles..."), true);
        break;
    case State::failed:
        content = new AsyncStateCard(QStringLiteral("error_outline"),
                                     QStringLiteral("Unable to load vehicles."));
        break;
    case State::loaded: {
        auto *holder = new QWidget;
        holder->setObjectName(QStringLiteral("vehiclesContent"));
        auto *column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        auto *noMatch = new AsyncStateCard(QStringLiteral("local_shipping"),
                                           QStringLiteral("No vehicles match these filters."));
        noMatch->setObjectName(QStringLiteral("noMatchCard"));
        m_noMatch = noMatch;
        column->addWidget(noMatch);
        auto *table = new QTableView;
        table->setObjectName(QStringLiteral("vehiclesTable"));
        table->setModel(m_model);
        auto *delegate = new OfficeVehiclesDelegate(table);
        table->setItemDelegate(delegate);
        table->setSelectionMode(QAbstractItemView::NoSelection);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setShowGrid(false);
        table->setWordWrap(true);
        table->setTextElideMode(Qt::ElideRight);
        table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        table->verticalHeader()->hide();
        table->verticalHeader()->setDefaultSectionSize(56);
        table->horizontalHeader()->setHighlightSections(false);
        table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        table->setMinimumHeight(240);
        table->setStyleSheet(
            QStringLiteral("QTableView { background: white; border: 1px solid %1;"
                           " border-radius: 12px; }"
                           " QTableView::item { border-bottom: 1px solid %1; padding: 0 8px; }"
                           " QHeaderView::section { background: %2; color: %3; font-weight: 700;"
                           " border: none; padding: 10px 8px; }")
                .arg(OfficePalette::css(OfficePalette::borderBlue),
                     OfficePalette::css(OfficePalette::workspace),
                     OfficePalette::css(OfficePalette::slate)));
        table->setAccessibleName(QStringLiteral("Vehicles"));
        const auto open = [this](const QModelIndex &index) {
            if (!index.isValid() || index.column() == OfficeVehiclesTableModel::actionsColumn
                || index.row() >= m_model->vehicles().size())
                return;
            OfficeNavigation::go(AppRoutes::officeVehicle(m_model->vehicles().at(index.row()).id));
        };
        connect(table, &QTableView::clicked, this, open);
        connect(table, &QTableView::activated, this, open);
        connect(delegate, &OfficeVehiclesDelegate::activeToggled, this,
                [this](int row, bool active) {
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
        column->addWidget(table, 1);
        content = holder;
        break;
    }
    }
    platform::ui::retireWidget(m_content);
    m_content = content;
    m_body->layout()->addWidget(content);
    content->show();
    if (m_state == State::loaded)
        applyFilters();
    Q_EMIT stateShown();
}

void OfficeVehiclesScreen::applyFilters()
{
    if (!m_data)
        return;
    m_model->setRows(OfficeVehiclesRules::filtered(*m_data, m_search->text(), m_filter), *m_data);
    const bool empty = m_model->rowCount() == 0;
    if (m_noMatch)
        m_noMatch->setVisible(empty);
    if (m_table)
        m_table->setVisible(!empty);
    fitColumns();
}

void OfficeVehiclesScreen::selectFilter(VehicleListFilter filter)
{
    m_filter = filter;
    for (const auto &[value, chip] : std::as_const(m_chips))
        chip->setChecked(value == filter);
    applyFilters();
}

QCoro::Task<> OfficeVehiclesScreen::setActive(QString vehicleId, bool active)
{
    QPointer<OfficeVehiclesScreen> self(this);
    const std::shared_ptr<VehicleService> service = m_vehicleService;
    // A refusal leaves the list as it is and goes to the detached-task handler.
    co_await service->setVehicleActive(active, vehicleId);
    if (self)
        refresh();
}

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
    fitColumns();
}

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
    for (int column = 0; column < OfficeVehiclesTableModel::actionsColumn; ++column)
        m_table->setColumnWidth(column,
                                width * OfficeVehiclesTableModel::columnWeight(column) / total);
    m_table->setColumnWidth(OfficeVehiclesTableModel::actionsColumn,
                            OfficeVehiclesTableModel::actionsWidth);
    // Inside another page the table shows every row and the page scrolls, rather than a short
    // window scrolling inside it.
    if (m_options.embedded) {
        // Room for the sideways scroll bar whenever the columns are wider than the view, also
        // before the bar has first been shown.
        const bool sideways = m_table->horizontalHeader()->length() > m_table->viewport()->width();
        const int scrollBar = sideways || m_table->horizontalScrollBar()->isVisible()
            ? m_table->horizontalScrollBar()->sizeHint().height()
            : 0;
        // The header's own height is not known until it is first laid out; its hint is.
        const int header = std::max(m_table->horizontalHeader()->height(),
                                    m_table->horizontalHeader()->sizeHint().height());
        m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_table->setFixedHeight(header + m_table->verticalHeader()->length()
                                + 2 * m_table->frameWidth() + scrollBar);
    }
}
