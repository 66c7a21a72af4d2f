/*
 * Shows a filterable register of defects, with summary counts above a list that opens a defect's
 * page when a row is chosen. A refresh has `PageLoad` run `readAll()`, and `render()` then shows
 * loading, failure or the loaded data. `buildLoaded()` makes the counts and filter controls, while
 * `applyFilters()` narrows the loaded defects into the table model, which both the table and the
 * phone-style rows read. The chosen filters live in `m_filter` rather than in the controls, so
 * they survive each rebuild of the header. Changing a filter works on data already in memory and
 * starts no new load.
 */
#include "screens/office/defects/office_defects_screen.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QResizeEvent>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "checks/check_formatters.h"
#include "checks/defect_service.h"
#include "fleet/vehicle_service.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/ui/retire_widget.h"
#include "screens/office/defects/office_defects_table_model.h"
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

Q_LOGGING_CATEGORY(lcOfficeDefects, "plimsorra.office.defects")

namespace office_defects_screen_detail {

// Builds one count card. The card's accessible name joins the label and the number, as in
// "Critical: 3", so the pair can be read out as one phrase.
QWidget *defectsSummaryTile(const QString &objectName, const QString &label, int count, bool alarm)
{
    auto *inner = new QWidget;
    auto *column = OfficeLayouts::column(inner, 4);
    auto *value = new QLabel(QString::number(count));
    value->setObjectName(QStringLiteral("summaryCount"));
    value->setFont(OfficeFonts::font(26, AppWeight::bold));
    // Red needs both the alarm flag and a count above zero: an alarm tile at 0 stays in ink, and
    // so does a tile without the flag at 7.
    const QColor colour = alarm && count > 0 ? AppPalette::red : AppPalette::ink;
    value->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::css(colour)));
    column->addWidget(value);
    auto *name = new QLabel(label);
    name->setTextFormat(Qt::PlainText);
    name->setObjectName(QStringLiteral("summaryLabel"));
    name->setWordWrap(true);
    name->setFont(OfficeFonts::font(12));
    name->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::css(AppPalette::slate)));
    column->addWidget(name);
    column->addStretch(1);
    auto *card = new OfficeDashboardSurfaceCard(inner);
    card->setObjectName(objectName);
    card->setAccessibleName(label + QStringLiteral(": ") + QString::number(count));
    return card;
}

// Puts a caption above a field and ties the two together, as buddy and as accessible name. The
// returned holder's layout takes over the field, so the caller adds the holder, not the field, to
// its own layout.
QWidget *defectsLabelled(const QString &label, QWidget *field)
{
    auto *holder = new QWidget;
    auto *column = OfficeLayouts::column(holder, 4);
    auto *name = new QLabel(label);
    name->setTextFormat(Qt::PlainText);
    name->setFont(OfficeFonts::font(AppType::caption, AppWeight::semiBold));
    name->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::css(AppPalette::slate)));
    name->setBuddy(field);
    column->addWidget(name);
    column->addWidget(field);
    field->setAccessibleName(label);
    return holder;
}

// The sheet is put together on the first call and the same string is returned by reference after
// that.
const QString &defectsFieldSheet()
{
    static const QString sheet
        = QStringLiteral("QComboBox, QLineEdit { background: %1; border: none; border-radius: 8px;"
                         " padding: 6px 10px; min-height: 28px; color: %2; }")
              .arg(AppPalette::css(AppPalette::workspace), AppPalette::css(AppPalette::ink));
    return sheet;
}

