/*
 * Shows document counts as tiles above a list that the tiles narrow. The constructor wires the
 * page together and starts a first reload; later reloads come from the scaffold or from a tapped
 * tile. A reload fetches through the static load(), stores the outcome in m_data or m_failure, and
 * then render() redraws from those two. m_filter is the filter chosen now, while m_data->filter is
 * the one the rows on screen were loaded for. The two differ while a load runs, so code that reads
 * rows goes by m_data->filter and the tile highlight goes by m_filter.
 */
#include "screens/office/vehicle_documents/office_vehicle_documents_dashboard_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "app/target_platform.h"
#include "app/ui/app_theme.h"
#include "backend/user_facing_error.h"
#include "fleet/vehicle_document_service.h"
#include "fleet/vehicle_service.h"
#include "platform/async/detached.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/office_layouts.h"
#include "widgets/office_list_page.h"
#include "widgets/office_page_arrangements.h"
#include "widgets/office_page_header.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/office_vehicle_docs_chrome.h"

namespace {

// One tile of the summary strip. The label is both the visible text and the accessible name, the
// name becomes the suffix of the button's object name, and the tone is written as 0xAARRGGBB.
struct VehicleDocsTile
{
    VehicleDocsFilter filter;
    const char *label;
    const char *name;
    QRgb tone;
};

// Tiles appear in this order. VehicleDocsFilter::all has no entry because it is the state with no
// tile selected.
constexpr VehicleDocsTile kVehicleDocsTiles[] = {
    {VehicleDocsFilter::current, "Current", "current", 0xFF16A34A},
    {VehicleDocsFilter::expiringSoon, "Expiring soon", "expiringSoon", 0xFFF59E0B},
    {VehicleDocsFilter::expired, "Expired", "expired", 0xFFDC2626},
    {VehicleDocsFilter::archived, "Archived", "archived", 0xFF9CA3AF},
    {VehicleDocsFilter::missing, "Missing", "missing", 0xFFF59E0B},
    {VehicleDocsFilter::driverVisible, "Driver visible", "driverVisible", 0xFF1E88C7},
};

// Picks the summary's count for a tile. The switch has no default, so a compiler that checks enum
// switches can point out a filter added later without a count.
int vehicleDocsTileCount(const VehicleDocumentDashboardSummary &summary, VehicleDocsFilter filter)
{
    switch (filter) {
    case VehicleDocsFilter::current:
        return summary.current;
    case VehicleDocsFilter::expiringSoon:
        return summary.expiringSoon;
    case VehicleDocsFilter::expired:
        return summary.expired;
    case VehicleDocsFilter::archived:
        return summary.archived;
    case VehicleDocsFilter::missing:
        return summary.missing;
    case VehicleDocsFilter::driverVisible:
        return summary.driverVisible;
    // No tile carries this filter, so the 0 is not shown.
    case VehicleDocsFilter::all:
        return 0;
    }
    return 0;
}

// The document status to ask the service for. Filters that are not a status (all, missing and
// driverVisible) give none, which leaves the status open in the query.
std::optional<VehicleDocumentStatus> vehicleDocsStatusOf(VehicleDocsFilter filter)
{
    switch (filter) {
    case VehicleDocsFilter::current:
        return VehicleDocumentStatus::current;
    case VehicleDocsFilter::expiringSoon:
        return VehicleDocumentStatus::expiringSoon;
    case VehicleDocsFilter::expired:
        return VehicleDocumentStatus::expired;
    case VehicleDocsFilter::archived:
        return VehicleDocumentStatus::archived;
    default:
        return std::nullopt;
    }
}

// Anything other than driverVisible gets the lock and the office-only tooltip. The table and the
// mobile rows share this icon, so both layouts tell the same thing.
QLabel *vehicleDocsVisibilityIcon(const VehicleDocument &document)
{
    const bool visible = document.visibility == VehicleDocumentVisibility::driverVisible;
    QLabel *icon = AppTheme::iconLabel(
        visible ? QStringLiteral("visibility") : QStringLiteral("lock"), 20, AppPalette::slate);
    icon->setToolTip(visible ? QStringLiteral("Driver visible") : QStringLiteral("Office only"));
    return icon;
}

// The dynamic "variant" property is there for style sheet selectors to match on, and the object
// name lets the button be found by name.
QPushButton *vehicleDocsTextButton(const QString &label, const char *name, const QString &icon)
{
    auto *button = new QPushButton(MaterialIcons::icon(icon, 18, AppPalette::brandBlue), label);
    button->setObjectName(QString::fromLatin1(name));
    button->setProperty("variant", QStringLiteral("text"));
    return button;
}

} // namespace

