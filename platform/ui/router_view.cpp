#include "platform/ui/router_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <utility>

namespace platform::ui {

namespace {

class FunctionPage final : public WidgetPageBuilder
{
public:
    explicit FunctionPage(PageFactory factory)
        : m_factory(std::move(factory))
    { }
    QWidget *build(const RouteMatch &match, Router &router) const override
    {
        return m_factory(match, router);
    }

private:
    PageFactory m_factory;
};

class FunctionFrame final : public ShellFrameBuilder
{
public:
    explicit FunctionFrame(FrameFactory factory)
        : m_factory(std::move(factory))
    { }
    QWidget *build(ShellNavigator &navigator, QWidget *body) const override
    {
        return m_factory(navigator, body);
    }

private:
    FrameFactory m_factory;
};

constexpr char kBackControlProperty[] = "plimsorraBackControl";
constexpr char kBackHandlerName[] = "plimsorraBackHandler";

class BackHandler final : public QObject
{
public:
    BackHandler(QWidget *page, std::function<bool()> handler)
        : QObject(page)
        , m_handler(std::move(handler))
    {
        setObjectName(QString::fromLatin1(kBackHandlerName));
    }

    bool handle() const { return m_handler && m_handler(); }

private:
    std::function<bool()> m_handler;
};

// The page's own answer to the way back, when it has one and takes it.
bool pageTookBack(QWidget *page)
{
    if (page == nullptr)
        return false;
    const auto *handler = dynamic_cast<const BackHandler *>(
        page->findChild<QObject *>(QString::fromLatin1(kBackHandlerName)));
    return handler != nullptr && handler->handle();
}

bool isBackKey(const QKeyEvent *key)
{
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier)
        return true;
    if (key->key() == Qt::Key_Left && key->modifiers() == Qt::AltModifier)
        return true;
    return key->key() == Qt::Key_Back || key->matches(QKeySequence::Back);
}

// The shown, enabled back control inside the widget, or null.
QAbstractButton *visibleBackControl(QWidget *within)
{
    if (within == nullptr)
        return nullptr;
    const QList<QAbstractButton *> buttons = within->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (isBackControl(button) && button->isEnabled() && button->isVisibleTo(within->window()))
            return button;
    }
    return nullptr;
}

class ShellBackHook final : public QObject
{
public:
    ShellBackHook(QWidget *frame, std::function<bool()> back)
        : QObject(frame)
        , m_back(std::move(back))
    {
        setObjectName(QStringLiteral("plimsorraShellBack"));
    }

    bool back() const { return m_back && m_back(); }

private:
    std::function<bool()> m_back;
};

