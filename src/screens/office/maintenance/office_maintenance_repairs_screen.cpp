/*
 * Lists repair jobs with their stage and offers a way to the maintenance page when there are none.
 * The constructor lays out the page, gives the list page its builders and starts the first read;
 * the refresh button and a return to the page start further ones. A read goes from reload()
 * through load() into m_load, whose callback render() hands loading state, failure text and row
 * count to the list page. The builders take the repairs straight from m_load, so there is no
 * second copy to keep in step.
 */
#include "screens/office/maintenance/office_maintenance_repairs_screen.h"
#include "platform/ui/router_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "maintenance/maintenance_service.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "screens/office/maintenance/maintenance_admin_chrome.h"
#include "screens/office/maintenance/maintenance_admin_presentation.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/office_layouts.h"
#include "widgets/office_list_page.h"
#include "widgets/office_page_load.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace {

QWidget *repairsEmptyState()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("repairsEmptyState"));
    auto *lines = new QVBoxLayout(box);
    lines->setSpacing(AppSpacing::sm);
    auto *icon = MaterialIcons::label(QStringLiteral("car_repair"), 28, AppPalette::brandBlue);
    icon->setFixedSize(48, 48);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;")
                            .arg(AppPalette::css(AppPalette::paleBlue)));
    lines->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("No repair records yet"));
    OfficeFonts::apply(title, 17, AppWeight::bold, AppPalette::ink);
    lines->addWidget(title);
    lines->addWidget(OfficeFonts::wrappedLabel(
        QStringLiteral(
            "Jobs appear here when a repair is logged from maintenance or a workshop booking."),
        AppType::body, AppWeight::regular, AppPalette::slate));
    auto *open = new QPushButton(MaterialIcons::icon(QStringLiteral("build"), 18, Qt::white),
                                 QStringLiteral("Open Maintenance"));
    open->setObjectName(QStringLiteral("repairsOpenMaintenance"));
    // The box is the connection's context, so the link ends with the box; the handler captures
    // nothing and doesn't depend on the screen.
    QObject::connect(open, &QPushButton::clicked, box,
                     [] { OfficeNavigation::go(QStringLiteral("/office/maintenance")); });
    lines->addWidget(open, 0, Qt::AlignLeft);
    return new OfficeDashboardSurfaceCard(box);
}

} // namespace

OfficeMaintenanceRepairsScreen::OfficeMaintenanceRepairsScreen(QWidget *parent)
    : QWidget(parent)
    , m_service(std::make_shared<MaintenanceService>())
    , m_load(this, [this] { render(); })
{
    // Set before the first reload() at the end of this constructor, so that it already holds for
    // that read.
    m_load.setKeepWhileLoading(true);
    setObjectName(QStringLiteral("officeMaintenanceRepairs"));
    auto *refresh = MaintenanceAdminChrome::refreshButton(this, QStringLiteral("repairsRefresh"),
                                                          [this] { reload(); });
    auto *top = new QWidget;
    auto *topLine = OfficeLayouts::row(top);
    topLine->addWidget(MaintenanceAdminChrome::headline(
                           QStringLiteral("Repairs"),
                           QStringLiteral("Track repair jobs and workshop progress."), this),
                       1);
    topLine->addWidget(refresh, 0, Qt::AlignTop);

    OfficeListPage::Options list;
    // The builders read m_load when they are called, not now, so they work on whatever the latest
    // read left there.
    list.table = [this] { return buildTable(); };
    list.row = [this](int row) { return buildRepairRow(row); };
    list.emptyState = [] { return repairsEmptyState(); };
    m_list = MaintenanceAdminChrome::layListPage(this, {top}, std::move(list));
    // What was done on another page (a repair's progress) shows on return.
    platform::ui::onShownAgain(this, [this] { reload(); });
    // Comes last because a load can lead to render(), which passes m_list on; m_list has to be
    // assigned by then.
    reload();
}

OfficeMaintenanceRepairsScreen::~OfficeMaintenanceRepairsScreen() = default;

void OfficeMaintenanceRepairsScreen::reload()
{
    platform::runDetached(load(), QStringLiteral("repairs load"));
}

QCoro::Task<> OfficeMaintenanceRepairsScreen::load()
{
    const std::shared_ptr<MaintenanceService> service = m_service;
    // The read captures the shared service instead of the screen, so the service lives as long as
    // the read does, even if the screen is closed meanwhile.
    PageLoad<QList<VehicleRepair>>::Read read = [service] { return service->listRepairs(); };
    const bool landed = co_await m_load.load(std::move(read));
    // When load() reports false, nothing of the screen is touched after the wait and no signal
    // goes out.
    if (landed)
        Q_EMIT loadSettled();
}

void OfficeMaintenanceRepairsScreen::render()
{
    // The failure's own text, a state error's "Bad state: " included.
    std::optional<QString> failure;
    if (m_load.failure())
        failure = platform::textFormOf(m_load.failure());
    // The count tells "nothing read yet" from "read, but empty": without data it is nullopt, with
    // an empty list 0, with three repairs 3.
    MaintenanceAdminChrome::showLoad(m_list, m_load.isLoading(), failure,
                                     m_load.data() ? std::optional<qsizetype>(m_load.data()->size())
                                                   : std::nullopt,
                                     QStringLiteral("Loading repairs…"), QStringLiteral("—"));
}

namespace {

// Shared by the table and the single rows, so a stage has the same wording and colours in both.
StatusBadge *repairStatusBadge(RepairStatus status)
{
    return new StatusBadge(RepairStatusPresentation::label(status), QString(),
                           StatusBadgeColors::fromTone(RepairStatusPresentation::color(status)));
}

} // namespace

// Needs m_load to hold data, since it is dereferenced without a check; buildRepairRow() does
// check.
QWidget *OfficeMaintenanceRepairsScreen::buildTable()
{
    auto *table = new MaintenanceAdminTable(
        {{QStringLiteral("Title"), 4}, {QStringLiteral("Status"), 2}}, 480);
    table->setObjectName(QStringLiteral("repairsTable"));
    for (qsizetype index = 0; index < m_load.data()->size(); ++index) {
        const VehicleRepair &repair = m_load.data()->at(index);
        // The final argument marks the last line: of three repairs, index 2 passes true. An empty
        // list never enters the loop.
        MaintenanceAdminTableRow *row
            = table->addRow({MaintenanceAdminChrome::cellText(repair.title, true),
                             repairStatusBadge(repair.repairStatus)},
                            RepairStatusPresentation::rowTint(repair.repairStatus),
                            index == m_load.data()->size() - 1);
        row->setProperty("repairId", repair.id);
    }
    return table->inCard();
}

QWidget *OfficeMaintenanceRepairsScreen::buildRepairRow(int row)
{
    // Answers a row outside the data with nullptr: with three repairs, 0 to 2 are built, while -1
    // and 3 are refused.
    if (!m_load.data() || row < 0 || row >= m_load.data()->size())
        return nullptr;
    // Untinted, unlike the table's lines: the badge alone carries the stage.
    const VehicleRepair &repair = m_load.data()->at(row);
    QWidget *content = OfficeListPage::rowContent(QStringLiteral("repairRow"), repair.title, {},
                                                  {repairStatusBadge(repair.repairStatus)});
    // Carries the same id property as the table's lines, so a repair can be identified in either
    // layout without relying on its position.
    content->setProperty("repairId", repair.id);
    return content;
}