OfficeVehicleDocumentsDashboardScreen::OfficeVehicleDocumentsDashboardScreen(QWidget *parent)
    : QWidget(parent)
    , m_documents(std::make_shared<VehicleDocumentService>())
    , m_vehicles(std::make_shared<VehicleService>())
{
    setObjectName(QStringLiteral("officeVehicleDocumentsDashboard"));
    auto *types = vehicleDocsTextButton(QStringLiteral("Types"), "vehicleDocsTypesButton",
                                        QStringLiteral("category"));
    connect(types, &QPushButton::clicked, this,
            [] { OfficeNavigation::push(AppRoutes::officeVehicleDocumentsTypes); });
    auto *calendar = vehicleDocsTextButton(QStringLiteral("Calendar"), "vehicleDocsCalendarButton",
                                           QStringLiteral("calendar_month"));
    connect(calendar, &QPushButton::clicked, this,
            [] { OfficeNavigation::push(AppRoutes::officeVehicleDocumentsCalendar); });

    OfficePageHeader::Options header;
    header.title = QStringLiteral("Vehicle documents");
    header.subtitle = QStringLiteral("Fleet document library and expiry tracking.");
    header.actions = {types, calendar};

    OfficeListPage::Options list;
    // The callbacks capture this and read m_data when they are called, so the list needs no copy
    // of the rows. Row numbers passed to them index whichever list m_data->filter selects.
    list.table = [this] { return buildContent(); };
    list.row = [this](int row) { return buildMobileRow(row); };
    list.open = [this](int row) { openRow(row); };
    list.emptyState = [this] { return buildEmptyState(); };
    // The scaffold scrolls the page as a whole, tiles and rows together.
    list.scrollsRows = false;
    m_list = new OfficeListPage(std::move(list));
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("vehicleDocsBody"));
    auto *bodyLayout = OfficeLayouts::column(m_body, 16);
    bodyLayout->addWidget(m_list);
    // The stretch takes the spare height, which keeps a short list at the top of the body.
    bodyLayout->addStretch(1);

    OfficeScaffold::Options scaffold;
    scaffold.children = {new OfficePageHeader(std::move(header)), m_body};
    // A document archived or renewed, or a type changed, on the pages this one opens.
    scaffold.reload
        = [this] { platform::runDetached(reload(), QStringLiteral("vehicle documents reload")); };
    OfficeScaffold::fill(this, std::move(scaffold));
    // Comes last because a QCoro task starts running as soon as it is called: a load that finishes
    // without suspending goes straight to render(), which needs m_list.
    platform::runDetached(reload(), QStringLiteral("vehicle documents load"));
}

OfficeVehicleDocumentsDashboardScreen::~OfficeVehicleDocumentsDashboardScreen() = default;

// Fetches vehicles, document types and documents one after the other and leaves the comparison to
// VehicleDocsRules. The services are taken by value so that the coroutine frame owns a share of
// them: the screen may be destroyed during a wait, and a reference to its members would then
// dangle.
QCoro::Task<QList<VehicleDocsMissingSlot>> OfficeVehicleDocumentsDashboardScreen::loadMissingSlots(
    std::shared_ptr<VehicleDocumentService> documents, std::shared_ptr<VehicleService> vehicles)
{
    const QList<Vehicle> fleet = co_await vehicles->getVehicles();
    const QList<VehicleDocumentType> types = co_await documents->listDocumentTypes(false);
    const QList<VehicleDocument> all = co_await documents->listDocuments();
    co_return VehicleDocsRules::missingSlots(fleet, types, all);
}

