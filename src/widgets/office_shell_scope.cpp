/*
 * Tells widgets whether to use desktop or compact chrome, paints the host to match, and passes
 * navigation calls to handlers installed at run time. A scope is a child object of its host
 * widget; maybeOf() finds it by climbing the parents, and useDesktopChrome() falls back to the
 * newest scope or to the window's width. Navigation keeps one handler per action for the whole
 * process. Without one, go() and push() do nothing, pop() returns false, pushForResult() uses
 * push() and back() uses go().
 */
#include "widgets/office_shell_scope.h"

#include <QPalette>
#include <QPointer>
#include <QStyle>
#include <QVariant>
#include <QWidget>
#include <utility>

#include "app/office_dashboard_layout.h"
#include "widgets/office_style.h"

namespace {
// The frame made last: where the pages made before they are placed will go.
QPointer<OfficeShellScope> &latestOfficeShellScope()
{
    // A guarded pointer: it turns null when that scope is destroyed, and does not go back to an
    // earlier one.
    static QPointer<OfficeShellScope> scope;
    return scope;
}
} // namespace

// Only a compact host is painted here; a desktop host keeps the ground it came with.
OfficeShellScope::OfficeShellScope(bool desktopChrome, QWidget *host)
    : QObject(host)
    , m_desktopChrome(desktopChrome)
{
    setObjectName(QStringLiteral("officeShellScope"));
    if (!desktopChrome)
        layOnBrandBand(host);
    latestOfficeShellScope() = this;
}

OfficeShellScope::~OfficeShellScope() = default;

void OfficeShellScope::layOnBrandBand(QWidget *host)
{
    if (!host)
        return;
    // Compact pages are drawn on the brand band: their headers and section titles are white on
    // it, their cards white over it.
    host->setAutoFillBackground(true);
    QPalette band = host->palette();
    band.setColor(QPalette::Window, AppPalette::lightBrandBlue);
    host->setPalette(band);
    // Under the application's style sheet the palette alone does not reach the background.
    host->setAttribute(Qt::WA_StyledBackground);
    host->setProperty("officeGround", QStringLiteral("brand"));
    // A style sheet rule that selects on a dynamic property is not applied again when the property
    // changes, so the host is polished anew.
    host->style()->unpolish(host);
    host->style()->polish(host);
}

// The officeGround property marks a host painted by layOnBrandBand(). A host without it is left
// alone, so a palette of its own is not wiped.
void OfficeShellScope::layOnWorkspace(QWidget *host)
{
    if (!host || !host->property("officeGround").isValid())
        return;
    host->setAutoFillBackground(false);
    host->setPalette(QPalette());
    // An invalid QVariant removes the dynamic property, so a second call returns at the guard
    // above.
    host->setProperty("officeGround", QVariant());
    host->style()->unpolish(host);
    host->style()->polish(host);
}

void OfficeShellScope::layOnGroundFor(bool desktopChrome)
{
    auto *host = qobject_cast<QWidget *>(parent());
    if (desktopChrome)
        layOnWorkspace(host);
    else
        layOnBrandBand(host);
}

// The flag and the ground are changed before the signal, so a slot that asks for the chrome gets
// the new answer. An unchanged value emits nothing.
void OfficeShellScope::setDesktopChrome(bool desktopChrome)
{
    if (m_desktopChrome == desktopChrome)
        return;
    m_desktopChrome = desktopChrome;
    layOnGroundFor(desktopChrome);
    Q_EMIT desktopChromeChanged(desktopChrome);
}

// The nearest scope wins, starting with the widget's own. Only direct children are searched at
// each step, as a deep search could find a scope that belongs to another branch.
OfficeShellScope *OfficeShellScope::maybeOf(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *scope = w->findChild<OfficeShellScope *>(QString(), Qt::FindDirectChildrenOnly))
            return scope;
    }
    return nullptr;
}

bool OfficeShellScope::useDesktopChrome(const QWidget *widget)
{
    if (const OfficeShellScope *scope = maybeOf(widget))
        return scope->desktopChrome();
    // A page made before it is placed (as the router makes them) takes the chrome of the frame
    // it is made for.
    const bool unplaced = !widget || (widget->isWindow() && !widget->isVisible());
    if (const OfficeShellScope *latest = latestOfficeShellScope(); unplaced && latest)
        return latest->desktopChrome();
    // The width is that of the whole window, not of the widget; with no widget it counts as 0.
    const double width = widget ? widget->window()->width() : 0;
    return OfficeDashboardLayout::useDesktopChrome(width);
}

bool OfficeShellScope::useOnBrandChrome(const QWidget *widget)
{
    return !useDesktopChrome(widget);
}

namespace {
// Each handler is a static inside a function, made on first use, so it can be set during start-up
// whatever the order of initialisation.
OfficeNavigation::GoHandler &goHandler()
{
    static OfficeNavigation::GoHandler handler;
    return handler;
}

OfficeNavigation::GoHandler &pushHandler()
{
    static OfficeNavigation::GoHandler handler;
    return handler;
}

OfficeNavigation::PushForResultHandler &pushForResultHandler()
{
    static OfficeNavigation::PushForResultHandler handler;
    return handler;
}

OfficeNavigation::PopHandler &popHandler()
{
    static OfficeNavigation::PopHandler handler;
    return handler;
}

OfficeNavigation::BackHandler &backHandler()
{
    static OfficeNavigation::BackHandler handler;
    return handler;
}
} // namespace

void OfficeNavigation::go(const QString &location)
{
    if (const auto &handler = goHandler())
        handler(location);
}

OfficeNavigation::GoHandler OfficeNavigation::setGoHandler(GoHandler handler)
{
    // Returns the handler that was replaced, so the caller can put it back later. The other
    // setters do the same.
    return std::exchange(goHandler(), std::move(handler));
}

void OfficeNavigation::push(const QString &location)
{
    if (const auto &handler = pushHandler())
        handler(location);
}

QCoro::Task<QVariant> OfficeNavigation::pushForResult(QString location)
{
    // A copy: the handler may be replaced while the page is open.
    const PushForResultHandler handler = pushForResultHandler();
    // With no handler the page is still opened, but the caller gets an invalid QVariant without
    // waiting for it to close.
    if (!handler) {
        push(location);
        co_return QVariant();
    }
    QVariant result = co_await handler(std::move(location));
    co_return result;
}

OfficeNavigation::PushForResultHandler
OfficeNavigation::setPushForResultHandler(PushForResultHandler handler)
{
    return std::exchange(pushForResultHandler(), std::move(handler));
}

// False means either that no handler is installed or that the handler itself returned false.
bool OfficeNavigation::pop()
{
    const auto &handler = popHandler();
    return handler && handler();
}

OfficeNavigation::GoHandler OfficeNavigation::setPushHandler(GoHandler handler)
{
    return std::exchange(pushHandler(), std::move(handler));
}

OfficeNavigation::PopHandler OfficeNavigation::setPopHandler(PopHandler handler)
{
    return std::exchange(popHandler(), std::move(handler));
}

void OfficeNavigation::back()
{
    if (const auto &handler = backHandler())
        handler();
    else
        go(QStringLiteral("/office"));
}

// Setting an empty handler brings back the fallback to "/office" in back().
OfficeNavigation::BackHandler OfficeNavigation::setBackHandler(BackHandler handler)
{
    return std::exchange(backHandler(), std::move(handler));
}