class ShownAgainWatch final : public QObject
{
public:
    ShownAgainWatch(QWidget *widget, std::function<void()> shownAgain)
        : QObject(widget)
        , m_shownAgain(std::move(shownAgain))
    {
        m_shown = widget->isVisible();
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->spontaneous())
            return false;
        if (event->type() == QEvent::Hide) {
            m_hidden = m_shown;
        } else if (event->type() == QEvent::Show) {
            const bool again = m_hidden;
            m_shown = true;
            m_hidden = false;
            if (again && m_shownAgain) {
                // After the show has settled, so the page is laid out when its reload renders.
                QMetaObject::invokeMethod(
                    this, [this] { m_shownAgain(); }, Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_shownAgain;
    bool m_shown = false;
    bool m_hidden = false;
};

} // namespace

void markBackControl(QAbstractButton *control)
{
    if (control != nullptr)
        control->setProperty(kBackControlProperty, true);
}

bool isBackControl(const QObject *object)
{
    return object != nullptr && object->property(kBackControlProperty).toBool();
}

void setShellBack(QWidget *frame, std::function<bool()> back)
{
    if (frame != nullptr)
        new ShellBackHook(frame, std::move(back));
}

void onBack(QWidget *page, std::function<bool()> handler)
{
    if (page != nullptr)
        new BackHandler(page, std::move(handler));
}

void onShownAgain(QWidget *widget, std::function<void()> shownAgain)
{
    if (widget != nullptr)
        new ShownAgainWatch(widget, std::move(shownAgain));
}

// A shell's frame with its body. A stateful shell keeps one page per branch, built when the
// branch is first shown; a plain shell shows one page at a time.
class ShellHost final : public QWidget
{
public:
    ShellHost(Router &router, const RouteNode &shell, QWidget *parent)
        : QWidget(parent)
        , m_shell(shell)
        , m_navigator(new ShellNavigator(router, shell, this))
        , m_body(new QStackedWidget)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget *frame = nullptr;
        if (const auto *builder = dynamic_cast<const ShellFrameBuilder *>(shell.builder.get()))
            frame = builder->build(*m_navigator, m_body);
        layout->addWidget(frame != nullptr ? frame : m_body);
    }

    // Shows the entry's page and returns it; the page is built by the view's function. A branch
    // keeps its page while its location stays; moved elsewhere in the branch, or reset, it gets
    // a new one.
    QWidget *show(const Router::Entry &entry, const std::function<QWidget *()> &buildPage)
    {
        const RouteMatch &match = *entry.match;
        QWidget *page = nullptr;
        if (m_shell.kind == RouteNode::Kind::statefulShell && match.branchIndex >= 0) {
            Branch &branch = m_branches[match.branchIndex];
            if (branch.page != nullptr
                && (branch.location != entry.location
                    || m_navigator->isResetting(match.branchIndex))) {
                m_body->removeWidget(branch.page);
                branch.page->deleteLater();
                branch.page = nullptr;
            }
            if (branch.page == nullptr) {
                branch.page = buildPage();
                branch.location = entry.location;
                m_body->addWidget(branch.page);
            }
            page = branch.page;
        } else {
            page = buildPage();
            m_body->addWidget(page);
            if (m_single != nullptr) {
                m_body->removeWidget(m_single);
                m_single->deleteLater();
            }
            m_single = page;
        }
        m_body->setCurrentWidget(page);
        m_navigator->setCurrent(match.branchIndex, entry.location);
        return page;
    }

private:
    const RouteNode &m_shell;
    ShellNavigator *m_navigator;
    struct Branch
    {
        QPointer<QWidget> page;
        QString location;
    };

    QStackedWidget *m_body;
    QHash<int, Branch> m_branches;
    QPointer<QWidget> m_single;
};

ShellNavigator::ShellNavigator(Router &router, const RouteNode &shell, QObject *parent)
    : QObject(parent)
    , m_router(router)
    , m_shell(shell)
{ }

int ShellNavigator::branchCount() const
{
    return m_shell.kind == RouteNode::Kind::statefulShell
        ? static_cast<int>(m_shell.children.size())
        : 0;
}

QString ShellNavigator::branchLocation(int index) const
{
    if (index < 0 || index >= branchCount())
        return {};
    return m_branchLocations.value(index, m_shell.children[index].pattern);
}

void ShellNavigator::goBranch(int index, bool initialLocation)
{
    if (index < 0 || index >= branchCount())
        return;
    if (!initialLocation) {
        m_router.go(branchLocation(index));
        return;
    }
    m_branchLocations.remove(index);
    // The view builds the page while the navigation runs, so the request ends with it.
    m_resetting = index;
    m_router.go(m_shell.children[index].pattern);
    m_resetting = -1;
}

void ShellNavigator::setCurrent(int index, const QString &location)
{
    if (index >= 0)
        m_branchLocations.insert(index, location);
    if (index == m_index && location == m_location)
        return;
    m_index = index;
    m_location = location;
    emit currentChanged();
}

std::shared_ptr<const PageBuilder> widgetPage(PageFactory factory)
{
    return std::make_shared<FunctionPage>(std::move(factory));
}

std::shared_ptr<const PageBuilder> shellFrame(FrameFactory factory)
{
    return std::make_shared<FunctionFrame>(std::move(factory));
}

RouterView::RouterView(Router &router, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_layout(new QStackedLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_router, &Router::changed, this, &RouterView::sync);
    // Keys are watched as they reach each widget: Alt+Left and the Back key before the focused
    // widget, the rest at the window once nothing on the way took them.
    qApp->installEventFilter(this);
    sync();
}

RouterView::~RouterView() = default;

bool RouterView::goBack()
{
    if (m_built.isEmpty())
        return false;
    if (pageTookBack(m_built.last().page))
        return true;
    // The page's own control first: a frame around it may carry one for a wider way back.
    QAbstractButton *control = visibleBackControl(m_built.last().page);
    if (control == nullptr)
        control = visibleBackControl(m_built.last().widget);
    if (control != nullptr) {
        control->click();
        return true;
    }
    if (m_router.pop())
        return true;
    if (m_built.last().host == nullptr)
        return false;
    const auto *hook
        = m_built.last().host->findChild<ShellBackHook *>(QStringLiteral("plimsorraShellBack"));
    return hook != nullptr && hook->back();
}

bool RouterView::event(QEvent *event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)
        watchWindow();
    return QWidget::event(event);
}

void RouterView::watchWindow()
{
    QWidget *top = window();
    m_watchedWindow = top;
}

