#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/routing/router.h"

class QAbstractButton;
class QStackedLayout;
class QStackedWidget;

namespace platform::ui {

class ShellHost;

// The page of a route, built when its entry is first shown.
class WidgetPageBuilder : public PageBuilder
{
public:
    virtual QWidget *build(const RouteMatch &match, Router &router) const = 0;
};

// What a shell's frame sees of its shell: which branch shows and the means to switch. Each
// branch of a stateful shell remembers the location it last showed.
class ShellNavigator final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShellNavigator)

public:
    ShellNavigator(Router &router, const RouteNode &shell, QObject *parent = nullptr);

    // The branch shown in a stateful shell, -1 in a plain one.
    int currentIndex() const { return m_index; }
    int branchCount() const;
    QString currentLocation() const { return m_location; }
    // The location the branch showed last, or its route's path before it was first shown.
    QString branchLocation(int index) const;
    // Shows the branch where it was left, keeping the state of the others. With initialLocation
    // the branch goes back to its route's path and its page is built afresh.
    void goBranch(int index, bool initialLocation = false);
    Router &router() const { return m_router; }

    void setCurrent(int index, const QString &location);
    // Whether the navigation under way asked for the branch to be built afresh.
    bool isResetting(int index) const { return index >= 0 && index == m_resetting; }

signals:
    void currentChanged();

private:
    Router &m_router;
    const RouteNode &m_shell;
    int m_index = -1;
    QString m_location;
    QHash<int, QString> m_branchLocations;
    int m_resetting = -1;
};

// The frame of a shell route; it must place the body (where the pages go) inside itself.
class ShellFrameBuilder : public PageBuilder
{
public:
    virtual QWidget *build(ShellNavigator &navigator, QWidget *body) const = 0;
};

// Marks a control as its page's way back: Escape and Alt+Left press it, so the keys always do
// what the visible control does (a page that asks before leaving asks for the keys too).
void markBackControl(QAbstractButton *control);
bool isBackControl(const QObject *object);

// Lets a page answer the way back (Escape, Alt+Left, the phone's Back) before its back control
// or the close of the page: the handler returns true when it took the way back (doing something
// or, while busy, nothing), false to let the page go back as usual. Lives as a child of the page.
void onBack(QWidget *page, std::function<bool()> handler);

// Calls the function each time the widget is shown again after it was hidden by the app (a page
// come back to after another was on top, a tab returned to), so what changed elsewhere shows.
// The first show and a window restored from the task bar do not count. Lives as a child of the
// widget.
void onShownAgain(QWidget *widget, std::function<void()> shownAgain);

// Gives a shell's frame a way back for the pages it holds that show no back control of their
// own, such as the shell's record of where the user came from. Escape and Alt+Left use it once
// the page's control and the router's stack have nothing; it answers whether it went anywhere.
// Lives as a child of the frame.
void setShellBack(QWidget *frame, std::function<bool()> back);

using PageFactory = std::function<QWidget *(const RouteMatch &match, Router &router)>;
using FrameFactory = std::function<QWidget *(ShellNavigator &navigator, QWidget *body)>;
std::shared_ptr<const PageBuilder> widgetPage(PageFactory factory);
std::shared_ptr<const PageBuilder> shellFrame(FrameFactory factory);

// Shows a router's stack: the top entry's page, the ones under it kept alive so closing the
// top returns to them as they were. Consecutive locations inside one shell share its frame.
class RouterView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RouterView)

public:
    using NotFoundFactory = std::function<QWidget *(Router &router)>;

    explicit RouterView(Router &router, QWidget *parent = nullptr);
    ~RouterView() override;

    // Replaces the default not-found page ("Page not found" with a "Home" button to "/").
    void setNotFoundFactory(NotFoundFactory factory);
    void setHomeLocation(const QString &location) { m_homeLocation = location; }

    // The innermost page of the top entry (inside its shell's frame, if it has one).
    QWidget *currentPage() const;
    Router &router() const { return m_router; }

    // Leaves the page on top as its back control would: presses the control when the page shows
    // one, else closes the page when there is one under it, else takes its shell's way back.
    // Escape and Alt+Left that no widget took come here. Returns whether anything happened.
    bool goBack();

signals:
    void pageShown(QWidget *page);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();

    struct Built
    {
        quint64 serial = 0;
        const RouteNode *shell = nullptr;
        QPointer<QWidget> widget;
        QPointer<ShellHost> host;
        QPointer<QWidget> page;
    };

    void sync();
    Built build(const Router::Entry &entry);
    QWidget *buildPage(const Router::Entry &entry);
    QWidget *defaultNotFound();

    Router &m_router;
    QStackedLayout *m_layout = nullptr;
    QList<Built> m_built;
    NotFoundFactory m_notFound;
    QString m_homeLocation = QStringLiteral("/");
    // The window whose unclaimed keys are watched for a way back.
    QPointer<QWidget> m_watchedWindow;
};

} // namespace platform::ui
