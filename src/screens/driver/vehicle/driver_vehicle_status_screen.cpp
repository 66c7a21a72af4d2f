/*
 * Reads the office's vehicle notices and shows them as one card of short lines, on a page that
 * also tells the driver to contact the office. The banner starts its own read when it is built, so
 * a page only has to place it. A failed read becomes an empty list, which adds no card, and the
 * loaded signal follows in both cases.
 */
#include "screens/driver/vehicle/driver_vehicle_status_screen.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <exception>

#include "app/app_routes.h"
#include "maintenance/maintenance_service.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"

QString DriverVehicleAvailabilityBanner::lineFor(const DriverVehicleAvailability &notice)
{
    QString line = notice.registration + QStringLiteral(": ") + notice.message;
    // The day is the UTC one: a check at 00:30 on 17 December at UTC+1 reads "(checked
    // 2026-12-16)". Without a check time the line ends after the message.
    if (notice.checkedAt)
        line += QStringLiteral(" (checked ")
            + notice.checkedAt->toUtc().date().toString(Qt::ISODate) + u')';
    return line;
}

DriverVehicleAvailabilityBanner::DriverVehicleAvailabilityBanner(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("vehicleAvailabilityBanner"));
    // The column must exist before the load starts: a QCoro task runs at once up to its first
    // suspension, so a read that finishes immediately reaches showNotices inside this constructor.
    m_column = OfficeLayouts::column(this);
    platform::runDetached(_load(), QStringLiteral("driver vehicle updates"));
}

DriverVehicleAvailabilityBanner::~DriverVehicleAvailabilityBanner() = default;

QStringList DriverVehicleAvailabilityBanner::shownLines() const
{
    QStringList lines;
    // Found by the object name that showNotices gives each line, so the two names must stay the
    // same.
    for (const QLabel *label : findChildren<QLabel *>(QStringLiteral("vehicleUpdateLine")))
        lines.append(label->text());
    return lines;
}

QCoro::Task<QList<DriverVehicleAvailability>> DriverVehicleAvailabilityBanner::readNotices()
{
    try {
        // Lives in the coroutine's frame, so the service stays alive until its reply has arrived.
        MaintenanceService maintenance;
        co_return co_await maintenance.listDriverVehicleAvailability();
    } catch (const std::exception &) { }
    co_return QList<DriverVehicleAvailability>();
}

QCoro::Task<> DriverVehicleAvailabilityBanner::_load()
{
    // The banner can be deleted while the read is under way. The guard is taken before the wait
    // and tested after it, before any member is touched.
    QPointer<DriverVehicleAvailabilityBanner> self(this);
    const QList<DriverVehicleAvailability> notices = co_await readNotices();
    if (!self)
        co_return;
    showNotices(notices);
}

void DriverVehicleAvailabilityBanner::showNotices(const QList<DriverVehicleAvailability> &notices)
{
    // Set before the signal, so a slot on loaded already finds isLoaded() true and the lines in
    // place.
    m_loaded = true;
    if (!notices.isEmpty()) {
        auto *body = new QWidget;
        auto *column = OfficeLayouts::column(body, 6);
        QLabel *title = DriverHomeVisual::sectionTitle(QStringLiteral("Vehicle updates"));
        column->addWidget(title);
        // Lines keep the order of the list, and those past maxLines are dropped without a hint: of
        // eight notices the first five show.
        for (int i = 0; i < notices.size() && i < maxLines; ++i) {
            const DriverVehicleAvailability &notice = notices.at(i);
            column->addWidget(driverPageLabel(
                lineFor(notice), 14, notice.highlight ? AppWeight::semiBold : AppWeight::regular,
                notice.highlight ? AppPalette::red : AppPalette::ink, "vehicleUpdateLine"));
        }
        m_column->addWidget(new DriverHomeSurfaceCard(body));
    }
    emit loaded();
}

DriverVehicleStatusScreen::DriverVehicleStatusScreen(platform::Router &router, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("driverVehicleStatusScreen"));
    auto *frame = DriverPageFrame::fill(this, QStringLiteral("Vehicle status"));
    // Opened on its own, its way back is the Vehicle tab it belongs to.
    frame->setBack(DriverPageFrame::backTo(router, AppRoutes::driverVehicle));
    QVBoxLayout *content = frame->content();
    content->addWidget(driverPageLabel(QStringLiteral("Vehicle updates"), AppType::title,
                                       AppWeight::bold, AppPalette::ink, "statusHeading"));
    content->addWidget(
        driverPageLabel(QStringLiteral("Availability messages shown here are safe for drivers."),
                        AppType::body, AppWeight::regular, AppPalette::slate, "statusSubline"));
    content->addWidget(new DriverHomeSurfaceCard(driverPageLabel(
        QStringLiteral("Contact the office if you need help before using a vehicle."),
        AppType::body, AppWeight::regular, AppPalette::ink, "contactOfficeText")));
    m_banner = new DriverVehicleAvailabilityBanner;
    content->addWidget(new DriverHomeSection(m_banner));
    content->addStretch(1);
}

DriverVehicleStatusScreen::~DriverVehicleStatusScreen() = default;