// Makes a wrapped label for text that comes from a defect. Plain text format makes a value such as
// "<b>brakes</b>" appear as typed instead of being taken as markup.
QLabel *defectsRowText(const QString &text, int size, AppWeight::Weight weight, const QColor &color)
{
    QLabel *label = OfficeFonts::wrappedLabel(text, size, weight, color);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace office_defects_screen_detail

namespace odsd2 = office_defects_screen_detail;

OfficeDefectsScreen::OfficeDefectsScreen(QWidget *parent)
    : OfficeDefectsScreen(Options{}, parent)
{ }

// Wires the model, list page and reload controls together. The load is given `render()` as its
// callback, and `render()` uses `m_list`, so no load may start before the list page exists.
OfficeDefectsScreen::OfficeDefectsScreen(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_load(this, [this] { render(); })
{
    m_load.setKeepWhileLoading(true);
    m_load.setFailureLog(lcOfficeDefects(), "Defects not loaded:");
    setObjectName(QStringLiteral("officeDefectsScreen"));
    // Made ahead of the list page, whose callbacks for the table, the rows and opening all read
    // this model.
    m_model = new OfficeDefectsTableModel(this);
    auto *page = new QWidget;
    auto *column = OfficeLayouts::column(page, 12);
    auto *headerRow = new QHBoxLayout;
    headerRow->addStretch(1);
    auto *refreshButton = new QToolButton;
    refreshButton->setObjectName(QStringLiteral("refreshButton"));
    refreshButton->setToolTip(QStringLiteral("Refresh"));
    refreshButton->setAccessibleName(QStringLiteral("Refresh"));
    refreshButton->setIcon(MaterialIcons::icon(QStringLiteral("refresh"), 22, AppPalette::ink));
    refreshButton->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background:"
                       " transparent; min-width: 40px; min-height: 40px; }"));
    connect(refreshButton, &QToolButton::clicked, this, &OfficeDefectsScreen::refresh);
    headerRow->addWidget(refreshButton);
    column->addLayout(headerRow);
    OfficeListPage::Options list;
    list.table = [this] { return buildTable(); };
    list.row = [this](int row) { return buildDefectRow(row); };
    // The row is checked against the current model because filtering can shorten it. The route is
    // built from the defect's id, since a row number changes meaning with each filter.
    list.open = [this](int row) {
        if (row >= 0 && row < m_model->defects().size())
            OfficeNavigation::go(AppRoutes::officeDefect(m_model->defects().at(row).id));
    };
    list.emptyIcon = QStringLiteral("warning_amber");
    list.emptyText = QStringLiteral("No defects match the current filters.");
    list.emptyName = QStringLiteral("noMatchCard");
    m_list = new OfficeListPage(std::move(list));
    connect(m_list, &OfficeListPage::shown, this, [this] {
        // The counts and filters take the phone's arrangement, or leave it, with the list.
        if (m_load.isLoaded() && m_list->state() == OfficeListPage::State::list
            && m_list->form() != m_headerForm) {
            // The new header reads its selections and search text back from `m_filter`, so a
            // change of form loses no filter. `buildLoaded()` also updates `m_headerForm`, which
            // is what stops a later signal for the same form from rebuilding again. The model
            // keeps its rows, as the filters themselves have not changed.
            m_list->setHeader(buildLoaded());
            m_list->showList(m_model->rowCount());
        }
        fitColumns();
    });
    column->addWidget(m_list, 1);

    // No title of its own: the shell's header names the page, and its back control (or the
    // phone's Checks destination) leads back to the checks hub.
    OfficeScaffold::Options scaffold;
    scaffold.children = {page};
    scaffold.fillHeight = true;
    OfficeLayouts::column(this)->addWidget(new OfficeScaffold(std::move(scaffold)));
    officeReloadOnF5(this, [this] { refresh(); });
    // The first load comes last, once everything `render()` touches has been created.
    refresh();
}

// Defined here, where the service classes are complete types, as destroying the services the
// screen owns requires.
OfficeDefectsScreen::~OfficeDefectsScreen() = default;

// Null until `buildTable()` has run, so callers must check it.
QTableView *OfficeDefectsScreen::table() const
{
    return m_table.data();
}

void OfficeDefectsScreen::refresh()
{
    m_load.start([this] { return readAll(); }, QStringLiteral("office defects load"));
}

// Reads the defects and vehicles, then passes both through `withCurrentVehicleStatus()`, so later
// code works on the merged list. A loader given in the options replaces both services but gets the
// same merging step. If the screen is destroyed during the defects read, the task ends with a
// `StateError`.
QCoro::Task<OfficeDefectsPageData> OfficeDefectsScreen::readAll()
{
    if (m_options.load) {
        // The function is copied into the coroutine's own frame. If the screen and its options
        // went away during the wait, a coroutine lambda's captures would otherwise go with them.
        // After the wait only the local `data` is used.
        const std::function<QCoro::Task<OfficeDefectsPageData>()> given = m_options.load;
        OfficeDefectsPageData data = co_await given();
        data.defects
            = OfficeDefectRules::withCurrentVehicleStatus(std::move(data.defects), data.vehicles);
        co_return data;
    }
    // Tracks whether the screen still exists when the coroutine resumes, as `this` alone cannot
    // tell.
    QPointer<OfficeDefectsScreen> self(this);
    // Services are created on the first read that needs them and reused by later ones; a screen
    // with its own loader never gets this far.
    if (!m_defectService)
        m_defectService = std::make_unique<DefectService>();
    if (!m_vehicleService)
        m_vehicleService = std::make_unique<VehicleService>();
    OfficeDefectsPageData data;
    data.defects = co_await m_defectService->getDefects();
    // This check must come before the next line, which reads a member of the screen. After the
    // second wait only local data is used.
    if (!self)
        throw platform::StateError(QStringLiteral("The register was closed."));
    data.vehicles = co_await m_vehicleService->getVehicles();
    data.defects
        = OfficeDefectRules::withCurrentVehicleStatus(std::move(data.defects), data.vehicles);
    co_return data;
}

