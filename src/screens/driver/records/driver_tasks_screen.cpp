/*
 * Draws the tasks waiting on the driver and keeps the navigation badge in step with them. A
 * collect runs through m_loader, which takes the coroutine and a callback; the callback stores the
 * result in m_tasks, and render() turns the loader's state and that list into a headline, an
 * optional line and a body of tiles or an error card. The overview card is built once in the
 * constructor and merely gets new texts, while the body is renewed at each render.
 */
#include "screens/driver/records/driver_tasks_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "screens/driver/information/driver_information_views.h"
#include "tasks/driver_task_badge_store.h"
#include "tasks/driver_task_collector.h"
#include "tasks/driver_tasks_presentation.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_list_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"

namespace {

// Low priority leaves the switch by break and shares the slate fallback with a value outside the
// enumerators. With no default label, a compiler that warns about unhandled enumerators can point
// here when one is added.
QColor taskPriorityColor(DriverTaskPriority priority)
{
    switch (priority) {
    case DriverTaskPriority::critical:
        return AppPalette::red;
    case DriverTaskPriority::high:
        return AppPalette::amber;
    case DriverTaskPriority::normal:
        return AppPalette::brandBlue;
    case DriverTaskPriority::low:
        break;
    }
    return AppPalette::slate;
}

QString taskIcon(const DriverTask &task)
{
    // The part before the first colon names the source: an id such as job:42 gives job. An id
    // without a colon is taken whole, and a source not matched below ends up with task_alt.
    const QString source = task.id.section(QLatin1Char(':'), 0, 0);
    if (source == QLatin1String("job"))
        return QStringLiteral("local_shipping");
    if (source == QLatin1String("plimsorra"))
        return QStringLiteral("fact_check");
    if (source == QLatin1String("availability"))
        return QStringLiteral("event_available");
    if (source == QLatin1String("incident"))
        return QStringLiteral("report");
    if (source == QLatin1String("compliance"))
        return QStringLiteral("badge");
    if (source == QLatin1String("document"))
        return QStringLiteral("description");
    if (source == QLatin1String("announcement"))
        return QStringLiteral("campaign");
    return QStringLiteral("task_alt");
}

// What a collect gives back: the tasks, and the collector that found them.
struct DriverTasksRead
{
    std::shared_ptr<DriverTaskCollector> collector;
    QList<DriverTask> tasks;
};

// Without a collector yet, one is made first: its services read the device's preferences, and
// where those cannot be had the collect fails like any other.
QCoro::Task<DriverTasksRead> collectDriverTasks(std::shared_ptr<DriverTaskCollector> collector)
{
    DriverTasksRead read;
    read.collector = collector ? collector : std::make_shared<DriverTaskCollector>();
    // read lives in the coroutine frame, so its shared_ptr keeps the collector alive until
    // collect() is done, whatever happens to the screen meanwhile.
    read.tasks = co_await read.collector->collect();
    co_return read;
}

} // namespace

// A null collector is passed on, so the first collect makes one and hands it back for m_collector.
DriverTasksScreen::DriverTasksScreen(platform::Router &router, QWidget *parent)
    : DriverTasksScreen(router, nullptr, parent)
{ }

DriverTasksScreen::DriverTasksScreen(platform::Router &router,
                                     std::shared_ptr<DriverTaskCollector> collector,
                                     QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_collector(std::move(collector))
{
    setObjectName(QStringLiteral("driverTasksScreen"));
    m_loader = new DriverPageLoader(this, QStringLiteral("Tasks"), [this] { render(); });
    connect(m_loader, &DriverPageLoader::loaded, this, &DriverTasksScreen::loaded);
    m_frame = m_loader->frame();
    m_frame->hideTitle();
    m_frame->setReload([this]() -> QCoro::Task<> { return reload(); });

    auto *overview = new QWidget;
    auto *row = OfficeLayouts::row(overview, 12);
    row->addWidget(driverInformationIconTile(QStringLiteral("task_alt"), AppPalette::brandBlue), 0,
                   Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xxs);
    m_headline
        = OfficeFonts::wrappedLabel(QString(), AppType::title, AppWeight::bold, AppPalette::ink);
    m_headline->setObjectName(QStringLiteral("headlineLabel"));
    texts->addWidget(m_headline);
    m_line = OfficeFonts::wrappedLabel(QString(), AppType::body, AppWeight::regular,
                                       AppPalette::slate);
    m_line->setObjectName(QStringLiteral("lineLabel"));
    texts->addWidget(m_line);
    row->addLayout(texts, 1);
    row->addWidget(driverRefreshButton([this] { refresh(); }, this), 0, Qt::AlignTop);
    auto *card = new DriverHomeSurfaceCard(overview);
    card->setObjectName(QStringLiteral("tasksOverviewCard"));
    m_frame->content()->addWidget(card);
    render();
    refresh();
}

DriverTasksScreen::~DriverTasksScreen() = default;

void DriverTasksScreen::refresh()
{
    platform::runDetached(reload(), QStringLiteral("driver tasks"));
}

bool DriverTasksScreen::isLoading() const
{
    return m_loader->isLoading();
}

QCoro::Task<> DriverTasksScreen::reload()
{
    return m_loader->load(collectDriverTasks(m_collector), [this](DriverTasksRead read) {
        // Keeping the collector that did the work means a later reload passes it in again instead
        // of making another. The badge takes the size of the list just stored, so a collect that
        // finds nothing sets it to 0.
        m_collector = read.collector;
        m_tasks = std::move(read.tasks);
        DriverTaskBadgeStore::instance().setCount(int(m_tasks.size()));
    });
}

void DriverTasksScreen::render()
{
    const bool collecting = m_loader->isLoading();
    const std::optional<QString> &failure = m_loader->failure();
    // count is empty while collecting or after a failure, since m_tasks may still hold an earlier
    // list then. Zero is a real answer: a finished collect with no tasks passes 0, which the
    // presentation can tell apart from not knowing.
    const std::optional<int> count
        = collecting || failure ? std::nullopt : std::optional<int>(int(m_tasks.size()));
    m_headline->setText(DriverTasksPresentation::headline(collecting, count));
    const std::optional<QString> line
        = DriverTasksPresentation::line(collecting, failure.has_value(), count);
    m_line->setText(line.value_or(QString()));
    m_line->setVisible(line.has_value());
    QVBoxLayout *layout = m_frame->renewBody(10);
    if (failure) {
        layout->addWidget(driverListErrorCard(*failure));
    } else if (!collecting) {
        // Tiles follow the order of m_tasks; nothing is sorted here. While a collect runs, neither
        // branch adds anything, and the headline and line speak for the page.
        for (const DriverTask &task : m_tasks) {
            DriverInformationTileContent content;
            content.icon = taskIcon(task);
            content.iconColor = taskPriorityColor(task.priority);
            content.title = task.title;
            content.meta = DriverTasksPresentation::metaLine(task);
            content.detail = task.detail.trimmed();
            content.chevron = true;
            auto *tile = new DriverInformationTile(content, true);
            tile->setObjectName(QStringLiteral("taskTile"));
            tile->setProperty("taskId", task.id);
            tile->setProperty("route", task.route);
            // Copied for the click handler, because task refers into m_tasks, which the next
            // collect replaces.
            const QString route = task.route;
            // The list stays as it was until the driver refreshes it.
            connect(tile, &DriverInformationTile::clicked, this,
                    [this, route] { m_router.push(route); });
            layout->addWidget(tile);
        }
    }
    layout->addStretch(1);
}