// Static, and handed all it needs by value, so it touches no screen state while suspended. An
// exception from a service passes through to reload().
QCoro::Task<VehicleDocsDashboardData>
OfficeVehicleDocumentsDashboardScreen::load(std::shared_ptr<VehicleDocumentService> documents,
                                            std::shared_ptr<VehicleService> vehicles,
                                            VehicleDocsFilter filter)
{
    VehicleDocsDashboardData data;
    // Stored with the result so that the rows can still be read correctly after another tile has
    // been tapped.
    data.filter = filter;
    // Fetched under every filter, because the tiles show the counts whichever list is below them.
    data.summary = co_await documents->getDashboardSummary();
    // Missing entries are not documents, so this branch fills data.missing and leaves
    // data.documents empty.
    if (filter == VehicleDocsFilter::missing) {
        data.missing = co_await loadMissingSlots(documents, vehicles);
        co_return data;
    }
    const std::optional<VehicleDocumentVisibility> visibility
        = filter == VehicleDocsFilter::driverVisible
        ? std::optional(VehicleDocumentVisibility::driverVisible)
        : std::nullopt;
    // Status and visibility are separate arguments. Expired asks for status expired with
    // visibility open, driverVisible asks for that visibility with the status open, and all leaves
    // both open.
    data.documents
        = co_await documents->listDocuments(std::nullopt, vehicleDocsStatusOf(filter), visibility);
    co_return data;
}

// Runs one load and shows its outcome unless the screen has gone or a newer reload has started
// meanwhile. The previous data and failure stay in place until then.
QCoro::Task<> OfficeVehicleDocumentsDashboardScreen::reload()
{
    // The wait below can outlast the widget; the QPointer turns null when it is destroyed.
    const QPointer<OfficeVehicleDocumentsDashboardScreen> self = this;
    // Taken before the wait, so that two quick taps cannot let the slower first answer overwrite
    // the second.
    const platform::Generation::Ticket ticket = m_loads.next();
    m_loading = true;
    std::optional<VehicleDocsDashboardData> data;
    std::optional<QString> failure;
    // A failure is only noted here, so that the check below drops an outdated error just as it
    // drops an outdated result.
    try {
        data = co_await load(m_documents, m_vehicles, m_filter);
    } catch (const std::exception &error) {
        failure = UserFacingError::from(error);
    }
    // self is tested first, since nothing of the screen may be touched once it is gone. A
    // superseded load leaves m_loading true on purpose: the newer load is still running and clears
    // it.
    if (!self || !ticket.isCurrent())
        co_return;
    m_loading = false;
    m_failure = failure;
    // After a failure data is empty, so this also drops the previous result.
    m_data = std::move(data);
    render();
    // Sent after render(), so a listener finds the finished page. A superseded load does not send
    // it.
    Q_EMIT loadSettled();
}

// Tapping the selected tile clears the filter: with expired chosen, expired again gives all, while
// missing gives missing.
void OfficeVehicleDocumentsDashboardScreen::selectFilter(VehicleDocsFilter filter)
{
    m_filter = filter == m_filter ? VehicleDocsFilter::all : filter;
    // Moves the highlight at once; the rows and counts follow when the reload lands.
    render();
    platform::runDetached(reload(), QStringLiteral("vehicle documents filter"));
}