// Lays out the list page for the load's current state. An empty result takes the same path as a
// loaded one, so the counts and filters still appear above the empty list.
void OfficeDefectsScreen::render()
{
    switch (m_load.state()) {
    case PageLoadState::loading:
        m_list->setHeader(nullptr);
        m_list->showLoading(QStringLiteral("Loading defects…"));
        break;
    case PageLoadState::failed:
        m_list->setHeader(nullptr);
        m_list->showFailure(QStringLiteral("Unable to load defects."));
        break;
    case PageLoadState::loaded:
    case PageLoadState::empty:
        m_list->setHeader(buildLoaded());
        applyFilters();
        break;
    }
    // Sent after the switch, so a listener finds the new state already laid out.
    Q_EMIT stateShown();
}

// Builds the counts and filter controls from the loaded data and `m_filter`. The data is
// dereferenced without a check, so call this only when a load has delivered some.
QWidget *OfficeDefectsScreen::buildLoaded()
{
    const OfficeDefectsPageData &data = *m_load.data();
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("defectsContent"));
    auto *column = OfficeLayouts::column(page, 12);

    const platform::DateTime now = m_options.now ? m_options.now() : platform::DateTime::nowUtc();
    // The counts cover all loaded defects, not the filtered ones, so they stay put while the user
    // narrows the list. The clock can be supplied through the options, which makes results that
    // depend on the time repeatable.
    const DefectRegisterSummary summary = OfficeDefectRules::summarize(data.defects, now);
    // Five across where there is room; on a phone three and two, so no count or label is cut.
    m_headerForm = OfficeListPage::formFor(m_list, m_list->width());
    const bool compact = m_headerForm == OfficeListPage::Form::compact;
    const int across = compact ? 3 : 5;
    const QList<QWidget *> tiles{
        odsd2::defectsSummaryTile(QStringLiteral("openTile"), QStringLiteral("Open"), summary.open,
                                  false),
        odsd2::defectsSummaryTile(QStringLiteral("criticalTile"), QStringLiteral("Critical"),
                                  summary.critical, true),
        odsd2::defectsSummaryTile(QStringLiteral("outOfServiceTile"),
                                  QStringLiteral("Out of service"), summary.outOfService, true),
        odsd2::defectsSummaryTile(QStringLiteral("awaitingRepairTile"),
                                  QStringLiteral("Awaiting repair"), summary.awaitingRepair, false),
        odsd2::defectsSummaryTile(QStringLiteral("resolvedRecentlyTile"),
                                  QStringLiteral("Resolved recently"), summary.resolvedRecently,
                                  false),
    };
    auto *strip = new QGridLayout;
    strip->setSpacing(AppSpacing::md);
    // Fills the grid row by row. With three across, tile 3 goes to row 1, column 0 and tile 4 to
    // row 1, column 1; with five across, every tile has row 0.
    for (int index = 0; index < tiles.size(); ++index)
        strip->addWidget(tiles.at(index), index / across, index % across);
    for (int place = 0; place < across; ++place)
        strip->setColumnStretch(place, 1);
    column->addLayout(strip);

    // Filters.
    auto *filters = new QWidget;
    filters->setStyleSheet(odsd2::defectsFieldSheet());
    auto *filterColumn = OfficeLayouts::column(filters, 12);
    // Side by side, or one under another on a phone.
    auto *drops = new QBoxLayout(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    drops->setSpacing(AppSpacing::md);
    auto *status = new QComboBox;
    status->setObjectName(QStringLiteral("statusFilterCombo"));
    // "All" sits at index 0 and carries no item data, which the handler below relies on; the other
    // entries hold their enum value as an int.
    status->addItem(QStringLiteral("All"));
    for (const DefectStatus value : OfficeDefectRules::statusOrder()) {
        status->addItem(DefectFormatters::statusLabel(value), int(value));
        if (m_filter.status == value)
            status->setCurrentIndex(status->count() - 1);
    }
    // Connected only after the box is filled and the old choice restored. Adding the first item to
    // an empty combo box changes its index to 0, so an earlier connection would clear
    // `m_filter.status` before the loop could read it. An index of -1, meaning no selection,
    // counts as "All".
    connect(status, &QComboBox::currentIndexChanged, this, [this, status](int index) {
        m_filter.status = index <= 0
            ? std::nullopt
            : std::optional<DefectStatus>(DefectStatus(status->itemData(index).toInt()));
        applyFilters();
    });
    drops->addWidget(odsd2::defectsLabelled(QStringLiteral("Status"), status), 1);
    auto *severity = new QComboBox;
    severity->setObjectName(QStringLiteral("severityFilterCombo"));
    severity->addItem(QStringLiteral("All"));
    for (const DefectSeverity value : OfficeDefectRules::severityOrder()) {
        severity->addItem(DefectFormatters::severityLabel(value), int(value));
        if (m_filter.severity == value)
            severity->setCurrentIndex(severity->count() - 1);
    }
    // Follows the status box: the connection comes after filling, and index 0 or below removes the
    // severity filter.
    connect(severity, &QComboBox::currentIndexChanged, this, [this, severity](int index) {
        m_filter.severity = index <= 0
            ? std::nullopt
            : std::optional<DefectSeverity>(DefectSeverity(severity->itemData(index).toInt()));
        applyFilters();
    });
    drops->addWidget(odsd2::defectsLabelled(QStringLiteral("Severity"), severity), 1);
    auto *vehicle = new QComboBox;
    vehicle->setObjectName(QStringLiteral("vehicleFilterCombo"));
    vehicle->addItem(QStringLiteral("All"));
    // Starts true when no vehicle is chosen, as there is then nothing to find. Otherwise it turns
    // true only if the loop meets the chosen id.
    bool vehicleShown = !m_filter.vehicleId.has_value();
    for (const Vehicle &value : data.vehicles) {
        // The registration is what the user sees, but the id is what the filter stores, so two
        // vehicles with the same registration remain separate choices.
        vehicle->addItem(value.registration, value.id);
        if (m_filter.vehicleId == value.id) {
            vehicle->setCurrentIndex(vehicle->count() - 1);
            vehicleShown = true;
        }
    }
    // A chosen vehicle gone since the last load keeps filtering; the box names it as unknown
    // rather than pretending "All".
    if (!vehicleShown) {
        // The extra entry carries the missing vehicle's id as its data, so the handler treats it
        // like any other: the user can move to another entry and come back to the same filter.
        vehicle->addItem(QStringLiteral("Vehicle no longer listed"), *m_filter.vehicleId);
        vehicle->setCurrentIndex(vehicle->count() - 1);
    }
    connect(vehicle, &QComboBox::currentIndexChanged, this, [this, vehicle](int index) {
        m_filter.vehicleId = index <= 0
            ? std::nullopt
            : std::optional<QString>(vehicle->itemData(index).toString());
        applyFilters();
    });
    drops->addWidget(odsd2::defectsLabelled(QStringLiteral("Vehicle"), vehicle), 1);
    filterColumn->addLayout(drops);
    // The saved text is set at construction, before the connection below, so restoring it does not
    // trigger a filter pass. After that, each edit filters the list at once.
    m_search = new QLineEdit(m_filter.search);
    m_search->setObjectName(QStringLiteral("searchEdit"));
    m_search->setPlaceholderText(QStringLiteral("Registration or description"));
    m_search->addAction(MaterialIcons::icon(QStringLiteral("search"), 18, AppPalette::slate),
                        QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filter.search = text;
        applyFilters();
    });
    filterColumn->addWidget(odsd2::defectsLabelled(QStringLiteral("Search"), m_search));
    column->addWidget(new OfficeDashboardSurfaceCard(filters));

    return page;
}