bool RouterView::eventFilter(QObject *watched, QEvent *event)
{
    // Escape is taken at the window when no widget on its way up took it: a field that ignores
    // it, or no focus at all. Alt+Left and the Back key are taken before the focused widget
    // sees them, as a list or a scroll area takes Left whatever the modifiers and no field here
    // uses them. Dialogs and menus of their own keep theirs, and so does a layer over the pages
    // inside the window (its focus is outside this view).
    if (event->type() != QEvent::KeyPress || !isVisible() || m_watchedWindow == nullptr)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    QWidget *focus = QApplication::focusWidget();
    const bool focusInside = focus != nullptr && (focus == this || isAncestorOf(focus));
    const bool takenFirst = key->key() != Qt::Key_Escape;
    // A way back not found at the focused widget has done nothing, so the window may ask again.
    const bool atFocus = takenFirst && focusInside && watched == focus;
    if (watched != m_watchedWindow && !atFocus)
        return QWidget::eventFilter(watched, event);
    const bool focusHere = focus == nullptr || focusInside;
    if (focusHere && isBackKey(key) && QApplication::activeModalWidget() == nullptr
        && QApplication::activePopupWidget() == nullptr && goBack()) {
        key->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void RouterView::setNotFoundFactory(NotFoundFactory factory)
{
    m_notFound = std::move(factory);
}

QWidget *RouterView::currentPage() const
{
    return m_built.isEmpty() ? nullptr : m_built.last().page.data();
}

void RouterView::sync()
{
    const QList<Router::Entry> &stack = m_router.stack();
    qsizetype keep = 0;
    while (keep < stack.size() && keep < m_built.size()
           && m_built[keep].serial == stack[keep].serial)
        ++keep;
    // The first changed entry may stay in the shell it was in: the frame is kept, only the
    // page changes.
    std::optional<Built> reused;
    if (keep < stack.size() && keep < m_built.size()) {
        const Router::Entry &entry = stack[keep];
        Built &old = m_built[keep];
        if (entry.match && entry.match->shell != nullptr && entry.match->shell == old.shell
            && old.host != nullptr) {
            reused = old;
            reused->serial = entry.serial;
            reused->page = old.host->show(entry, [this, &entry] { return buildPage(entry); });
            old.widget = nullptr; // kept alive below
        }
    }
    while (m_built.size() > keep) {
        Built gone = m_built.takeLast();
        if (gone.widget != nullptr) {
            m_layout->removeWidget(gone.widget);
            gone.widget->deleteLater();
        }
    }
    if (reused)
        m_built.append(*reused);
    for (qsizetype i = m_built.size(); i < stack.size(); ++i) {
        Built built = build(stack[i]);
        m_layout->addWidget(built.widget);
        m_built.append(built);
    }
    if (!m_built.isEmpty()) {
        m_layout->setCurrentWidget(m_built.last().widget);
        emit pageShown(m_built.last().page);
    }
}

RouterView::Built RouterView::build(const Router::Entry &entry)
{
    Built built;
    built.serial = entry.serial;
    if (entry.match && entry.match->shell != nullptr) {
        auto *host = new ShellHost(m_router, *entry.match->shell, this);
        built.shell = entry.match->shell;
        built.host = host;
        built.widget = host;
        built.page = host->show(entry, [this, &entry] { return buildPage(entry); });
        return built;
    }
    built.widget = buildPage(entry);
    built.page = built.widget;
    return built;
}

QWidget *RouterView::buildPage(const Router::Entry &entry)
{
    QWidget *page = nullptr;
    if (entry.match) {
        if (const auto *builder
            = dynamic_cast<const WidgetPageBuilder *>(entry.match->page->builder.get()))
            page = builder->build(*entry.match, m_router);
    } else if (m_notFound) {
        page = m_notFound(m_router);
    } else {
        page = defaultNotFound();
    }
    return page != nullptr ? page : new QWidget;
}

QWidget *RouterView::defaultNotFound()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("notFoundPage"));
    auto *outer = new QVBoxLayout(page);
    outer->addStretch();
    auto *column = new QWidget;
    column->setMaximumWidth(360);
    auto *inner = new QVBoxLayout(column);
    auto *headline = new QLabel(tr("Page not found"));
    headline->setAlignment(Qt::AlignCenter);
    QFont font = headline->font();
    font.setPointSizeF(font.pointSizeF() * 1.5);
    headline->setFont(font);
    auto *home = new QPushButton(tr("Home"));
    home->setFlat(true);
    inner->addWidget(headline);
    inner->addWidget(home, 0, Qt::AlignHCenter);
    outer->addWidget(column, 0, Qt::AlignHCenter);
    outer->addStretch();
    connect(home, &QPushButton::clicked, this, [this] { m_router.go(m_homeLocation); });
    return page;
}

} // namespace platform::ui
