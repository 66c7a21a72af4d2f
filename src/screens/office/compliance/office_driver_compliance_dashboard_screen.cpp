/*
 * Loads a summary, the records for the chosen filter and the drivers' names, and shows them as
 * count tiles, a search field and a table. Clicking a tile goes through _selectFilter to reload,
 * which draws once for the waiting state and starts load; load keeps its result only if no newer
 * load has begun, stores it in m_data or m_failure and calls render. render rebuilds the tiles and
 * ends in renderRecords, which the search field also calls directly, so typing narrows the loaded
 * records without a request.
 */
#include "screens/office/compliance/office_driver_compliance_dashboard_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "backend/user_facing_error.h"
#include "documents/driver_compliance_service.h"
#include "platform/async/detached.h"
#include "platform/ui/retire_widget.h"
#include "screens/office/compliance/office_compliance_driver_names.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/office_compliance_chrome.h"
#include "widgets/office_layouts.h"
#include "widgets/office_page_header.h"
#include "widgets/office_page_load.h"
#include "widgets/office_record_page.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/status_chips.h"

namespace {

namespace RecordRules = OfficeCompliancePresentation;

// The values carry alpha in their top byte because the caller passes them to QColor::fromRgba:
// 0xFF16A34A is alpha 255, red 22, green 163, blue 74. Without the leading FF the colour would be
// fully transparent. Expired and missing share the default red.
quint32 complianceTileColor(OfficeComplianceFilter filter)
{
    switch (filter) {
    case OfficeComplianceFilter::valid:
        return 0xFF16A34A;
    case OfficeComplianceFilter::expiringSoon:
        return 0xFFF59E0B;
    case OfficeComplianceFilter::awaitingVerification:
        return 0xFF1E88C7;
    default:
        return 0xFFDC2626;
    }
}

// Picks the summary field for a tile. The summary is requested without the filter, so a tile's
// count does not shrink when another tile is selected. The switch has no default, which lets a
// compiler warn about an enumerator not handled here; all has no count and gives 0.
int complianceTileCount(const ComplianceDashboardSummary &summary, OfficeComplianceFilter filter)
{
    switch (filter) {
    case OfficeComplianceFilter::valid:
        return summary.valid;
    case OfficeComplianceFilter::expiringSoon:
        return summary.expiringSoon;
    case OfficeComplianceFilter::expired:
        return summary.expired;
    case OfficeComplianceFilter::awaitingVerification:
        return summary.awaitingVerification;
    case OfficeComplianceFilter::missing:
        return summary.missing;
    case OfficeComplianceFilter::all:
        break;
    }
    return 0;
}

// Empties a layout but keeps the layout itself for refilling. takeAt passes ownership of the item
// to the caller, and deleting an item does not delete its widget, so the widget is retired
// separately. Items without a widget, such as spacers, are just deleted.
void clearComplianceLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            platform::ui::retireWidget(widget);
        delete item;
    }
}

} // namespace