// Brings the list widget in line with m_failure and m_data. It loads nothing itself, so it can be
// called whenever either of them or m_filter has changed.
void OfficeVehicleDocumentsDashboardScreen::render()
{
    // Tested before m_data, because a failed load leaves m_data empty too and would otherwise look
    // like one still loading. The tiles go as well, as there are no counts to put in them.
    if (m_failure) {
        m_list->setHeader(nullptr);
        m_list->showFailure(*m_failure);
        return;
    }
    // The previous result stays up while a newer one loads.
    if (!m_data) {
        m_list->showLoading(QStringLiteral("Loading documents…"));
        return;
    }
    m_list->setHeader(buildSummaryStrip());
    // Counts by the loaded filter. If 12 expired documents are on screen and missing is tapped,
    // this still gives 12 until the missing list arrives.
    m_list->showList(int(m_data->filter == VehicleDocsFilter::missing ? m_data->missing.size()
                                                                      : m_data->documents.size()));
}

// Builds a new strip for each call from m_filter and the loaded summary. m_data must be set;
// render() calls this after checking it.
QWidget *OfficeVehicleDocumentsDashboardScreen::buildSummaryStrip() const
{
    QList<QWidget *> tiles;
    for (const VehicleDocsTile &tile : kVehicleDocsTiles) {
        // QColor ignores the alpha byte of a QRgb. For 0xFF16A34A a selected tile gets the
        // background rgba(22, 163, 74, 0.12) and the border #16a34a.
        const QColor tone(tile.tone);
        const bool selected = tile.filter == m_filter;
        auto *button = new QPushButton;
        button->setObjectName(QStringLiteral("vehicleDocsTile_") + QLatin1String(tile.name));
        button->setCheckable(true);
        button->setChecked(selected);
        button->setAccessibleName(QString::fromLatin1(tile.label));
        button->setStyleSheet(
            QStringLiteral(
                "QPushButton { background: %1; border: 1px solid %2; border-radius: 16px;"
                " min-height: 64px; padding: 10px 14px; text-align: left; }")
                .arg(selected ? QStringLiteral("rgba(%1, %2, %3, 0.12)")
                                    .arg(tone.red())
                                    .arg(tone.green())
                                    .arg(tone.blue())
                              : AppTheme::sheet(QStringLiteral("{white}")),
                     selected ? tone.name() : AppTheme::sheet(QStringLiteral("{rule}"))));
        auto *inner = new QVBoxLayout(button);
        inner->setSpacing(AppSpacing::xxs);
        auto *count = officeVehicleDocsText(
            QString::number(vehicleDocsTileCount(m_data->summary, tile.filter)),
            QStringLiteral("headline"), tone.name(), true);
        count->setObjectName(QStringLiteral("vehicleDocsTileCount"));
        inner->addWidget(count);
        auto *label = officeVehicleDocsText(
            QString::fromLatin1(tile.label), QStringLiteral("bodySmall"),
            selected ? tone.name() : AppTheme::sheet(QStringLiteral("{slate}")), selected);
        inner->addWidget(label);
        // Copied so that the lambda holds a plain value instead of the loop's reference.
        const VehicleDocsFilter filter = tile.filter;
        // The method is const because it only builds widgets, but a later tap has to change the
        // filter, which needs the screen as non-const.
        auto *screen = const_cast<OfficeVehicleDocumentsDashboardScreen *>(this);
        connect(button, &QPushButton::clicked, screen,
                [screen, filter] { screen->selectFilter(filter); });
        tiles.append(button);
    }
    OfficeTileGrid::Options grid;
    // The grid keeps the columns function beyond this call, so it holds a QPointer and falls back
    // to two columns once the screen is gone.
    const QPointer<QWidget> screen = const_cast<OfficeVehicleDocumentsDashboardScreen *>(this);
    // Six in one row under desktop chrome, two to a row on a phone. The desktop build keeps the
    // six in a window too narrow for their labels, and the page scrolls sideways to them; the
    // phone build's desktop frame takes three to a row there.
    grid.columns = [screen](int width) {
        if (!screen || !OfficeShellScope::useDesktopChrome(screen))
            return 2;
        if (buildTargetPlatform() == TargetPlatform::desktop)
            return 6;
        return width < OfficeSplit::defaultSideBySideWidth ? 3 : 6;
    };
    // Decided when the strip is built, unlike the column count, which is worked out from the width
    // passed in.
    if (buildTargetPlatform() == TargetPlatform::desktop
        && OfficeShellScope::useDesktopChrome(this))
        grid.minimumWidth = OfficeSplit::defaultSideBySideWidth;
    auto *strip = new OfficeTileGrid(tiles, grid);
    strip->setObjectName(QStringLiteral("vehicleDocsSummaryStrip"));
    return strip;
}

