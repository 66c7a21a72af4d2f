#include "screens/office/maintenance/office_maintenance_pmi_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "maintenance/maintenance_service.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/router_view.h"
#include "screens/office/maintenance/maintenance_admin_chrome.h"
#include "screens/office/maintenance/maintenance_admin_presentation.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/maintenance_status_badge.h"
#include "widgets/office_page_header.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace {

QWidget *pmiMetricCell(const QString &label, int count, const QColor &accent)
{
    auto *cell = new QWidget;
    cell->setObjectName(QStringLiteral("pmiMetricCell"));
    cell->setProperty("label", label);
    auto *lines = new QVBoxLayout(cell);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    const QColor shown = accent.isValid() ? accent : OfficePalette::ink;
    auto *number = new QLabel(QString::number(count));
    number->setObjectName(QStringLiteral("pmiMetricCount"));
    OfficeFonts::apply(number, 26, QFont::Bold, shown);
    number->setStyleSheet(QStringLiteral("color: %1;").arg(OfficePalette::css(shown)));
    lines->addWidget(number);
    auto *text = new QLabel(label);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setMaximumHeight(text->fontMetrics().lineSpacing() * 2 + 2);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(OfficePalette::css(OfficePalette::slate)));
    lines->addWidget(text);
    auto *card = new OfficeDashboardSurfaceCard(cell, QMargins(14, 12, 14, 12));
    card->setObjectName(QStringLiteral("pmiMetricCard"));
    card->setProperty("label", label);
    return card;
}

QWidget *pmiSection(const QString &title, const QString &name, QWidget *content)
{
    auto *section = new QWidget;
    section->setObjectName(name);
    auto *lines = new QVBoxLayout(section);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(8);
    auto *heading = new QLabel(title);
    OfficeFonts::apply(heading, 17, QFont::Bold, OfficePalette::ink);
    lines->addWidget(heading);
    lines->addWidget(new OfficeDashboardSurfaceCard(content));
    return section;
}

QWidget *pmiEmptyLine(const QString &icon, const QString &text, const QString &name)
{
    auto *line = new QWidget;
    line->setObjectName(name);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(4, 8, 4, 8);
    row->addWidget(MaterialIcons::label(icon, 20, OfficePalette::slate));
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("pmiEmptyText"));
    label->setStyleSheet(
        QStringLiteral("color: %1;").arg(OfficePalette::css(OfficePalette::slate)));
    row->addWidget(label, 1);
    return line;
}

} // namespace

// ---- metrics ----

MaintenancePmiMetricsGrid::MaintenancePmiMetricsGrid(const PmiDashboardMetrics &metrics,
                                                     QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pmiMetricsGrid"));
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(8);
    m_cells = {
        pmiMetricCell(QStringLiteral("PMIs overdue"), metrics.pmisOverdue, OfficePalette::red),
        pmiMetricCell(QStringLiteral("Due soon"), metrics.pmisDueSoon, OfficePalette::amber),
        pmiMetricCell(QStringLiteral("Due by mileage"), metrics.pmisDueByMileage, {}),
        pmiMetricCell(QStringLiteral("Completed this month"), metrics.pmisCompletedThisMonth, {}),
        pmiMetricCell(QStringLiteral("Failures"), metrics.pmiFailures, OfficePalette::red),
        pmiMetricCell(QStringLiteral("Removed from service"), metrics.vehiclesRemovedFromService,
                      {}),
    };
    for (QWidget *cell : m_cells)
        cell->setParent(this);
    arrange(MaintenancePmiAdmin::metricColumnsForWidth(width()));
}

MaintenancePmiMetricsGrid::~MaintenancePmiMetricsGrid() = default;

void MaintenancePmiMetricsGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(MaintenancePmiAdmin::metricColumnsForWidth(event->size().width()));
}

void MaintenancePmiMetricsGrid::arrange(int columns)
{
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (QWidget *cell : m_cells)
        m_grid->removeWidget(cell);
    for (int column = 0; column < 6; ++column)
        m_grid->setColumnStretch(column, column < columns ? 1 : 0);
    for (qsizetype index = 0; index < m_cells.size(); ++index)
        m_grid->addWidget(m_cells.at(index), int(index) / columns, int(index) % columns);
}

// ---- screen ----

OfficeMaintenancePmiScreen::OfficeMaintenancePmiScreen(QWidget *parent)
    : OfficeMaintenancePmiScreen(Options{}, parent)
{ }