// Builds the lasting parts of the page: the headline, the buttons, the holder for state cards, and
// the loaded section with its search field. The reload call stands last because it renders at once
// and needs the holder and the loaded section to exist.
OfficeDriverComplianceDashboardScreen::OfficeDriverComplianceDashboardScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("officeDriverComplianceDashboardScreen"));
    auto *headline = new OfficeHubPremiumHeadline(
        QStringLiteral("Driver compliance"),
        QStringLiteral("Licence, training and compliance records."), false);
    auto *types = new QPushButton(
        MaterialIcons::icon(QStringLiteral("category"), 18, AppPalette::brandBlue),
        QStringLiteral("Types"));
    types->setObjectName(QStringLiteral("typesButton"));
    types->setProperty("variant", QStringLiteral("text"));
    connect(types, &QPushButton::clicked, this,
            [] { OfficeNavigation::push(AppRoutes::officeDriverComplianceTypes); });
    auto *calendar = new QPushButton(
        MaterialIcons::icon(QStringLiteral("calendar_month"), 18, AppPalette::brandBlue),
        QStringLiteral("Calendar"));
    calendar->setObjectName(QStringLiteral("calendarButton"));
    calendar->setProperty("variant", QStringLiteral("text"));
    connect(calendar, &QPushButton::clicked, this,
            [] { OfficeNavigation::push(AppRoutes::officeDriverComplianceCalendar); });
    auto *buttons = new QWidget;
    auto *buttonsLayout = OfficeLayouts::row(buttons);
    buttonsLayout->addStretch(1);
    buttonsLayout->addWidget(types);
    buttonsLayout->addWidget(calendar);

    m_stateHolder = new QWidget;
    m_stateHolder->setLayout(new QVBoxLayout);
    m_stateHolder->layout()->setContentsMargins(0, 0, 0, 0);

    m_loaded = new QWidget;
    m_loaded->setObjectName(QStringLiteral("driverComplianceLoaded"));
    auto *loadedLayout = OfficeLayouts::column(m_loaded, 12);
    auto *tiles = new QWidget;
    m_tilesLayout = OfficeLayouts::column(tiles);
    m_counts = new QLabel;
    m_counts->setObjectName(QStringLiteral("driverCountsLabel"));
    OfficeFonts::apply(m_counts, AppType::label, AppWeight::regular, AppPalette::slate);
    // The field outlives every load so typing keeps its place and focus.
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("complianceSearchEdit"));
    m_search->setPlaceholderText(QStringLiteral("Search driver or reference"));
    m_search->setAccessibleName(QStringLiteral("Search driver or reference"));
    m_search->addAction(MaterialIcons::icon(QStringLiteral("search"), 18, AppPalette::slate),
                        QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, [this] { renderRecords(); });
    // The records have a layout of their own, so renderRecords can clear it on each keystroke
    // without touching the search field above.
    auto *records = new QWidget;
    m_recordsLayout = OfficeLayouts::column(records);
    loadedLayout->addWidget(tiles);
    loadedLayout->addWidget(m_counts);
    loadedLayout->addWidget(m_search);
    loadedLayout->addWidget(records);

    OfficeScaffold::Options scaffold;
    scaffold.children = {headline, buttons, m_stateHolder, m_loaded};
    OfficeScaffold::fill(this, std::move(scaffold));
    officeReloadOnF5(this, [this] { reload(); });
    reload();
}

OfficeDriverComplianceDashboardScreen::~OfficeDriverComplianceDashboardScreen() = default;

// The new filter depends on both the current and the clicked one, which is how a second click on
// the selected tile can clear it. m_filter must be set before reload, which draws the tiles from
// it and passes it to load.
void OfficeDriverComplianceDashboardScreen::_selectFilter(OfficeComplianceFilter filter)
{
    m_filter = RecordRules::toggledFilter(m_filter, filter);
    reload();
}

// m_loading is set before render so that the drawing knows a load is running. Each call takes a
// fresh ticket, which makes the answer of any earlier load stale.
void OfficeDriverComplianceDashboardScreen::reload()
{
    m_loading = true;
    render();
    platform::runDetached(load(m_loads.next(), m_filter),
                          QStringLiteral("driver compliance dashboard load"));
}

// The filter comes in as a value, so a tile clicked while this load waits does not change what it
// asks for; that click starts a load of its own.
QCoro::Task<> OfficeDriverComplianceDashboardScreen::load(platform::Generation::Ticket ticket,
                                                          OfficeComplianceFilter filter)
{
    const QPointer<OfficeDriverComplianceDashboardScreen> self = this;
    if (!m_service)
        m_service = std::make_shared<DriverComplianceService>();
    // A local copy keeps the service alive across the waits even if the screen, and m_service with
    // it, is destroyed.
    const std::shared_ptr<DriverComplianceService> service = m_service;
    std::optional<DashboardData> data;
    std::optional<QString> failure;
    try {
        // Filled step by step and moved to data only after all three reads are done, so a failure
        // in the middle leaves data empty and no half-filled result is shown. The reads run one
        // after another, not side by side.
        DashboardData loaded;
        loaded.summary = co_await service->getDashboardSummary();
        const std::optional<ComplianceRecordStatus> status = RecordRules::filterStatus(filter);
        loaded.records = co_await service->listRecords(std::nullopt, status);
        loaded.driverNames = co_await officeComplianceDriverNames();
        data = std::move(loaded);
    } catch (const std::exception &error) {
        failure = UserFacingError::from(error);
    }
    // Nothing of the screen may be touched once self is null. An overtaken load also leaves
    // without emitting loadSettled, which comes from the newest load whether it succeeded or
    // failed.
    if (!self || !ticket.isCurrent())
        co_return;
    m_loading = false;
    m_failure = failure;
    // A failed reload shows its error; a good one replaces what was shown.
    if (data)
        m_data = std::move(data);
    else
        m_data.reset();
    render();
    Q_EMIT loadSettled();
}