// The table form of the loaded rows, for either kind of result. It dereferences m_data unchecked,
// so a result must have been loaded before the list asks for it.
QWidget *OfficeVehicleDocumentsDashboardScreen::buildContent() const
{
    const VehicleDocsDashboardData &data = *m_data;
    if (data.filter == VehicleDocsFilter::missing) {
        QList<QWidget *> rows{OfficeVehicleDocsRow::header(
            {{3, QStringLiteral("Vehicle")}, {4, QStringLiteral("Missing document")}})};
        for (const VehicleDocsMissingSlot &slot : data.missing) {
            auto *chevron
                = AppTheme::iconLabel(QStringLiteral("chevron_right"), 20, AppPalette::grey);
            // The weights 3 and 4 repeat the header's and must change together with them.
            auto *row = new OfficeVehicleDocsRow(
                {{3, officeVehicleDocsText(slot.registration, QStringLiteral("body"), {}, true)},
                 {4,
                  officeVehicleDocsText(slot.typeName, QStringLiteral("body"),
                                        AppTheme::sheet(QStringLiteral("{slate}")))},
                 {0, chevron}},
                true);
            row->setObjectName(QStringLiteral("vehicleDocsMissingRow"));
            row->setAccessibleName(slot.registration + QStringLiteral(" lacks ") + slot.typeName);
            // The row keeps its own copy of the id, since a reload can replace m_data while the
            // row still exists.
            const QString vehicleId = slot.vehicleId;
            connect(row, &OfficeVehicleDocsRow::activated, row,
                    [vehicleId] { OfficeNavigation::push(AppRoutes::officeVehicle(vehicleId)); });
            rows.append(row);
        }
        return officeVehicleDocsCard(rows, QStringLiteral("vehicleDocsMissingList"));
    }
    // The weights 4, 2, 3, 2 and 1 add up to 12, so the title gets 4 of 12 shares. The rows below
    // must use the same ones. The last heading is blank because its column holds just an icon.
    QList<QWidget *> rows{OfficeVehicleDocsRow::header({{4, QStringLiteral("Document")},
                                                        {2, QStringLiteral("Vehicle")},
                                                        {3, QStringLiteral("Type")},
                                                        {2, QStringLiteral("Status")},
                                                        {1, QString()}})};
    for (const VehicleDocument &document : data.documents) {
        auto *title = officeVehicleDocsText(document.title, QStringLiteral("body"), {}, true);
        auto *chipHolder = new QWidget;
        auto *chipLayout = OfficeLayouts::row(chipHolder);
        chipLayout->addWidget(new OfficeVehicleDocsStatusChip(document.status));
        // Keeps the chip at its natural width instead of letting it fill the column.
        chipLayout->addStretch(1);
        // The icon sits at the end of its share of the row, so the columns line up under the
        // header's: a bare fixed-size icon gave its share to the other columns.
        auto *visibility = new QWidget;
        auto *visibilityLayout = new QHBoxLayout(visibility);
        visibilityLayout->setContentsMargins(0, 0, 0, 0);
        visibilityLayout->addStretch(1);
        visibilityLayout->addWidget(vehicleDocsVisibilityIcon(document));
        auto *row = new OfficeVehicleDocsRow(
            {{4, title},
             {2, officeVehicleDocsText(VehicleDocsRules::vehicleText(document))},
             {3, officeVehicleDocsText(VehicleDocsRules::typeText(document))},
             {2, chipHolder},
             {1, visibility}},
            true);
        row->setObjectName(QStringLiteral("vehicleDocumentRow"));
        row->setAccessibleName(document.title);
        const QString documentId = document.id;
        connect(row, &OfficeVehicleDocsRow::activated, row, [documentId] {
            OfficeNavigation::push(AppRoutes::officeVehicleDocument(documentId));
        });
        rows.append(row);
    }
    return officeVehicleDocsCard(rows, QStringLiteral("vehicleDocsTable"));
}

