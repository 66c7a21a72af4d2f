#include "screens/office/vehicle_documents/office_vehicle_documents_dashboard_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "app/ui/app_theme.h"
#include "backend/user_facing_error.h"
#include "fleet/vehicle_document_service.h"
#include "fleet/vehicle_service.h"
#include "platform/async/detached.h"
#include "platform/ui/retire_widget.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/office_page_header.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_vehicle_docs_chrome.h"

namespace {

struct VehicleDocsTile
{
    VehicleDocsFilter filter;
    const char *label;
    const char *name;
    QRgb tone;
};

constexpr VehicleDocsTile kVehicleDocsTiles[] = {
    {VehicleDocsFilter::current, "Current", "current", 0xFF16A34A},
    {VehicleDocsFilter::expiringSoon, "Expiring soon", "expiringSoon", 0xFFF59E0B},
    {VehicleDocsFilter::expired, "Expired", "expired", 0xFFDC2626},
    {VehicleDocsFilter::archived, "Archived", "archived", 0xFF9CA3AF},
    {VehicleDocsFilter::missing, "Missing", "missing", 0xFFF59E0B},
    {VehicleDocsFilter::driverVisible, "Driver visible", "driverVisible", 0xFF1E88C7},
};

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
    case VehicleDocsFilter::all:
        return 0;
    }
    return 0;
}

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

QPushButton *vehicleDocsTextButton(const QString &label, const char *name)
{
    auto *button = new QPushButton(label);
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
    auto *types = vehicleDocsTextButton(QStringLiteral("Types"), "vehicleDocsTypesButton");
    connect(types, &QPushButton::clicked, this,
            [] { OfficeNavigation::push(AppRoutes::officeVehicleDocumentsTypes); });
    auto *calendar = vehicleDocsTextButton(QStringLiteral("Calendar"), "vehicleDocsCalendarButton");
    connect(calendar, &QPushButton::clicked, this,
            [] { OfficeNavigation::push(AppRoutes::officeVehicleDocumentsCalendar); });

    OfficePremiumPageHeader::Options header;
    header.title = QStringLiteral("Vehicle documents");
    header.subtitle = QStringLiteral("Fleet document library and expiry tracking.");
    header.actions = {types, calendar};
    header.onBrand = false;

    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("vehicleDocsBody"));
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(16);

    OfficeScaffold::Options scaffold;
    scaffold.children = {new OfficePremiumPageHeader(std::move(header)), m_body};
    // A document archived or renewed, or a type changed, on the pages this one opens.
    scaffold.reload
        = [this] { platform::runDetached(reload(), QStringLiteral("vehicle documents reload")); };
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new OfficeScaffold(std::move(scaffold)));
    platform::runDetached(reload(), QStringLiteral("vehicle documents load"));
}

OfficeVehicleDocumentsDashboardScreen::~OfficeVehicleDocumentsDashboardScreen() = default;

QCoro::Task<QList<VehicleDocsMissingSlot>> OfficeVehicleDocumentsDashboardScreen::loadMissingSlots(
    std::shared_ptr<VehicleDocumentService> documents, std::shared_ptr<VehicleService> vehicles)
{
    const QList<Vehicle> fleet = co_await vehicles->getVehicles();
    const QList<VehicleDocumentType> types = co_await documents->listDocumentTypes(false);
    const QList<VehicleDocument> all = co_await documents->listDocuments();
    co_return VehicleDocsRules::missingSlots(fleet, types, all);
}

QCoro::Task<VehicleDocsDashboardData>
OfficeVehicleDocumentsDashboardScreen::load(std::shared_ptr<VehicleDocumentService> documents,
                                            std::shared_ptr<VehicleService> vehicles,
                                            VehicleDocsFilter filter)
{
    VehicleDocsDashboardData data;
    data.summary = co_await documents->getDashboardSummary();
    if (filter == VehicleDocsFilter::missing) {
        data.missing = co_await loadMissingSlots(documents, vehicles);
        co_return data;
    }
    const std::optional<VehicleDocumentVisibility> visibility
        = filter == VehicleDocsFilter::driverVisible
        ? std::optional(VehicleDocumentVisibility::driverVisible)
        : std::nullopt;
    data.documents
        = co_await documents->listDocuments(std::nullopt, vehicleDocsStatusOf(filter), visibility);
    co_return data;
}

QCoro::Task<> OfficeVehicleDocumentsDashboardScreen::reload()
{
    const QPointer<OfficeVehicleDocumentsDashboardScreen> self = this;
    const platform::Generation::Ticket ticket = m_loads.next();
    m_loading = true;
    std::optional<VehicleDocsDashboardData> data;
    std::optional<QString> failure;
    try {
        data = co_await load(m_documents, m_vehicles, m_filter);
    } catch (const std::exception &error) {
        failure = UserFacingError::from(error);
    }
    if (!self || !ticket.isCurrent())
        co_return;
    m_loading = false;
    m_failure = failure;
    m_data = std::move(data);
    render();
    Q_EMIT loadSettled();
}

void OfficeVehicleDocumentsDashboardScreen::selectFilter(VehicleDocsFilter filter)
{
    m_filter = filter == m_filter ? VehicleDocsFilter::all : filter;
    render();
    platform::runDetached(reload(), QStringLiteral("vehicle documents filter"));
}