// Draws the page from m_loading, m_data, m_failure and m_filter. Since a failed load drops m_data,
// a reload after a failure shows the loading card again, just as the first load does.
void OfficeDriverComplianceDashboardScreen::render()
{
    clearComplianceLayout(m_stateHolder->layout());
    // While a reload runs the previous results stay; only the first load shows the card.
    if (m_loading && !m_data) {
        auto *card = new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                        QStringLiteral("Loading compliance…"), true);
        card->setObjectName(QStringLiteral("complianceLoadingCard"));
        m_stateHolder->layout()->addWidget(card);
    } else if (!m_loading && m_failure) {
        auto *card = new AsyncStateCard(QStringLiteral("error_outline"), *m_failure);
        card->setObjectName(QStringLiteral("complianceErrorCard"));
        m_stateHolder->layout()->addWidget(card);
    }
    // An empty holder is hidden so that it takes no room between the buttons and the results.
    m_stateHolder->setVisible(m_stateHolder->layout()->count() > 0);
    // During a reload after a success m_loading is true and m_data is set, so the old results stay
    // visible. After a failure m_data is empty, so only the error card is seen.
    m_loaded->setVisible(m_data.has_value() && !(!m_loading && m_failure));
    // The old tiles and rows are left in place here, hidden inside m_loaded, until the next good
    // load replaces them.
    if (!m_data)
        return;

    clearComplianceLayout(m_tilesLayout);
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("complianceSummaryStrip"));
    auto *stripLayout = OfficeLayouts::row(strip, 12);
    for (OfficeComplianceFilter tile : RecordRules::tileFilters()) {
        const QColor color = QColor::fromRgba(complianceTileColor(tile));
        // Read from m_filter and not from the loaded data, so a clicked tile is marked at once
        // while the table still holds the previous records.
        const bool selected = tile == m_filter;
        auto *button = new QPushButton;
        button->setObjectName(QStringLiteral("complianceTile"));
        button->setAccessibleName(RecordRules::filterLabel(tile));
        // A click flips a checkable button by itself, but the tiles are rebuilt right after it and
        // take their state from m_filter again.
        button->setCheckable(true);
        button->setChecked(selected);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto *inside = new QVBoxLayout(button);
        inside->setContentsMargins(AppSpacing::lg, 10, AppSpacing::lg, 10);
        auto *count = new QLabel(QString::number(complianceTileCount(m_data->summary, tile)));
        count->setObjectName(QStringLiteral("complianceTileCount"));
        OfficeFonts::apply(count, 24, AppWeight::bold, color);
        auto *label = new QLabel(RecordRules::filterLabel(tile));
        label->setObjectName(QStringLiteral("complianceTileLabel"));
        OfficeFonts::apply(label, 13, selected ? AppWeight::bold : AppWeight::regular,
                           selected ? color : AppPalette::slate);
        // Under a styled button a label's palette gives way to the sheets, so the colours are
        // given as sheets too.
        count->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::css(color)));
        label->setStyleSheet(QStringLiteral("color: %1;")
                                 .arg(AppPalette::css(selected ? color : AppPalette::slate)));
        // Mouse events over the count or the label then go to the button beneath them.
        for (QLabel *part : {count, label})
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Both labels must be in the layout, with their fonts set, before the sheet below asks for
        // totalMinimumSize; otherwise the width would cover little more than the margins.
        inside->addWidget(count);
        inside->addWidget(label);
        // The tile's size lives in its own sheet: the theme's button rule sets a minimum size of
        // its own when the tile is polished, and a button measures only its own text, not the
        // labels inside it. Held at its contents' size, the tile is never squeezed below its count
        // and label; the page scrolls instead.
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: "
                           "14px; min-height: 84px; min-width: %3px; padding: 0; }")
                .arg(OfficePalette::css(selected ? OfficePalette::statusBackground(color)
                                                 : OfficePalette::white),
                     OfficePalette::css(selected ? OfficePalette::statusBorder(color)
                                                 : OfficePalette::borderBlue))
                .arg(inside->totalMinimumSize().width()));
        // This click ends in render, which removes the very button that is still emitting the
        // signal; that is why the tiles are retired and not deleted on the spot.
        connect(button, &QPushButton::clicked, this, [this, tile] { _selectFilter(tile); });
        stripLayout->addWidget(button, 1);
    }
    m_tilesLayout->addWidget(strip);
    m_counts->setText(RecordRules::driverCountsLine(m_data->summary));
    renderRecords();
}