QWidget *OfficeVehicleDocumentsDashboardScreen::buildEmptyState() const
{
    // The sentence is the shown result's, not the filter just tapped: until its load lands the
    // previous list stays, and so does what it says when empty.
    const VehicleDocsFilter shown = m_data ? m_data->filter : m_filter;
    if (shown == VehicleDocsFilter::missing)
        return officeVehicleDocsEmptyState(
            QStringLiteral("folder_open"), QStringLiteral("Nothing missing"),
            QStringLiteral("Every active vehicle has the required expiry documents."));
    // No status or visibility was asked for here, so an empty result means there are no documents
    // to list, not that a filter hid them.
    if (shown == VehicleDocsFilter::all)
        return officeVehicleDocsEmptyState(
            QStringLiteral("folder_open"), QStringLiteral("No vehicle documents yet"),
            QStringLiteral("Required types show under Missing. Open a vehicle to add a "
                           "document."));
    // Left for the four statuses and driverVisible. The hint about tapping again relies on
    // selectFilter() turning a repeated tap into all.
    return officeVehicleDocsEmptyState(
        QStringLiteral("folder_open"), QStringLiteral("No documents match this filter"),
        QStringLiteral("Try another status, or tap the selected card again to clear the "
                       "filter."));
}

// The narrow form of one row, with the same choice of list as buildContent(). It gives nullptr
// when nothing is loaded or the row is outside the loaded list.
QWidget *OfficeVehicleDocumentsDashboardScreen::buildMobileRow(int row) const
{
    if (!m_data)
        return nullptr;
    if (m_data->filter == VehicleDocsFilter::missing) {
        if (row < 0 || row >= m_data->missing.size())
            return nullptr;
        // Without the table's header: the registration and what it lacks say it all.
        const VehicleDocsMissingSlot &slot = m_data->missing.at(row);
        QWidget *content = OfficeListPage::rowContent(
            QStringLiteral("vehicleDocsMissingMobileRow"), slot.registration, {slot.typeName},
            {AppTheme::iconLabel(QStringLiteral("chevron_right"), 20, AppPalette::grey)});
        content->setAccessibleName(slot.registration + QStringLiteral(" lacks ") + slot.typeName);
        return content;
    }
    if (row < 0 || row >= m_data->documents.size())
        return nullptr;
    const VehicleDocument &document = m_data->documents.at(row);
    // Vehicle, type and status share a single line of text here, where the table gives them a
    // column each.
    return OfficeListPage::rowContent(
        QStringLiteral("vehicleDocumentMobileRow"), document.title,
        {QStringList({VehicleDocsRules::vehicleText(document), VehicleDocsRules::typeText(document),
                      VehicleDocsRules::statusLabel(document.status)})
             .join(QStringLiteral(" · "))},
        {vehicleDocsVisibilityIcon(document)});
}

// Opens what a row stands for. A missing entry has no document to open, so it leads to the vehicle
// that lacks it. A row outside the loaded list is ignored.
void OfficeVehicleDocumentsDashboardScreen::openRow(int row) const
{
    if (!m_data)
        return;
    if (m_data->filter == VehicleDocsFilter::missing) {
        if (row >= 0 && row < m_data->missing.size())
            OfficeNavigation::push(AppRoutes::officeVehicle(m_data->missing.at(row).vehicleId));
        return;
    }
    if (row >= 0 && row < m_data->documents.size())
        OfficeNavigation::push(AppRoutes::officeVehicleDocument(m_data->documents.at(row).id));
}