// Creates the table on request from the list page. Opening a row goes by the id found at that row
// in the current model, and an index that is invalid or past the end is ignored.
QWidget *OfficeDefectsScreen::buildTable()
{
    QTableView *table = OfficeListPage::table(
        QStringLiteral("defectsTable"), m_model, 52, [this](const QModelIndex &index) {
            if (!index.isValid() || index.row() >= m_model->defects().size())
                return;
            OfficeNavigation::go(AppRoutes::officeDefect(m_model->defects().at(index.row()).id));
        });
    // Every cell: the delegate lays the row's tint under the text as well as drawing the chips.
    table->setItemDelegate(new OfficeDefectChipDelegate(table));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setWordWrap(true);
    table->setTextElideMode(Qt::ElideRight);
    table->setStyleSheet(
        QStringLiteral("QTableView { background: white; border: none; border-radius: 20px; }"
                       " QTableView::item { border-bottom: 1px solid %1; padding: 0 8px; }"
                       " QTableView::item:selected { background: %2; color: %3; }"
                       " QHeaderView::section { background: %4; color: %5; font-weight: 700;"
                       " border: none; padding: 10px 8px; }")
            .arg(AppPalette::css(AppPalette::borderBlue), AppPalette::css(AppPalette::paleBlue),
                 AppPalette::css(AppPalette::ink), AppPalette::css(AppPalette::workspace),
                 AppPalette::css(AppPalette::slate)));
    table->setAccessibleName(QStringLiteral("Defects"));
    // Kept so that `fitColumns()` and `table()` can reach the table, which the list page receives
    // as the return value.
    m_table = table;
    return table;
}