// Rebuilds only the records part, from data already loaded. It runs at the end of render and on
// every change of the search text, and with no data it leaves the part empty.
void OfficeDriverComplianceDashboardScreen::renderRecords()
{
    clearComplianceLayout(m_recordsLayout);
    if (!m_data)
        return;
    // The names are passed along because a record holds only a driver id, while the search is
    // meant to match what the user sees.
    const QList<DriverComplianceRecord> visible
        = RecordRules::visibleRecords(m_data->records, m_search->text(), m_data->driverNames);
    if (visible.isEmpty()) {
        // Tells an empty company from a too narrow choice. With the filter at all and a search of
        // two spaces the trimmed text is empty, so the line says there are no records yet; with
        // the filter at valid it says none match.
        const bool narrowed
            = m_filter != OfficeComplianceFilter::all || !m_search->text().trimmed().isEmpty();
        auto *empty = new QWidget;
        empty->setObjectName(QStringLiteral("complianceEmptyState"));
        auto *layout = new QVBoxLayout(empty);
        layout->setAlignment(Qt::AlignHCenter);
        layout->addWidget(
            MaterialIcons::label(QStringLiteral("verified_user"), 40, AppPalette::grey), 0,
            Qt::AlignHCenter);
        auto *title = new QLabel(narrowed ? QStringLiteral("No records match this filter")
                                          : QStringLiteral("No compliance records yet"));
        title->setObjectName(QStringLiteral("complianceEmptyTitle"));
        OfficeFonts::apply(title, AppType::bodyLarge, AppWeight::bold, AppPalette::ink);
        auto *line = new QLabel(
            narrowed ? QStringLiteral(
                "Try another status, or tap the selected card again to clear the filter.")
                     : QStringLiteral("Licence, training and evidence records will appear here."));
        OfficeFonts::apply(line, AppType::label, AppWeight::regular, AppPalette::slate);
        layout->addWidget(title, 0, Qt::AlignHCenter);
        layout->addWidget(line, 0, Qt::AlignHCenter);
        m_recordsLayout->addWidget(new OfficeDashboardSurfaceCard(empty));
        return;
    }
    // The cells of each row are given in this order, five for five columns, so a column added here
    // needs a cell below. The last heading is blank because that column holds just the arrow.
    const QList<OfficeTableColumn> columns{{QStringLiteral("Type"), 3},
                                           {QStringLiteral("Driver"), 3},
                                           {QStringLiteral("Status"), 2},
                                           {QStringLiteral("Expires"), 2},
                                           {QString(), 1}};
    QList<OfficeWeightedTableRow *> rows;
    for (const DriverComplianceRecord &record : visible) {
        // The fallback text serves both the cell and the accessible name, so a record without a
        // type name is still announced as something.
        const QString type
            = record.complianceTypeName.value_or(QStringLiteral("Compliance record"));
        const QString driver = RecordRules::driverLabel(m_data->driverNames, record.driverId);
        OfficeWeightedTableRow *row = officeComplianceRow(
            columns,
            {officeComplianceText(type, true), officeComplianceText(driver),
             officeRecordCell(new OfficeComplianceStatusChip(record.status)),
             officeComplianceText(RecordRules::dateOr(record.expiryDate, QStringLiteral("—"))),
             officeRecordCell(
                 MaterialIcons::label(QStringLiteral("chevron_right"), 20, AppPalette::grey))},
            true);
        row->setObjectName(QStringLiteral("complianceRecordRow"));
        row->setAccessibleName(type + QStringLiteral(", ") + driver);
        // Copied for the click handler: record refers into visible, a local list that is gone once
        // this method returns.
        const QString driverId = record.driverId;
        connect(row, &OfficeWeightedTableRow::clicked, this, [driverId] {
            OfficeNavigation::push(AppRoutes::officeDriverComplianceDriver(driverId));
        });
        rows.append(row);
    }
    m_recordsLayout->addWidget(officeRecordTable(columns, rows,
                                                 QStringLiteral("complianceRecordsTable"),
                                                 OfficeRecordTableSurface::dashboard));
}
