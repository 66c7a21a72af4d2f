#include "screens/driver/information/driver_vehicle_documents_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "fleet/driver_vehicle_documents_presentation.h"
#include "fleet/vehicle_document_service.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "platform/ui/retire_widget.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_list_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/office_style.h"

DriverVehicleDocumentsScreen::DriverVehicleDocumentsScreen(platform::Router &router,
                                                           QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_service(std::make_shared<VehicleDocumentService>())
{
    setObjectName(QStringLiteral("driverVehicleDocumentsScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new DriverPageFrame(QStringLiteral("Vehicle documents"));
    outer->addWidget(m_frame);
    m_frame->setLeading(new DriverHubLeadingAction([this] {
        if (!m_router.pop())
            m_router.go(AppRoutes::driverVehicle);
    }));
    render();
    platform::runDetached(load(), QStringLiteral("driver vehicle documents"));
}

DriverVehicleDocumentsScreen::~DriverVehicleDocumentsScreen() = default;

QCoro::Task<> DriverVehicleDocumentsScreen::load()
{
    QPointer<DriverVehicleDocumentsScreen> self(this);
    std::shared_ptr<VehicleDocumentService> service = m_service;
    QList<VehicleDocument> documents;
    std::optional<QString> failure;
    try {
        // No vehicle named: every document the driver may see.
        documents = co_await service->listDriverVisibleDocuments(QString());
    } catch (...) {
        failure = driverListFailureText(std::current_exception());
    }
    if (!self)
        co_return;
    m_loading = false;
    m_failure = failure;
    m_documents = documents;
    render();
    emit loaded();
}

void DriverVehicleDocumentsScreen::render()
{
    if (m_shown)
        platform::ui::retireWidget(m_shown);
    m_shown = new QWidget;
    auto *layout = new QVBoxLayout(m_shown);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_frame->content()->addWidget(m_shown);
    if (m_loading) {
        layout->addWidget(
            new AsyncStateCard(QString(), QStringLiteral("Loading documents…"), true));
    } else if (m_failure) {
        layout->addWidget(driverListErrorCard(*m_failure));
    } else if (m_documents.isEmpty()) {
        auto *empty
            = new AsyncStateCard(QStringLiteral("folder_open"),
                                 QStringLiteral("No driver-visible vehicle documents available."));
        empty->setObjectName(QStringLiteral("emptyCard"));
        layout->addWidget(empty);
    } else {
        QLabel *heading = OfficeFonts::wrappedLabel(QStringLiteral("Vehicle documents"), 24,
                                                    QFont::Bold, OfficePalette::ink);
        heading->setObjectName(QStringLiteral("headingLabel"));
        layout->addWidget(heading);
        layout->addWidget(OfficeFonts::wrappedLabel(
            QStringLiteral("Paperwork the office has made visible for this vehicle."), 14,
            QFont::Normal, OfficePalette::slate));
        for (const DriverVehicleDocumentsPresentation::Group &group :
             DriverVehicleDocumentsPresentation::groups(m_documents)) {
            QLabel *groupHeading
                = OfficeFonts::wrappedLabel(group.name, 16, QFont::Bold, OfficePalette::ink);
            groupHeading->setObjectName(QStringLiteral("groupHeadingLabel"));
            layout->addWidget(groupHeading);
            for (const VehicleDocument &document : group.documents) {
                auto *body = new QWidget;
                auto *row = new QHBoxLayout(body);
                row->setContentsMargins(0, 0, 0, 0);
                row->setSpacing(12);
                auto *lines = new QVBoxLayout;
                lines->setSpacing(4);
                QLabel *title = OfficeFonts::wrappedLabel(document.title, 15, QFont::Bold,
                                                          OfficePalette::ink);
                title->setObjectName(QStringLiteral("titleLabel"));
                lines->addWidget(title);
                QLabel *vehicle = OfficeFonts::wrappedLabel(
                    DriverVehicleDocumentsPresentation::vehicleLine(document), 13, QFont::Normal,
                    OfficePalette::slate);
                vehicle->setObjectName(QStringLiteral("vehicleLabel"));
                lines->addWidget(vehicle);
                row->addLayout(lines, 1);
                // The eye says the office shares the document; the cards open nothing, so it is
                // a small mark beside the title rather than a control-sized icon at the end.
                QLabel *shared
                    = MaterialIcons::label(QStringLiteral("visibility"), 16, OfficePalette::grey);
                shared->setObjectName(QStringLiteral("sharedMark"));
                shared->setToolTip(QStringLiteral("Shared with drivers"));
                shared->setAccessibleName(QStringLiteral("Shared with drivers"));
                row->addWidget(shared, 0, Qt::AlignTop);
                auto *card = new DriverHomeSurfaceCard(body);
                card->setObjectName(QStringLiteral("vehicleDocumentCard"));
                card->setProperty("group", group.name);
                layout->addWidget(card);
            }
        }
    }
    layout->addStretch(1);
}
