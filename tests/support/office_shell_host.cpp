#include "support/office_shell_host.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include "app/office_dashboard_layout.h"
#include "widgets/office_shell_scope.h"

namespace {

// Keeps the scope's chrome on the width rule while the host's window is resized, as the shell
// rebuilds its frame when its window crosses 900.
class OfficeShellWidthFollower final : public QObject
{
public:
    OfficeShellWidthFollower(QWidget *host, OfficeShellScope *scope)
        : QObject(scope)
        , m_host(host)
        , m_scope(scope)
    {
        host->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_host && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            m_scope->setDesktopChrome(
                OfficeDashboardLayout::useDesktopChrome(m_host->window()->width()));
        return false;
    }

private:
    QWidget *m_host;
    OfficeShellScope *m_scope;
};

} // namespace

OfficeShellScope *testsupport::standInOfficeShell(QWidget *host, std::optional<bool> desktopChrome)
{
    if (desktopChrome)
        return new OfficeShellScope(*desktopChrome, host);
    auto *scope = new OfficeShellScope(
        OfficeDashboardLayout::useDesktopChrome(host->window()->width()), host);
    new OfficeShellWidthFollower(host, scope);
    return scope;
}