OfficeMaintenancePmiScreen::OfficeMaintenancePmiScreen(Options options, QWidget *parent)
    : QWidget(parent)
    , m_dialogs(options.dialogs)
{
    setObjectName(QStringLiteral("officeMaintenancePmi"));
    if (m_dialogs == nullptr) {
        m_ownDialogs = std::make_unique<platform::ui::WidgetDialogs>(this);
        m_dialogs = m_ownDialogs.get();
    }
    m_services.maintenance = std::make_shared<MaintenanceService>();

    auto *add = new QToolButton;
    add->setObjectName(QStringLiteral("pmiAddButton"));
    add->setText(QStringLiteral("Add PMI"));
    add->setToolTip(QStringLiteral("Add PMI"));
    add->setIcon(MaterialIcons::icon(QStringLiteral("add"), 16, OfficePalette::brandBlue));
    add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    add->setPopupMode(QToolButton::InstantPopup);
    add->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    auto *menu = new QMenu(add);
    menu->setObjectName(QStringLiteral("pmiAddMenu"));
    const QList<QPair<const char *, MaintenanceScheduleFormPreset>> presets = {
        {"PMI — 28 days", MaintenanceScheduleFormPreset::pmi28Days},
        {"PMI — 42 days", MaintenanceScheduleFormPreset::pmi42Days},
        {"PMI — 91 days / 13 weeks", MaintenanceScheduleFormPreset::pmi91Days},
        {"PMI — custom", MaintenanceScheduleFormPreset::pmiCustom},
    };
    for (const auto &[text, preset] : presets) {
        connect(menu->addAction(QString::fromUtf8(text)), &QAction::triggered, this,
                [this, preset = preset] {
                    platform::runDetached(addPmi(preset), QStringLiteral("pmi add"));
                });
    }
    add->setMenu(menu);
    auto *back = new QPushButton(
        MaterialIcons::icon(QStringLiteral("arrow_back"), 18, OfficePalette::brandBlue),
        QStringLiteral("Back"));
    back->setObjectName(QStringLiteral("pmiBackButton"));
    platform::ui::markBackControl(back);
    back->setProperty("variant", QStringLiteral("text"));
    // As the system back action: the page under this one, else the office home.
    connect(back, &QPushButton::clicked, this, [] { OfficeNavigation::back(); });

    OfficePremiumPageHeader::Options header;
    header.title = QStringLiteral("PMI");
    header.subtitle = QStringLiteral("Preventative Maintenance Inspections");
    header.actions = {add, back};
    header.onBrand = false;

    m_content = new QWidget;
    auto *contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(20);
    OfficeScaffold::Options scaffold;
    scaffold.children = {new OfficePremiumPageHeader(std::move(header)), m_content};
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new OfficeScaffold(std::move(scaffold)));
    reload();
}

OfficeMaintenancePmiScreen::~OfficeMaintenancePmiScreen()
{
    *m_alive = false;
}

void OfficeMaintenancePmiScreen::reload()
{
    platform::runDetached(load(), QStringLiteral("pmi load"));
}

QCoro::Task<> OfficeMaintenancePmiScreen::load()
{
    const platform::Generation::Ticket ticket = m_loads.next();
    const std::shared_ptr<MaintenanceService> service = m_services.maintenance;
    m_loading = true;
    render();
    std::optional<MaintenancePmiData> data;
    std::optional<QString> failure;
    try {
        // One after the other, as the page always reads them.
        MaintenancePmiData loaded;
        loaded.metrics = co_await service->getPmiDashboardMetrics();
        loaded.history = co_await service->listPmiCompletions(50, std::nullopt);
        const QList<VehicleMaintenanceItem> items
            = co_await service->listMaintenanceItems(std::nullopt, false);
        for (const VehicleMaintenanceItem &item : items) {
            if (item.scheduleType == MaintenanceScheduleType::preventativeMaintenanceInspection
                && !item.archivedAt)
                loaded.schedules.append(item);
        }
        data = std::move(loaded);
    } catch (const std::exception &error) {
        failure = platform::textFormOf(error);
    }
    if (!ticket.isCurrent())
        co_return;
    m_loading = false;
    m_failure = failure;
    if (data)
        m_data = std::make_shared<const MaintenancePmiData>(std::move(*data));
    render();
    Q_EMIT loadSettled();
}

void OfficeMaintenancePmiScreen::render()
{
    auto *layout = static_cast<QVBoxLayout *>(m_content->layout());
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            platform::ui::retireWidget(widget);
        delete item;
    }
    if (m_loading) {
        layout->addWidget(new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                             QStringLiteral("Loading PMI data…"), true));
        return;
    }
    if (m_failure || !m_data) {
        layout->addWidget(new AsyncStateCard(QStringLiteral("error_outline"),
                                             m_failure.value_or(QStringLiteral("—"))));
        return;
    }
    layout->addWidget(new MaintenancePmiMetricsGrid(m_data->metrics));
    layout->addWidget(pmiSection(QStringLiteral("Active PMI schedules"),
                                 QStringLiteral("pmiSchedulesSection"), buildSchedules()));
    layout->addWidget(pmiSection(QStringLiteral("PMI history"), QStringLiteral("pmiHistorySection"),
                                 buildHistory()));
    layout->addStretch(1);
}

