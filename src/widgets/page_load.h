#pragma once

#include <QAbstractButton>
#include <QList>
#include <QLoggingCategory>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

#include "platform/async/detached.h"
#include "platform/async/generation.h"
#include "widgets/office_page_load.h"

class QWidget;

namespace platform::ui {
class Dialogs;
class WidgetDialogs;
} // namespace platform::ui

// Where a page's load stands: still reading, read and shown, failed, or read with nothing to
// show (a record that no longer exists, a list with no entries).
enum class PageLoadState { loading, loaded, failed, empty };

// The one load of a page, typed by what it reads: its state, what it read and why it failed.
// A new load replaces every one in flight (the newest wins), and leaving the page voids what is
// on its way, so a page keeps neither tickets nor liveness checks of its own. It belongs to the
// page it draws (a member of it): once the page goes, nothing of a read still running lands.
template <typename Data> class PageLoad
{
public:
    // Starts the page's read; called once the page shows it is loading. What it captures lives
    // as long as the read, which may outlast the page.
    using Read = std::function<QCoro::Task<Data>()>;

    // render lays the page from the load's state: when a load starts and when it settles.
    PageLoad(QObject *page, std::function<void()> render)
        : m_page(page)
        , m_render(std::move(render))
    { }
    PageLoad(const PageLoad &) = delete;
    PageLoad &operator=(const PageLoad &) = delete;

    // A read that found nothing to show; by default every read is loaded.
    void setEmptyWhen(std::function<bool(const Data &)> isEmpty) { m_isEmpty = std::move(isEmpty); }
    // What a reload shows meanwhile: by default nothing of the last read; kept, the page may
    // show it under the loading state.
    void setKeepWhileLoading(bool keep) { m_keepWhileLoading = keep; }
    // A failure of a load still current is logged under the category as "<what> <summary>".
    void setFailureLog(const QLoggingCategory &category, const char *what)
    {
        m_category = &category;
        m_what = what;
    }

    PageLoadState state() const { return m_state; }
    bool isLoading() const { return m_state == PageLoadState::loading; }
    bool isLoaded() const { return m_state == PageLoadState::loaded; }
    bool isFailed() const { return m_state == PageLoadState::failed; }
    bool isEmpty() const { return m_state == PageLoadState::empty; }
    // What the last read brought; none while loading (unless kept) or after a failure.
    const std::optional<Data> &data() const { return m_data; }
    std::optional<Data> &data() { return m_data; }
    // Why the last load failed; null when it did not.
    const std::exception_ptr &failure() const { return m_failure; }
    // For work of the page's own that must stop with its load (a section read after it).
    platform::Generation::Ticket ticket() const { return m_loads.ticket(); }

    // Starts a load that replaces any on its way: the page reads as loading until it settles.
    // True once it has landed; false when a newer load began or the page went meanwhile, and
    // then nothing of the page may be touched.
    QCoro::Task<bool> load(Read read);
    // The same load, run detached under the context given.
    void start(Read read, const QString &context)
    {
        platform::runDetached(discard(load(std::move(read))), context);
    }
    // Voids the load on its way: what it brings is dropped, what is shown stays.
    void leave() { m_loads.advance(); }

private:
    static QCoro::Task<> discard(QCoro::Task<bool> task) { co_await std::move(task); }

    QPointer<QObject> m_page;
    std::function<void()> m_render;
    std::function<bool(const Data &)> m_isEmpty;
    bool m_keepWhileLoading = false;
    const QLoggingCategory *m_category = nullptr;
    const char *m_what = "";
    platform::Generation m_loads;
    PageLoadState m_state = PageLoadState::loading;
    std::optional<Data> m_data;
    std::exception_ptr m_failure;
};

template <typename Data> QCoro::Task<bool> PageLoad<Data>::load(Read read)
{
    const platform::Generation::Ticket ticket = m_loads.next();
    m_state = PageLoadState::loading;
    m_failure = nullptr;
    if (!m_keepWhileLoading)
        m_data.reset();
    if (m_render)
        m_render();
    const QPointer<QObject> page = m_page;
    QCoro::Task<Data> reading = read();
    OfficePageLoaded<Data> loaded = co_await officePageLoad(page, ticket, std::move(reading));
    // The ticket dies with this load's owner, so a stale or orphaned load touches nothing.
    if (!loaded.current)
        co_return false;
    if (loaded.failure && m_category)
        officeLogPageLoadFailure(*m_category, m_what, loaded.failure);
    m_failure = loaded.failure;
    m_data = std::move(loaded.data);
    if (!m_data)
        m_state = PageLoadState::failed;
    else if (m_isEmpty && m_isEmpty(*m_data))
        m_state = PageLoadState::empty;
    else
        m_state = PageLoadState::loaded;
    if (m_render)
        m_render();
    co_return true;
}

// The one runner of a page's actions: one at a time, its controls disabled while it runs, then
// the sentence it ends with (a confirmation, or the failure's own sentence for users) and, after
// a success, the page's reload. The questions an action asks first come from the page's dialogs,
// held here: those a test gives, else the real ones over the page.
class PageAction
{
public:
    // What an action does once its questions are answered.
    using Work = std::function<QCoro::Task<>()>;
    // Asks what an action needs and hands back its work; none when the user declined.
    using Prompt = std::function<QCoro::Task<Work>()>;

    // dialogs: those a test gives; none, the real dialogs over the page.
    explicit PageAction(QWidget *page, platform::ui::Dialogs *dialogs = nullptr);
    ~PageAction();
    PageAction(const PageAction &) = delete;
    PageAction &operator=(const PageAction &) = delete;

    // Shown once an action succeeded; empty (the default): nothing.
    void setDoneText(const QString &text) { m_done = text; }
    // The sentence a failure shows; by default the failure's sentence for users.
    void setFailureText(std::function<QString(const std::exception &)> text)
    {
        m_failureText = std::move(text);
    }
    // Run after a success (the page reads what the action changed).
    void setReload(std::function<void()> reload) { m_reload = std::move(reload); }
    // Run after every action, whatever its outcome, while the page stands.
    void setFinished(std::function<void()> finished) { m_finished = std::move(finished); }

    bool isBusy() const { return m_busy; }
    platform::ui::Dialogs &dialogs();

    // The controls an action disables while it runs; a render that lays them anew forgets the
    // old ones first.
    void forgetControls() { m_controls.clear(); }
    void addControl(QAbstractButton *control);
    // Enables the controls as the runner's state has them.
    void updateControls();

    // Runs the work unless an action runs already. True when it succeeded and the page stands.
    QCoro::Task<bool> run(Work work);
    // Asks, then runs what the answers give, unless an action runs already or the page went
    // while it asked.
    QCoro::Task<bool> ask(Prompt prompt);
    // The same, detached under the context given; refused at once while an action runs.
    void start(Prompt prompt, const QString &context);
    // Runs work that asks nothing first, detached; refused at once while an action runs.
    void startWork(Work work, const QString &context);

private:
    static QCoro::Task<> discard(QCoro::Task<bool> task);

    QPointer<QWidget> m_page;
    platform::ui::Dialogs *m_givenDialogs = nullptr;
    QString m_done;
    std::function<QString(const std::exception &)> m_failureText;
    std::function<void()> m_reload;
    std::function<void()> m_finished;
    std::unique_ptr<platform::ui::WidgetDialogs> m_ownDialogs;
    QList<QPointer<QAbstractButton>> m_controls;
    // Its tickets die with the runner, so an action ending after its page touches nothing.
    platform::Generation m_life;
    bool m_busy = false;
};