void OfficeVehicleDocumentsDashboardScreen::render()
{
    auto *layout = static_cast<QVBoxLayout *>(m_body->layout());
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            platform::ui::retireWidget(widget);
        delete item;
    }
    if (m_failure) {
        layout->addWidget(new AsyncStateCard(QStringLiteral("error_outline"), *m_failure));
        layout->addStretch(1);
        return;
    }
    // The previous result stays up while a newer one loads.
    if (!m_data) {
        layout->addWidget(new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                             QStringLiteral("Loading documents…"), true));
        layout->addStretch(1);
        return;
    }
    layout->addWidget(buildSummaryStrip());
    layout->addWidget(buildContent());
    layout->addStretch(1);
}

QWidget *OfficeVehicleDocumentsDashboardScreen::buildSummaryStrip() const
{
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("vehicleDocsSummaryStrip"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    for (const VehicleDocsTile &tile : kVehicleDocsTiles) {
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
                              : QStringLiteral("#FFFFFF"),
                     selected ? tone.name() : QStringLiteral("#E5E7EB")));
        auto *inner = new QVBoxLayout(button);
        inner->setSpacing(2);
        auto *count = officeVehicleDocsText(
            QString::number(vehicleDocsTileCount(m_data->summary, tile.filter)),
            QStringLiteral("headline"), tone.name(), true);
        count->setObjectName(QStringLiteral("vehicleDocsTileCount"));
        inner->addWidget(count);
        auto *label
            = officeVehicleDocsText(QString::fromLatin1(tile.label), QStringLiteral("bodySmall"),
                                    selected ? tone.name() : QStringLiteral("#6B7280"), selected);
        inner->addWidget(label);
        const VehicleDocsFilter filter = tile.filter;
        auto *screen = const_cast<OfficeVehicleDocumentsDashboardScreen *>(this);
        connect(button, &QPushButton::clicked, screen,
                [screen, filter] { screen->selectFilter(filter); });
        row->addWidget(button, 1);
    }
    return strip;
}

QWidget *OfficeVehicleDocumentsDashboardScreen::buildContent() const
{
    const VehicleDocsDashboardData &data = *m_data;
    if (m_filter == VehicleDocsFilter::missing) {
        if (data.missing.isEmpty())
            return officeVehicleDocsEmptyState(
                QStringLiteral("folder_open"), QStringLiteral("Nothing missing"),
                QStringLiteral("Every active vehicle has the required expiry documents."));
        QList<QWidget *> rows{OfficeVehicleDocsRow::header(
            {{3, QStringLiteral("Vehicle")}, {4, QStringLiteral("Missing document")}})};
        for (const VehicleDocsMissingSlot &slot : data.missing) {
            auto *chevron
                = AppTheme::iconLabel(QStringLiteral("chevron_right"), 20, QColor(0xFF9CA3AF));
            auto *row = new OfficeVehicleDocsRow(
                {{3, officeVehicleDocsText(slot.registration, QStringLiteral("body"), {}, true)},
                 {4,
                  officeVehicleDocsText(slot.typeName, QStringLiteral("body"),
                                        QStringLiteral("#6B7280"))},
                 {0, chevron}},
                true);
            row->setObjectName(QStringLiteral("vehicleDocsMissingRow"));
            row->setAccessibleName(slot.registration + QStringLiteral(" lacks ") + slot.typeName);
            const QString vehicleId = slot.vehicleId;
            connect(row, &OfficeVehicleDocsRow::activated, row,
                    [vehicleId] { OfficeNavigation::push(AppRoutes::officeVehicle(vehicleId)); });
            rows.append(row);
        }
        return officeVehicleDocsCard(rows, QStringLiteral("vehicleDocsMissingList"));
    }
    if (data.documents.isEmpty()) {
        if (m_filter == VehicleDocsFilter::all)
            return officeVehicleDocsEmptyState(
                QStringLiteral("folder_open"), QStringLiteral("No vehicle documents yet"),
                QStringLiteral("Required types show under Missing. Open a vehicle to add a "
                               "document."));
        return officeVehicleDocsEmptyState(
            QStringLiteral("folder_open"), QStringLiteral("No documents match this filter"),
            QStringLiteral("Try another status, or tap the selected card again to clear the "
                           "filter."));
    }
    QList<QWidget *> rows{OfficeVehicleDocsRow::header({{4, QStringLiteral("Document")},
                                                        {2, QStringLiteral("Vehicle")},
                                                        {3, QStringLiteral("Type")},
                                                        {2, QStringLiteral("Status")},
                                                        {1, QString()}})};
    for (const VehicleDocument &document : data.documents) {
        auto *title = officeVehicleDocsText(document.title, QStringLiteral("body"), {}, true);
        auto *chipHolder = new QWidget;
        auto *chipLayout = new QHBoxLayout(chipHolder);
        chipLayout->setContentsMargins(0, 0, 0, 0);
        chipLayout->addWidget(new OfficeVehicleDocsStatusChip(document.status));
        chipLayout->addStretch(1);
        const bool visible = document.visibility == VehicleDocumentVisibility::driverVisible;
        auto *visibility
            = AppTheme::iconLabel(visible ? QStringLiteral("visibility") : QStringLiteral("lock"),
                                  20, QColor(0xFF6B7280));
        visibility->setToolTip(visible ? QStringLiteral("Driver visible")
                                       : QStringLiteral("Office only"));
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
