/*
 * Carries a page action from its question to its outcome. start() and startWork() detach ask() and
 * run(); ask() awaits the prompt and passes the resulting work to run(), which holds m_busy while
 * the work is awaited. Both take a ticket from m_life before suspending and return false if it has
 * lapsed on resuming.
 */
#include "widgets/page_load.h"

#include <QWidget>

#include "backend/user_facing_error.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/transient_message.h"

PageAction::PageAction(QWidget *page, platform::ui::Dialogs *dialogs)
    : m_page(page)
    , m_givenDialogs(dialogs)
{ }

PageAction::~PageAction() = default;

platform::ui::Dialogs &PageAction::dialogs()
{
    if (m_givenDialogs != nullptr)
        return *m_givenDialogs;
    // Built on first use and then reused, so the returned reference lasts as long as the runner.
    if (!m_ownDialogs)
        m_ownDialogs = std::make_unique<platform::ui::WidgetDialogs>(m_page.data());
    return *m_ownDialogs;
}

void PageAction::addControl(QAbstractButton *control)
{
    m_controls.append(control);
    // A control laid out while an action runs starts disabled.
    control->setEnabled(!m_busy);
}

void PageAction::updateControls()
{
    for (const QPointer<QAbstractButton> &control : std::as_const(m_controls)) {
        if (control)
            control->setEnabled(!m_busy);
    }
}

QCoro::Task<bool> PageAction::run(Work work)
{
    if (m_busy || !work)
        co_return false;
    const platform::Generation::Ticket alive = m_life.ticket();
    m_busy = true;
    updateControls();
    std::optional<QString> message;
    bool succeeded = false;
    try {
        co_await work();
        succeeded = true;
    } catch (const std::exception &error) {
        // An action never fails in silence: whatever went wrong reads as a sentence.
        message = m_failureText ? m_failureText(error) : UserFacingError::from(error);
    }
    if (!alive.isCurrent() || !m_page)
        co_return false;
    // Cleared before the callbacks, so a reload or finish handler can start another action.
    m_busy = false;
    updateControls();
    if (succeeded) {
        if (!m_done.isEmpty())
            platform::ui::showTransientMessage(m_page->window(), m_done);
        if (m_reload)
            m_reload();
    } else {
        if (message)
            platform::ui::showTransientMessage(m_page->window(), *message);
    }
    if (m_finished)
        m_finished();
    co_return succeeded;
}

QCoro::Task<bool> PageAction::ask(Prompt prompt)
{
    if (m_busy || !prompt)
        co_return false;
    const platform::Generation::Ticket alive = m_life.ticket();
    Work work = co_await prompt();
    if (!alive.isCurrent() || !m_page || !work)
        co_return false;
    // m_busy is not set while the prompt is open, so another action may have begun; run() checks
    // again and then refuses this one.
    const bool succeeded = co_await run(std::move(work));
    co_return succeeded;
}

void PageAction::start(Prompt prompt, const QString &context)
{
    if (m_busy)
        return;
    platform::runDetached(discard(ask(std::move(prompt))), context);
}

void PageAction::startWork(Work work, const QString &context)
{
    if (m_busy)
        return;
    platform::runDetached(discard(run(std::move(work))), context);
}

// Drops the bool to give runDetached() a task without a result.
QCoro::Task<> PageAction::discard(QCoro::Task<bool> task)
{
    co_await std::move(task);
}