QWidget *OfficeMaintenancePmiScreen::buildSchedules()
{
    using MaintenanceAdminChrome::cellText;
    if (m_data->schedules.isEmpty())
        return pmiEmptyLine(QStringLiteral("event_busy"),
                            QStringLiteral("No PMI schedules configured."),
                            QStringLiteral("pmiSchedulesEmpty"));
    auto *table = new MaintenanceAdminTable({{QStringLiteral("Title"), 3},
                                             {QStringLiteral("Status"), 2},
                                             {QStringLiteral("Detail"), 3},
                                             {QStringLiteral("Next due"), 2},
                                             {QStringLiteral("Actions"), 0, 108}},
                                            760);
    for (qsizetype index = 0; index < m_data->schedules.size(); ++index) {
        const VehicleMaintenanceItem &item = m_data->schedules.at(index);
        auto *complete = new QPushButton(QStringLiteral("Complete"));
        complete->setObjectName(QStringLiteral("pmiCompleteButton"));
        complete->setProperty("variant", QStringLiteral("outlined"));
        connect(complete, &QPushButton::clicked, this, [this, item] {
            platform::runDetached(completePmi(item), QStringLiteral("pmi completion"));
        });
        QColor tint;
        if (item.status == VehicleMaintenanceStatus::overdue)
            tint = OfficePalette::withOpacity(OfficePalette::red, 0.06);
        else if (item.status == VehicleMaintenanceStatus::dueSoon)
            tint = OfficePalette::withOpacity(OfficePalette::amber, 0.08);
        const QString detail = item.statusDetail && !item.statusDetail->isEmpty()
            ? *item.statusDetail
            : QStringLiteral("—");
        MaintenanceAdminTableRow *row = table->addRow(
            {cellText(item.title, true), new MaintenanceStatusBadge(item.status),
             cellText(detail, false, OfficePalette::slate),
             cellText(MaintenancePmiAdmin::formatDue(item.nextDueDate, item.nextDueMileage)),
             complete},
            tint, index == m_data->schedules.size() - 1);
        row->setProperty("itemId", item.id);
    }
    return table->inScroll();
}

QWidget *OfficeMaintenancePmiScreen::buildHistory()
{
    using MaintenanceAdminChrome::cellText;
    if (m_data->history.isEmpty())
        return pmiEmptyLine(QStringLiteral("history"), QStringLiteral("No PMI completions yet."),
                            QStringLiteral("pmiHistoryEmpty"));
    auto *table = new MaintenanceAdminTable({{QStringLiteral("Result"), 3},
                                             {QStringLiteral("Date"), 2},
                                             {QStringLiteral("Odometer"), 2}},
                                            640);
    for (qsizetype index = 0; index < m_data->history.size(); ++index) {
        const PmiCompletionRecord &record = m_data->history.at(index);
        QLabel *result = cellText(MaintenancePmiAdmin::resultText(record.result), true,
                                  MaintenancePmiAdmin::resultColor(record.result));
        result->setObjectName(QStringLiteral("pmiResultText"));
        table->addRow(
            {result, cellText(record.inspectionDate.toIso8601String().left(10)),
             cellText(QString::number(record.odometerAtInspection) + QStringLiteral(" miles"))},
            {}, index == m_data->history.size() - 1);
    }
    return table->inScroll();
}

QCoro::Task<> OfficeMaintenancePmiScreen::addPmi(MaintenanceScheduleFormPreset preset)
{
    const std::shared_ptr<bool> alive = m_alive;
    MaintenanceDialogServices services;
    services.maintenance = m_services.maintenance;
    MaintenanceScheduleFormRequest request;
    request.preset = preset;
    const bool saved
        = co_await showMaintenanceScheduleFormDialog(this, *m_dialogs, services, request);
    if (*alive && saved)
        reload();
}

QCoro::Task<> OfficeMaintenancePmiScreen::completePmi(VehicleMaintenanceItem item)
{
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<MaintenanceService> service = m_services.maintenance;
    QList<ExternalRepairProvider> providers;
    try {
        providers = co_await service->listProviders(false, std::nullopt);
    } catch (const std::exception &) {
        // Without the providers the form does not open; nothing is said.
        co_return;
    }
    if (!*alive)
        co_return;
    const bool completed = co_await showMaintenanceScheduleCompletionDialog(
        this, *m_dialogs, std::move(item), m_services, providers);
    if (*alive && completed)
        reload();
}
