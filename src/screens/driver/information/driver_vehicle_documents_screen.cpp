/*
 * Shows the vehicle documents a driver may see as cards under group headings. The constructor sets
 * up a list page, draws it once and starts the load; the load puts its result into m_documents,
 * and the page's render callback reads that list back to build the cards. Loading state lives in
 * the list page, which also decides whether there is a layout to draw into, so render() has to ask
 * it first.
 */
#include "screens/driver/information/driver_vehicle_documents_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "fleet/driver_vehicle_documents_presentation.h"
#include "fleet/vehicle_document_service.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_list_views.h"
#include "widgets/office_style.h"

namespace {

// The service is taken by value, so the coroutine's own copy of the pointer keeps it alive while
// the request is pending, even if the screen and its m_service are gone by then.
QCoro::Task<QList<VehicleDocument>>
visibleVehicleDocumentsOf(std::shared_ptr<VehicleDocumentService> service)
{
    // No vehicle named: every document the driver may see.
    co_return co_await service->listDriverVisibleDocuments(QString());
}

} // namespace

DriverVehicleDocumentsScreen::DriverVehicleDocumentsScreen(platform::Router &router,
                                                           QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_service(std::make_shared<VehicleDocumentService>())
{
    setObjectName(QStringLiteral("driverVehicleDocumentsScreen"));
    DriverListPage::Options options;
    options.title = QStringLiteral("Vehicle documents");
    options.loadingText = QStringLiteral("Loading documents…");
    options.emptyIcon = QStringLiteral("folder_open");
    options.render = [this] { render(); };
    options.back = DriverPageFrame::backTo(m_router, AppRoutes::driverVehicle);
    options.header = false;
    // m_list has to exist before the render() and load() calls below, as both go through it.
    m_list = new DriverListPage(this, std::move(options));
    connect(m_list, &DriverListPage::loaded, this, &DriverVehicleDocumentsScreen::loaded);
    render();
    platform::runDetached(load(), QStringLiteral("driver vehicle documents"));
}

DriverVehicleDocumentsScreen::~DriverVehicleDocumentsScreen() = default;

bool DriverVehicleDocumentsScreen::isLoading() const
{
    return m_list->isLoading();
}

// Not a coroutine itself: it hands back the list page's task. The page receives the request and a
// setter that moves the result into m_documents, where render() finds it.
QCoro::Task<> DriverVehicleDocumentsScreen::load()
{
    return m_list->load(
        visibleVehicleDocumentsOf(m_service),
        [this](QList<VehicleDocument> documents) { m_documents = std::move(documents); });
}

void DriverVehicleDocumentsScreen::render()
{
    // The page does not hold the documents, so it is told here whether there are any. A null
    // layout means its present state has no place for cards, and drawing stops.
    QVBoxLayout *layout = m_list->showState(
        m_documents.isEmpty(), QStringLiteral("No driver-visible vehicle documents available."));
    if (!layout)
        return;
    QLabel *heading = OfficeFonts::wrappedLabel(QStringLiteral("Vehicle documents"), 24,
                                                AppWeight::bold, AppPalette::ink);
    heading->setObjectName(QStringLiteral("headingLabel"));
    layout->addWidget(heading);
    layout->addWidget(OfficeFonts::wrappedLabel(
        QStringLiteral("Paperwork the office has made visible for this vehicle."), AppType::body,
        AppWeight::regular, AppPalette::slate));
    for (const DriverVehicleDocumentsPresentation::Group &group :
         DriverVehicleDocumentsPresentation::groups(m_documents)) {
        QLabel *groupHeading = OfficeFonts::wrappedLabel(group.name, AppType::bodyLarge,
                                                         AppWeight::bold, AppPalette::ink);
        groupHeading->setObjectName(QStringLiteral("groupHeadingLabel"));
        layout->addWidget(groupHeading);
        for (const VehicleDocument &document : group.documents) {
            const DriverCardRow card = driverCardRow(12);
            QHBoxLayout *row = card.row;
            auto *lines = new QVBoxLayout;
            lines->setSpacing(AppSpacing::xs);
            QLabel *title
                = OfficeFonts::wrappedLabel(document.title, 15, AppWeight::bold, AppPalette::ink);
            title->setObjectName(QStringLiteral("titleLabel"));
            lines->addWidget(title);
            QLabel *vehicle = OfficeFonts::wrappedLabel(
                DriverVehicleDocumentsPresentation::vehicleLine(document), AppType::label,
                AppWeight::regular, AppPalette::slate);
            vehicle->setObjectName(QStringLiteral("vehicleLabel"));
            lines->addWidget(vehicle);
            // The stretch of 1 gives the text column the spare width, while the mark added after
            // it with 0 keeps to its own size.
            row->addLayout(lines, 1);
            // The eye says the office shares the document; the cards open nothing, so it is
            // a small mark beside the title rather than a control-sized icon at the end.
            QLabel *shared
                = MaterialIcons::label(QStringLiteral("visibility"), 16, AppPalette::grey);
            shared->setObjectName(QStringLiteral("sharedMark"));
            shared->setToolTip(QStringLiteral("Shared with drivers"));
            shared->setAccessibleName(QStringLiteral("Shared with drivers"));
            row->addWidget(shared, 0, Qt::AlignTop);
            card.card->setObjectName(QStringLiteral("vehicleDocumentCard"));
            // Headings and cards are siblings in one layout, so the card itself carries the name
            // of its group.
            card.card->setProperty("group", group.name);
            layout->addWidget(card.card);
        }
    }
}
