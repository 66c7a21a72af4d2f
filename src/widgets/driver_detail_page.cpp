/*
 * Ties a page's loads, renders and actions together over DriverPageLoader. A render asks
 * showState() for a column: null means there are no sections to add, otherwise the page fills the
 * column through addSection() or addRowSection(). act() wraps an action in the busy flag and
 * redraws the page when it starts and when it fails.
 */
#include "widgets/driver_detail_page.h"

#include <QPointer>
#include <QVBoxLayout>

#include "backend/user_facing_error.h"
#include "platform/ui/transient_message.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_list_views.h"

DriverDetailPage::DriverDetailPage(QWidget *page, const QString &title, std::function<void()> back,
                                   std::function<QCoro::Task<>()> reload,
                                   std::function<void()> render)
    : DriverPageLoader(page, title, std::move(render))
{
    frame()->setBack(std::move(back));
    frame()->setReload(std::move(reload));
}

DriverDetailPage::~DriverDetailPage() = default;

QVBoxLayout *DriverDetailPage::showState(bool hasContent, const QString &missingText)
{
    QVBoxLayout *column = frame()->renewBody();
    // A failed load voids what an earlier one showed.
    const bool shows = hasContent && !failure();
    if (shows)
        return column;
    // A failure's text takes precedence over missingText, and it also wins when the page has
    // content.
    driverStateShown(column, isLoading(), QStringLiteral("Loading…"),
                     failure().value_or(missingText));
    return nullptr;
}

QVBoxLayout *DriverDetailPage::addSection(QVBoxLayout *column, const QString &name, int spacing,
                                          bool highlighted)
{
    const DriverCardColumn section
        = driverCardColumn(spacing, QMargins(16, 16, 16, 16), highlighted);
    section.card->setObjectName(name);
    column->addWidget(section.card);
    return section.lines;
}

QBoxLayout *DriverDetailPage::addRowSection(QVBoxLayout *column, const QString &name,
                                            bool highlighted)
{
    const DriverCardRow section = driverCardRow(12, QMargins(16, 16, 16, 16), highlighted);
    section.card->setObjectName(name);
    column->addWidget(section.card);
    return section.row;
}

QCoro::Task<std::optional<bool>> DriverDetailPage::act(QCoro::Task<> action, QString fallback)
{
    // The page may be deleted while the action runs, so this pointer is tested before a member is
    // touched again.
    QPointer<DriverDetailPage> self(this);
    // Set before render(), so that the page drawn now sees isBusy() as true.
    m_busy = true;
    render();
    std::optional<QString> failure;
    try {
        co_await action;
    } catch (...) {
        failure = UserFacingError::from(std::current_exception(), fallback);
    }
    if (!self)
        co_return std::nullopt;
    m_busy = false;
    // Success is not drawn here: the busy flag is cleared, but the caller has to render the page
    // for its busy look to go.
    if (failure) {
        render();
        platform::ui::showTransientMessage(frame()->window(), *failure);
    }
    co_return !failure;
}