// Builds the phone-style card for one defect. `value()` returns a default defect for a row out of
// range, where `at()` would assert or read past the end.
QWidget *OfficeDefectsScreen::buildDefectRow(int row)
{
    const Defect defect = m_model->defects().value(row);
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("defectRow"));
    holder->setAccessibleName(defect.vehicleRegistrationSnapshot);
    auto *column = OfficeLayouts::column(holder, 4);
    auto *first = new QHBoxLayout;
    first->setSpacing(6);
    QLabel *registration = odsd2::defectsRowText(defect.vehicleRegistrationSnapshot, AppType::body,
                                                 AppWeight::bold, AppPalette::ink);
    registration->setObjectName(QStringLiteral("defectRowRegistration"));
    // The registration takes the spare width and wraps if long, while the badge and chip stay at
    // the top right at their own size.
    first->addWidget(registration, 1);
    first->addWidget(new DefectSeverityBadge(defect.severity), 0, Qt::AlignTop);
    first->addWidget(new DefectStatusChip(defect.status), 0, Qt::AlignTop);
    column->addLayout(first);
    QLabel *description = odsd2::defectsRowText(defect.description, AppType::label,
                                                AppWeight::regular, AppPalette::ink);
    description->setObjectName(QStringLiteral("defectRowDescription"));
    OfficeFonts::limitToLines(description, 2);
    column->addWidget(description);
    auto *facts = new QWidget;
    facts->setObjectName(QStringLiteral("defectRowFacts"));
    auto *flow = new FlowLayout(facts, 10, 2);
    // Blank facts are left out so they leave no gap in the flow: with an empty category and a
    // reporter of only spaces, just the date is added.
    for (const QString &fact : {defect.category, DefectFormatters::dateTime(defect.reportedAt),
                                defect.reportedByNameSnapshot}) {
        if (!fact.trimmed().isEmpty())
            flow->addWidget(odsd2::defectsRowText(fact, AppType::caption, AppWeight::regular,
                                                  AppPalette::slate));
    }
    // Added after the ordinary facts and in red, only for this one vehicle status; other statuses
    // add nothing to the card.
    if (defect.vehicleStatus == VehicleOperationalStatus::outOfService)
        flow->addWidget(odsd2::defectsRowText(QStringLiteral("Out of service"), AppType::caption,
                                              AppWeight::semiBold, AppPalette::red));
    column->addWidget(facts);
    return holder;
}

// Filters from the full loaded list each time, never from the rows now shown, so loosening a
// filter brings rows back. The model must be updated before `showList()`, which is given the new
// row count. Without loaded data it does nothing.
void OfficeDefectsScreen::applyFilters()
{
    if (!m_load.data())
        return;
    m_model->setDefects(OfficeDefectRules::applyFilters(m_load.data()->defects, m_filter));
    m_list->showList(m_model->rowCount());
    fitColumns();
}

// The columns have fixed pixel widths, so they must be worked out again whenever the screen
// changes size.
void OfficeDefectsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitColumns();
}

// Shares the table's visible width among the columns by weight. It does nothing while there is no
// table, as happens before the list page has asked for one.
void OfficeDefectsScreen::fitColumns()
{
    if (!m_table)
        return;
    int total = 0;
    for (int column = 0; column < OfficeDefectsTableModel::columnCount_; ++column)
        total += OfficeDefectsTableModel::columnWeight(column);
    // The viewport's width leaves out the frame and any vertical scroll bar, so the columns are
    // fitted to the space the cells really have.
    const int width = m_table->viewport()->width();
    // Multiplying before dividing keeps whole-number weights from rounding to zero: at width 100,
    // a weight of 1 in a total of 3 gives 100 * 1 / 3 = 33, whereas 1 / 3 first would give 0.
    // Rounding down means the computed widths never add up to more than the viewport; three such
    // columns take 99 of the 100 pixels.
    for (int column = 0; column < OfficeDefectsTableModel::columnCount_; ++column)
        m_table->setColumnWidth(column,
                                width * OfficeDefectsTableModel::columnWeight(column) / total);
}
