#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <qcoro/qcorotask.h>

class QWidget;

// Tells every page below the office shell whether desktop chrome is on, so pages pick their
// wide or compact layouts the same way as the frame around them. Lives as a child object of the
// widget the pages are placed in, which it fills with the brand band while the chrome is
// compact.
class OfficeShellScope final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeShellScope)

public:
    OfficeShellScope(bool desktopChrome, QWidget *host);
    ~OfficeShellScope() override;

    bool desktopChrome() const { return m_desktopChrome; }
    // Notifies only when the flag changes; the host's ground follows.
    void setDesktopChrome(bool desktopChrome);
    // The host's ground as for the chrome (the brand band when compact), whatever the flag:
    // a page made for the other chrome keeps the ground it was drawn for.
    void layOnGroundFor(bool desktopChrome);

    // The scope of the nearest enclosing host, or null.
    static OfficeShellScope *maybeOf(const QWidget *widget);
    // The scope's flag; without a scope, the width rule over the widget's window.
    static bool useDesktopChrome(const QWidget *widget);
    // White headers and headings for a page laid on the brand colour (compact), rather than
    // dark text on the workspace (desktop chrome): the compact frame lays its pages on the light
    // brand blue.
    static bool useOnBrandChrome(const QWidget *widget);

Q_SIGNALS:
    void desktopChromeChanged(bool desktopChrome);

private:
    static void layOnBrandBand(QWidget *host);
    static void layOnWorkspace(QWidget *host);

    bool m_desktopChrome;
};

// Where office navigation (destinations, hub links, account controls) goes: go replaces the
// location, push opens one over it and pop returns to the page below. The router installs itself
// here; until then, and in tests without a router, the handlers set by the test receive them.
namespace OfficeNavigation {
using GoHandler = std::function<void(const QString &location)>;
using PopHandler = std::function<bool()>;
void go(const QString &location);
void push(const QString &location);
// Opens the location over the current page and completes when that page closes: with the value
// it was popped with, or an invalid value when it went any other way. Without a handler it
// pushes and completes at once.
QCoro::Task<QVariant> pushForResult(QString location);
using PushForResultHandler = std::function<QCoro::Task<QVariant>(QString location)>;
PushForResultHandler setPushForResultHandler(PushForResultHandler handler);
// Whether a page was closed.
bool pop();
// Each returns the handler it replaces.
GoHandler setGoHandler(GoHandler handler);
GoHandler setPushHandler(GoHandler handler);
PopHandler setPopHandler(PopHandler handler);
// Leaves the page on top (pops it); where nothing is under it, the office home. Without a
// handler, as go("/office").
using BackHandler = std::function<void()>;
void back();
BackHandler setBackHandler(BackHandler handler);
} // namespace OfficeNavigation
